// The program's environment: operating-system flags, the user's locale values
// and formats, the program folder, version and title, and the single-instance
// check.
//
// On Linux the operating-system flags describe no system of the old families:
// all five are false, so the system counts as a newer one: the administrator
// flag is 1 and the instance lock name has no global prefix.
//
// Locale values come from the POSIX locale named at construction ("" = the
// user's environment: LC_ALL, LC_*, LANG); texts are Windows-1252. A locale that
// cannot be loaded leaves the values empty (country code 0).
//
// Created, initialised and configured (SetDurationFormat, the single-instance
// check) on the UI thread; afterwards every const member function may be called
// from any thread (the formatters return their own strings).
#pragma once

#include <locale.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/safe_time.h"
#include "platform/single_instance.h"

class CSystemInfo {
 public:
  static constexpr const char* kAppTitle = "Praxel";                                        // string 57344
  static constexpr const char* kDurationFormat = "%01ld:%02ld:%02ld";                       // string 10045
  static constexpr const char* kAlreadyStarted = "Die Anwendung wurde bereits gestartet.";  // string 10100
  static constexpr unsigned kAdministratorsAlias = 544;

  explicit CSystemInfo(const std::string& locale_name = "");
  virtual ~CSystemInfo();
  CSystemInfo(const CSystemInfo&) = delete;
  CSystemInfo& operator=(const CSystemInfo&) = delete;

  // Version text, program folder, administrator flag and title.
  void Init(const std::string& app_title = kAppTitle);

  // Operating system (all false here, see above).
  bool IsWin9x() const { return m_bWin9x; }
  bool IsWinMe() const { return m_bWinMe; }
  bool IsWin9xOrMe() const { return m_bWin9x || m_bWinMe; }
  bool IsNtFamily() const { return m_bNt4 || m_bNt5; }
  bool IsNt5() const { return m_bNt5; }
  bool IsXpWorkstation() const { return m_bXpWorkstation; }

  // Locale values.
  int GetCountryCode() const { return m_nCountryCode; }
  const std::string& GetCountryCodeText() const { return m_strCountryCode; }  // "49"
  const std::string& GetCountryAbbrev() const { return m_strCountryAbbrev; }  // "DEU"
  char GetMoneyDecimalSep() const { return m_cMoneyDecimalSep; }              // ','
  const std::string& GetCurrencySymbol() const { return m_strCurrency; }      // "\x80" (euro)

  // Abbreviated month name of month `index` 0-11 ("" outside).
  std::string GetMonthAbbrev(int index) const;
  // Short date, one blank, time (seconds only when `with_seconds`).
  std::string FormatDateTime(const platform::SystemTime& st, bool with_seconds) const;
  // FormatDateTime of a time value; "" for a time that has no local date
  // (negative or beyond the calendar).
  std::string FormatTime(std::time_t t, bool with_seconds) const;
  // The value rounded to two decimals in the locale's currency format.
  std::string FormatMoney(double value) const;

  void SetDurationFormat(const std::string& format) { m_strDurationFormat = format; }
  const std::string& GetDurationFormat() const { return m_strDurationFormat; }
  // The duration format applied to hours, minutes, seconds. Only "%ld" with an
  // optional 0 flag and width is understood; any other text is copied as is.
  std::string FormatDuration(long hours, long minutes, long seconds) const;

  // Program and user.
  const std::string& GetProgramDir() const { return m_strProgramDir; }    // with trailing '/'
  const std::string& GetVersionText() const { return m_strVersionText; }  // "5.01.02"
  const std::string& GetAppTitle() const { return m_strAppTitle; }
  bool GetAdminFlag() const { return m_bAdmin; }
  // Fills the version text and program folder.
  void ReadVersionResource();
  // True when the process runs with the rights of that group; 544 (the
  // administrators) means the superuser.
  static bool IsAdmin(unsigned alias_id);
  // "%ld.%02ld.%02ld" of the first three version numbers.
  static std::string FormatVersionText(long major, long minor, long patch);

  // Single instance. Returns true for the first instance, which keeps its lock
  // for the whole run; false when another instance runs. The other one is then
  // asked to come to the front; when it cannot be reached and `show_message`
  // (and the show-messages flag) are set, MustShowAlreadyStarted() turns true and
  // the caller shows kAlreadyStarted with the exclamation icon.
  bool CheckSingleInstance(bool show_message);
  // Called on a listener thread in the first instance when a later start asks it
  // to come to the front. Set before CheckSingleInstance.
  void SetBringToFrontHandler(std::function<void()> handler) { m_bringToFront = std::move(handler); }
  bool MustShowAlreadyStarted() const { return m_bShowAlreadyStarted; }
  void SetShowMessages(bool show) { m_bShowMessages = show; }

 private:
  void ProbeOsVersion();
  std::string FromLocaleText(const char* text) const;

  bool m_bShowMessages = true;
  int m_nCountryCode = 0;
  char m_cMoneyDecimalSep = 0;
  std::string m_strCountryAbbrev;
  std::string m_strCountryCode;
  bool m_bWin9x = false;
  bool m_bWinMe = false;
  bool m_bNt4 = false;
  bool m_bNt5 = false;
  bool m_bXpWorkstation = false;
  bool m_bAdmin = false;
  std::string m_strDurationFormat;
  std::string m_strAppTitle;
  std::string m_strCurrency;
  std::string m_strVersionText;
  std::string m_strProgramDir;
  std::unique_ptr<platform::SingleInstance> m_instance;
  std::function<void()> m_bringToFront;
  bool m_bShowAlreadyStarted = false;
  locale_t m_locale = static_cast<locale_t>(0);
  bool m_bUtf8 = false;
};

// The program's environment object: set by the application at start-up and
// cleared before it is deleted; null until then (tests create their own).
extern CSystemInfo* gpSystemInfo;
