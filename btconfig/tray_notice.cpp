/*
 * Sends one notice per connection: build the path, connect, check the peer, send, close. Failure
 * at any step gives false, and nothing is retried or queued.
 */
#include "btconfig/tray_notice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace r7 {

std::string TraySocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path would depend on the current folder, so only an absolute one is accepted.
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::string(runtime) + "/brint-bt-tray.sock";
}

bool SendTrayNotice(std::uint32_t code, const std::string& data) {
  const std::string path = TraySocketPath();
  sockaddr_un address{};
  // The path needs room for its terminating NUL, which the copy below includes.
  if (path.empty() || path.size() >= sizeof(address.sun_path) || data.size() > 0xFFFF) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    // Checked before the send, so a peer of another user receives no data.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
        peer.uid == getuid()) {
      std::vector<unsigned char> notice;
      auto dword = [&](std::uint32_t v) {
        // Lowest byte first: 4711 is 0x1267 and goes out as 67 12 00 00.
        for (int i = 0; i < 4; ++i) notice.push_back(static_cast<unsigned char>(v >> (8 * i)));
      };
      dword(kTrayNoticeParam);
      dword(code);
      dword(static_cast<std::uint32_t>(data.size()));
      notice.insert(notice.end(), data.begin(), data.end());
      ssize_t n = send(fd, notice.data(), notice.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      // A partial send counts as failure.
      sent = n == static_cast<ssize_t>(notice.size());
    }
  }
  close(fd);
  return sent;
}

}  // namespace r7
