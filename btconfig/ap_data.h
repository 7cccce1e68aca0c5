// What R7 knows about the connected access point. Owned by the sheet; UI
// thread only. Texts are Windows-1252 bytes as the device holds them.
#pragma once

#include <string>

#include "isdnlib/bt_tables.h"

namespace r7 {

struct CAccessPointData {
  std::string m_strName;
  CBtBDAddress m_Address;
  WORD m_wVisibility = 0xFFFF;  // seconds visible: 0xFFFF always, 0 never
  BYTE m_bAcceptAll = 1;
  BYTE m_bIsdnAllowed = 1;
  DWORD m_nLmpVersion = 0;
  DWORD m_nLmpSubversion = 0;
  DWORD m_nHciVersion = 0;
  DWORD m_nFirmwareVersion = 0;  // 0: no device information yet
};

// The longest device name R7 sends: the name edit holds 40 characters.
constexpr std::size_t kMaxDeviceNameChars = 40;

}  // namespace r7
