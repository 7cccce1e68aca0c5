// CBtConfigApp: R7's start-up. Loads the error-text library of the program's
// language from the program's folder, points the help at R7's own HTML
// pages, runs the property sheet modally and ends when it closes.
//
// UI thread only.
#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "isdnlib/capi_binding.h"

class QDialog;
class QTextBrowser;

namespace r7 {

class CApWizard;
class CErrTextLib;

enum : unsigned { kHelpContext = 1, kHelpIndex = 3, kHelpResourceBase = 0x20000 };

// The help page for a help call: a context names the page of its dialog,
// the index and every other call the start page.
std::string HelpTopicFor(unsigned data, unsigned command);

class CBtConfigApp {
 public:
  explicit CBtConfigApp(CErrTextLib& errText, CapiBinding& binding = LibCapi20());
  ~CBtConfigApp();

  // Runs the program; returns when the sheet has closed (or the error-text
  // library could not be loaded). Returns the sheet's result, or -1.
  int InitInstance();
  int ExitInstance() { return 0; }
  // Opens the help window at the page the call maps to.
  void WinHelp(unsigned data, unsigned command);

  // Called with the sheet just before it runs, and instead of running it
  // modally when set (tests, the tour).
  void SetSheetRunner(std::function<int(CApWizard&)> runner) { m_SheetRunner = std::move(runner); }

  std::string m_strCapiManufacturer;
  std::string m_strCapiVersion;
  std::string m_strCapiSerial;
  std::string m_strHelpFilePath;
  std::string m_strLanguage;

  QTextBrowser* HelpBrowser() const;

 private:
  CErrTextLib& m_ErrText;
  CapiBinding& m_Binding;
  std::function<int(CApWizard&)> m_SheetRunner;
  QPointer<QDialog> m_pHelp;
};

}  // namespace r7
