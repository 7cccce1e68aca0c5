// Notices to the Bluetooth client tray program over a per-user local socket
// ($XDG_RUNTIME_DIR/brint-bt-tray.sock). A notice goes only to a peer whose
// credentials show this user; when none listens nothing is sent. Nothing
// blocks: the connect and the send never wait.
//
// Wire form of a notice: little-endian DWORDs 4711, the code and the length
// of the data, then the data.
//
// Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace r7 {

constexpr std::uint32_t kTrayNoticeParam = 4711;
constexpr std::uint32_t kTrayNoticeDeviceName = 1234568;
// The password changed. The notice carries no password.
constexpr std::uint32_t kTrayNoticePasswordChanged = 1234567;

// The socket path; empty when the user has no runtime folder.
std::string TraySocketPath();
// True when the notice reached a peer of this user.
bool SendTrayNotice(std::uint32_t code, const std::string& data);

}  // namespace r7
