// The zones part of the configuration document (section "Zonen"): up to 64
// named barring lists of numbers with labels, and per extension a mask of the
// lists that apply to it. List 0 holds the emergency numbers.
//
// The emergency table (five entries, digits only, with labels) is global: the
// barring pages and the LCR model consult it. It is filled by CZonen::Reset
// from "Emergency.ini" beside the program and from the built-in list. Reset
// and the readers run on one thread at a time (UI or command worker).
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "configdata/system_env.h"

constexpr int kEmergencyEntries = 5;
extern std::string gEmergencyNumber[kEmergencyEntries];
extern std::string gEmergencyName[kEmergencyEntries];

class CCfgArchive;
class CIniFile;

class CZonen {
 public:
  static constexpr int kExtensions = 8;
  static constexpr int kLists = 64;
  static constexpr int kResetLists = 10;
  static constexpr unsigned kMsgEmergencyNumber = 10811;

  CZonen() = default;
  virtual ~CZonen() = default;
  CZonen(const CZonen&) = default;
  CZonen& operator=(const CZonen&) = default;

  // Lists 0 to 9 renamed and emptied, the emergency table filled (and its
  // numbers put into list 0), all masks 0.
  void Reset(const SystemEnvironment& env = DefaultSystemEnvironment());

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);

  // Entry i (0 to 4) of the emergency table; FALSE when it is empty.
  static bool GetEmergency(int i, std::string& number, std::string& label);
  // TRUE (and message 10811 reported) when the number's digits are an
  // emergency number.
  static bool IsEmergencyNumber(const std::string& number);
  // Puts every emergency number that list 0 lacks back into it; TRUE when
  // nothing was missing.
  bool EnsureEmergency();

  bool ListContains(int list, const std::string& number) const;

  uint32_t m_nPortMask[kExtensions] = {};
  std::string m_strName[kLists];
  std::list<std::string> m_lstNumbers[kLists];
  std::list<std::string> m_lstLabels[kLists];
  const char* m_pszSection = "Zonen";

 private:
  void FillEmergencyTable(const SystemEnvironment& env);
};
