/*
 * Starts the program and serves its help. InitInstance works in a fixed order: the language string
 * picks the error-text library, the help path is set, and only then does the sheet run, its result
 * becoming the return value. Help calls from pages and dialogs arrive at WinHelp, which maps them
 * to an HTML page and shows it in one window, built on first use.
 */
#include "btconfig/bt_config_app.h"

#include <QDialog>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <clocale>
#include <map>

#include "btconfig/ap_wizard.h"
#include "btconfig/err_text_lib.h"
#include "btconfig/international.h"
#include "btconfig/message_boxes.h"
#include "btconfig/pictures.h"
#include "btconfig/r7_strings.h"

namespace r7 {

// R7's help pages live in its resources, under this folder.
constexpr const char* kDefaultHelpPath = ":/r7/r7.hlp";
constexpr const char* kHelpStartPage = "index.html";

// The table counts only for kHelpContext: kHelpResourceBase + 309 gives kennwort.html with that
// command, but index.html with kHelpIndex. An unlisted context also ends at the start page.
std::string HelpTopicFor(unsigned data, unsigned command) {
  static const std::map<unsigned, const char*> pages = {
      {kHelpResourceBase + 308, "access_point.html"}, {kHelpResourceBase + 312, "einstellungen.html"},
      {kHelpResourceBase + 316, "verbindungen.html"}, {kHelpResourceBase + 300, "info.html"},
      {kHelpResourceBase + 309, "kennwort.html"},     {kHelpResourceBase + 311, "clients.html"},
  };
  if (command == kHelpContext) {
    auto it = pages.find(data);
    if (it != pages.end()) return it->second;
  }
  return kHelpStartPage;
}

CBtConfigApp::CBtConfigApp(CErrTextLib& errText, CapiBinding& binding)
    : m_ErrText(errText), m_Binding(binding) {}

CBtConfigApp::~CBtConfigApp() {
  // The help window has no parent, so nothing else frees it; the QPointer is null if none was
  // opened.
  delete m_pHelp.data();
}

int CBtConfigApp::InitInstance() {
  m_strLanguage = LoadString(IDS_LANGUAGE).toStdString();
  // Which characters count as letters in the password fields.
  if (m_strLanguage == "czy") std::setlocale(LC_ALL, "cs_CZ.UTF-8");
  if (!m_ErrText.Load(m_strLanguage)) {
    ShowErrorBoxFmt(IDS_ERRTEXT_LIBRARY, QString::fromStdString(m_strLanguage),
                    QString::fromStdString(m_ErrText.LastError()));
    return -1;
  }
  m_strHelpFilePath = CombinePath(GetDirectoryPart(kDefaultHelpPath), kHelpStartPage);

  CApWizard sheet(IDS_SHEET_CAPTION, nullptr, 0, *this, m_ErrText, m_Binding);
  sheet.setWindowIcon(LoadSmallIcon(ProgramIcon()));
  SetMessageBoxOwner(&sheet);
  int result = 0;
  if (m_SheetRunner) {
    result = m_SheetRunner(sheet);
  } else {
    sheet.exec();
    result = sheet.Result();
  }
  // The sheet is a local object, so the owner must be cleared before it goes out of scope.
  SetMessageBoxOwner(nullptr);
  return result;
}

void CBtConfigApp::WinHelp(unsigned data, unsigned command) {
  if (!m_pHelp) {
    m_pHelp = new QDialog(nullptr);
    m_pHelp->setObjectName(QStringLiteral("help"));
    m_pHelp->setWindowTitle(QStringLiteral("Hilfe – ") + LoadString(IDS_SHEET_CAPTION));
    auto* layout = new QVBoxLayout(m_pHelp);
    auto* browser = new QTextBrowser(m_pHelp);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenLinks(true);
    layout->addWidget(browser);
    m_pHelp->resize(520, 420);
  }
  std::string folder = GetDirectoryPart(m_strHelpFilePath.empty() ? kDefaultHelpPath : m_strHelpFilePath);
  const QString file = QString::fromStdString(CombinePath(folder, HelpTopicFor(data, command)));
  // Qt names a resource ":/..." as a file but "qrc:/..." as a URL, hence the prefix.
  HelpBrowser()->setSource(QUrl(QStringLiteral("qrc") + file));
  m_pHelp->show();
  m_pHelp->raise();
}

QTextBrowser* CBtConfigApp::HelpBrowser() const {
  return m_pHelp ? m_pHelp->findChild<QTextBrowser*>(QStringLiteral("browser")) : nullptr;
}

}  // namespace r7
