/*
 * Registers an application with CAPI, moves single messages in and out and fetches the
 * identification texts, all through the CAPI_ functions that a derived class supplies. A
 * successful Register stores the application id and opens the exchange, and CapiPutMessage and
 * CapiGetMessage work only while it is open. A queue overflow on reading closes the exchange; a
 * fatal result runs Release, which closes it too. The id stays set until CAPI reports the
 * application gone, so a failed release can be repeated.
 */
#include "isdnlib/isdn2_low.h"

#include <cstdio>
#include <cstring>

#include "isdnlib/capi_trace.h"

namespace {

// Copies `text` into `buffer` of `n` bytes, cut to n - 1 characters and a NUL.
void CopyCut(char* buffer, std::size_t n, const char* text) {
  if (n == 0) return;
  // Looks at no more than n bytes of text. With n 8 and a text of 10 characters, len comes back as
  // 8 and is cut to 7, leaving the last byte for the NUL.
  std::size_t len = strnlen(text, n);
  if (len >= n) len = n - 1;
  std::memcpy(buffer, text, len);
  buffer[len] = '\0';
}

}  // namespace

WORD CIsdn2Low::Register(WORD maxB3Blocks, WORD maxB3DataLen, BYTE controller, bool internal) {
  if (CAPI_INSTALLED() != 0) return capi::kRegisterNotInstalled;
  if (m_wAppID.load() != 0) return capi::kTooManyApplications;
  WORD id = 0;
  WORD r = CAPI_REGISTER(capi::kMessageBufferSize, 1, maxB3Blocks, maxB3DataLen, &id);
  Isdn2TraceLevel(0, "CAPI_REGISTER: 0x%04x id %u", r, id);
  if (r != 0) {
    m_wAppID = 0;
    return r;
  }
  m_wAppID = id;
  m_bController = controller;
  m_bInternal = internal;
  m_wLastPutResult = 0;
  m_wLastGetResult = 0;
  m_bExchangePermitted = true;
  m_wMaxB3Blocks = maxB3Blocks;
  // A failed profile query does not fail the registration; m_Profile then keeps the values it had.
  BYTE profile[64] = {};
  if (CAPI_GET_PROFILE(profile, controller) == 0) {
    m_Profile.wControllers = capi::GetWord(profile);
    m_Profile.wBChannels = capi::GetWord(profile + 2);
    m_Profile.dwGlobalOptions = capi::GetDword(profile + 4);
    m_Profile.dwB1Protocols = capi::GetDword(profile + 8);
    m_Profile.dwB2Protocols = capi::GetDword(profile + 12);
    m_Profile.dwB3Protocols = capi::GetDword(profile + 16);
  }
  return 0;
}

WORD CIsdn2Low::Release() {
  // Closed before the id is checked, so neither put nor get works after this call, even when
  // CAPI_RELEASE fails.
  m_bExchangePermitted = false;
  WORD id = m_wAppID.load();
  if (id == 0) return 0;
  WORD r = CAPI_RELEASE(id);
  Isdn2TraceLevel(0, "CAPI_RELEASE: 0x%04x", r);
  if (capi::IsApplicationGone(r)) {
    m_wAppID = 0;
    m_wMaxB3Blocks = 0;
  }
  return r;
}

WORD CIsdn2Low::CapiGetMessage(std::unique_ptr<CCapiMsg>* out) {
  out->reset();
  if (!m_bExchangePermitted) return capi::kQueueOverflow;
  CAPIMSG message = nullptr;
  WORD r = CAPI_GET_MESSAGE(m_wAppID.load(), &message);
  m_wLastGetResult = r;
  if (r == 0 && message != nullptr) {
    // CAPI's buffer holds the whole message its length field states.
    std::size_t size = capi::GetWord(message);
    Isdn2TraceMessage(message);
    // Byte 5 is the subcommand, so a shorter message is not looked into. The caller then gets
    // result 0 with an empty *out, as for subcommands not handled here.
    if (size >= 6) {
      if (message[5] == capi::kConf) {
        *out = MakeConfirmation(message, size);
      } else if (message[5] == capi::kInd) {
        *out = MakeIndication(message, size);
      }
    }
  } else if (r == capi::kQueueOverflow) {
    m_bExchangePermitted = false;
  } else if (capi::IsFatalExchangeResult(r)) {
    Release();
  }
  return r;
}

