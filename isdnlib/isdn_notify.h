// The window that receives the library's messages, and their codes.
//
// The configurator's property sheet implements CIsdnNotifyWindow; tests use a
// recorder. PostMessage may be called from any thread (the signal thread posts
// WM_ISDN_POLL); SendMessage only from the owner's thread, and it returns after
// the window has handled the message.
#pragma once

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

class CIsdnNotifyWindow {
 public:
  virtual ~CIsdnNotifyWindow() = default;
  virtual void PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};

enum : unsigned {
  WM_ISDN_POLL = 0x500,
  WM_ISDN_CONNECT = 0x502,
  WM_ISDN_DISCONNECT = 0x503,
  WM_ISDN_INCOMING_CALL = 0x504,
  WM_ISDN_DATA_RECEIVED = 0x505,
  WM_ISDN_DATA_CONFIRMED = 0x506,
  WM_ISDN_ERROR = 0x508,
  WM_ISDN_NEW_STATE = 0x509,
  WM_ISDN_LISTEN = 0x50A,
  WM_ISDN_CHARGING = 0x50B,
  WM_ISDN_DTMF = 0x50C,
  WM_ISDN_GSM_CONF = 0x50D,
  WM_ISDN_GSM_IND = 0x50E,
  WM_ISDN_SUPPL_NOTIFICATION = 0x50F,
  WM_ISDN_RECALL = 0x510,
  WM_BT_INFO = 0x550,
  WM_BT_CONNECT = 0x551,
  WM_BT_DISCONNECT = 0x552,
  WM_BT_HCI = 0x553,
  WM_BT_ERROR = 0x554,
};

// Names of the process-wide registered messages.
inline constexpr const char* kSupplServConfMessageName = "Vrenn!_WM_ISDN_SUPPLSERV_CONF";
inline constexpr const char* kBInfoConfMessageName = "Vrenn!_WM_ISDN_BINFO_CONF";

// Kinds of WM_ISDN_ERROR (low word of lParam; the info is the high word).
enum IsdnErrorKind : int {
  kIsdnErrorOverflow = 1,
  kIsdnErrorNoObject = 2,
  kIsdnErrorMismatch = 3,
  kIsdnErrorRequest = 4,
  kIsdnErrorDataNotQueued = 5,
  kIsdnErrorCcbs = 6,
  kIsdnErrorResetB3 = 7,
  kIsdnErrorSignal = 8,
};

// Record sent with WM_ISDN_CHARGING; valid during the send.
struct IsdnChargingRecord {
  std::uint32_t type;  // 0 units, 1 currency
  std::uint32_t amount;
  std::uint32_t multiplier;
  char currency[16];
};

// Record sent with WM_BT_ERROR; valid during the send.
struct BtErrorRecord {
  std::uint16_t function;
  std::uint16_t info;
  std::uint16_t btError;
};
