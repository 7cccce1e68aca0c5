// Basic types and result codes of the CAPI 2.0 class library.
//
// The library keeps the CAPI 2.0 names for its fixed-width integers so that the
// message layouts read like the standard's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;

// A received CAPI message: a view into a buffer that belongs to CAPI (or to the
// caller), valid as long as that buffer.
using CAPIMSG = const BYTE*;
// A message built by a request or response object; owned by whoever holds it.
using CapiMsgBuffer = std::unique_ptr<BYTE[]>;

namespace capi {

// Size of the message buffer every built message lives in.
constexpr std::size_t kMessageBufferSize = 2048;
// What a built message is allocated with: libcapi20's remote transport reads
// two bytes past the message and copies DATA_B3 data in right behind it.
constexpr std::size_t kPutBufferSize = kMessageBufferSize + 2048 + 64;

// CAPI 2.0 commands.
enum Command : BYTE {
  kAlert = 0x01,
  kConnect = 0x02,
  kConnectActive = 0x03,
  kDisconnect = 0x04,
  kListen = 0x05,
  kInfo = 0x08,
  kSelectBProtocol = 0x41,
  kFacility = 0x80,
  kConnectB3 = 0x82,
  kConnectB3Active = 0x83,
  kDisconnectB3 = 0x84,
  kDataB3 = 0x86,
  kResetB3 = 0x87,
  kConnectB3T90Active = 0x88,
  kManufacturer = 0xFF,
};

enum SubCommand : BYTE {
  kReq = 0x80,
  kConf = 0x81,
  kInd = 0x82,
  kResp = 0x83,
};

// Results of the CAPI 2.0 functions that the library relies on.
enum Result : WORD {
  kOk = 0x0000,
  kTooManyApplications = 0x1001,
  kRegisterNotInstalled = 0x1009,
  kIllegalAppId = 0x1101,
  kIllegalCommand = 0x1102,
  kQueueFull = 0x1103,
  kQueueEmpty = 0x1104,
  kQueueOverflow = 0x1105,
  kBusy = 0x1107,
  kResourceError = 0x1108,
  kMsgNotInstalled = 0x1109,
};

// Results after which the application no longer exists at CAPI.
inline bool IsApplicationGone(unsigned r) {
  return r == kOk || r == kRegisterNotInstalled || r == kIllegalAppId || r == kMsgNotInstalled;
}
inline bool IsFatalExchangeResult(unsigned r) {
  return r == kRegisterNotInstalled || r == kIllegalAppId || r == kMsgNotInstalled;
}

// Little-endian helpers over bounded byte ranges; callers check the bounds.
inline WORD GetWord(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD GetDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
inline QWORD GetQword(const BYTE* p) {
  return static_cast<QWORD>(GetDword(p)) | (static_cast<QWORD>(GetDword(p + 4)) << 32);
}
inline void PutWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void PutDword(BYTE* p, DWORD v) {
  PutWord(p, static_cast<WORD>(v));
  PutWord(p + 2, static_cast<WORD>(v >> 16));
}
inline void PutQword(BYTE* p, QWORD v) {
  PutDword(p, static_cast<DWORD>(v));
  PutDword(p + 4, static_cast<DWORD>(v >> 32));
}

}  // namespace capi