WORD CIsdn2Low::CapiPutMessage(CCapiMsg& message) {
  if (!m_bExchangePermitted) return capi::kResourceError;
  BYTE sub = message.GetSubCommand();
  if (sub != capi::kReq && sub != capi::kResp) {
    m_wLastPutResult = capi::kIllegalCommand;
    return m_wLastPutResult;
  }
  message.SetAppId(m_wAppID.load());
  if (sub == capi::kReq) {
    // Request numbers stay within 0 to 0x7FFF and start again at 0. A response keeps the number it
    // already carries, which must be that of its indication.
    m_wMessageNumber = static_cast<WORD>((m_wMessageNumber + 1) & 0x7FFF);
    message.SetMessageNumber(m_wMessageNumber);
  }
  CapiMsgBuffer built = message.BuildMessage();
  if (!built) {
    m_wLastPutResult = capi::kResourceError;
    return m_wLastPutResult;
  }
  Isdn2TraceMessage(built.get());
  m_wLastPutResult = CAPI_PUT_MESSAGE(m_wAppID.load(), built.get());
  WORD r = m_wLastPutResult;
  if (capi::IsFatalExchangeResult(r)) Release();
  return r;
}

bool CIsdn2Low::GetManufacturer(char* buffer, std::size_t size) {
  char text[80] = {};
  CAPI_GET_MANUFACTURER(text);
  text[sizeof(text) - 1] = '\0';
  std::size_t n = size < 64 ? size : 64;
  CopyCut(buffer, n, text);
  // Searches the cut copy, so a buffer too short for the name clears the flag. GetVersionString
  // picks its format by this flag and therefore depends on an earlier call of this method.
  m_bMakersCapi = n > 0 && std::strstr(buffer, "Brint") != nullptr;
  return true;
}

bool CIsdn2Low::GetSerialNumber(char* buffer, std::size_t size) {
  char text[16] = {};
  if (CAPI_GET_SERIAL_NUMBER(text) != 0) return false;
  text[sizeof(text) - 1] = '\0';
  CopyCut(buffer, size < 8 ? size : 8, text);
  return true;
}

bool CIsdn2Low::GetVersion(DWORD* capiMajor, DWORD* capiMinor, DWORD* manuMajor, DWORD* manuMinor) {
  return CAPI_GET_VERSION(capiMajor, capiMinor, manuMajor, manuMinor) == 0;
}

bool CIsdn2Low::GetVersionString(char* buffer, std::size_t size) {
  DWORD a = 0, b = 0, c = 0, d = 0;
  if (!GetVersion(&a, &b, &c, &d)) return false;
  char text[64];
  // This format splits the manufacturer version into 4-bit halves: a 2, b 0, c 0x31 and d 0x25
  // give "2.0  (3.12-05)".
  if (m_bMakersCapi) {
    std::snprintf(text, sizeof(text), "%u.%u  (%u.%u%u-%02u)", a, b, c >> 4, c & 0xF, d >> 4, d & 0xF);
  } else {
    std::snprintf(text, sizeof(text), "%u.%u  (%u.%u)", a, b, c, d);
  }
  CopyCut(buffer, size, text);
  return true;
}

std::unique_ptr<CCapiMsg> CIsdn2Low::MakeConfirmation(CAPIMSG message, std::size_t size) const {
  return MakeCapiConfirmation(message, size);
}

std::unique_ptr<CCapiMsg> CIsdn2Low::MakeIndication(CAPIMSG message, std::size_t size) const {
  return MakeCapiIndication(message, size);
}
