/*
 * Sets the defaults of the general part and switches its remote link. The dialling defaults depend
 * on the country in the environment passed to Reset: 49 gives the phone code "49" and the prefix
 * "0", 33 gives "33" and an empty prefix.
 */
#include "configdata/general_section.h"

namespace {
// Default international prefix that replaces a leading '+'.
constexpr const char* kDefaultPlusMapper = "00";
}  // namespace

CGeneralSection::CGeneralSection() {
  Reset();
}

void CGeneralSection::Reset(const SystemEnvironment& env) {
  m_nStdProvider = 0;
  m_nActiveSlot = 0;
  m_rcWindow = CRect32{};
  // The default lacks the kFlagRemoteLink bit, so a reset also switches the remote link off.
  m_nFlags = kDefaultFlags;
  m_strCompany.clear();
  for (auto& s : m_strIntGvName) s.clear();
  for (auto& s : m_strIntSurname) s.clear();
  for (auto& s : m_strLastDialNum) s.clear();
  m_strName.clear();
  m_strSerial.clear();
  m_strPlusMapper = kDefaultPlusMapper;
  m_strAmtFernwahlen = DefaultAmtFernwahlen(env);
  m_strPhoneCode = std::to_string(env.nCountryCode);
  m_strOutlookKontakte.clear();
  m_strOutlookProfil.clear();
  m_strOutlookAdressbuch.clear();
  m_strCallThroughPin.clear();
  m_strRemoteZiel.clear();
}

void CGeneralSection::SetRemoteLink(bool remote) {
  if (remote) {
    m_nFlags |= kFlagRemoteLink;
  } else {
    // Clears that one bit and keeps the others: 0x10802E becomes 0x10002E.
    m_nFlags &= ~kFlagRemoteLink;
  }
}

void CGeneralSection::SetRemoteTarget(const std::string& number, const std::string& pin) {
  m_strRemoteZiel = number;
  m_strRemotePin = pin;
}

std::string CGeneralSection::DefaultAmtFernwahlen(const SystemEnvironment& env) {
  const int c = env.nCountryCode;
  return (c == 41 || c == 43 || c == 49) ? "0" : "";
}
