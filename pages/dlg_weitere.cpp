/*
 * Shows eight feature links with a one-line summary each, and swaps this list for the editor of
 * the link that is clicked. A click arrives in PreTranslateMessage and goes to OpenItem, which
 * hides the list and opens the editor; the editor's closing message arrives the same way, and
 * ShowItems(true) then drops the editor and refreshes the summaries. The makers, the controller
 * read and the record lists are shared by all pages of this class through Src(). The record lists
 * have to be registered before a page is built, as the counts are first taken then.
 */
#include "pages/dlg_weitere.h"

#include <QPainter>
#include <QPointer>
#include <filesystem>
#include <map>

#include "configdata/caller_list.h"
#include "configdata/charge_list.h"
#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "pages/barring_lists.h"
#include "pages/dlg_externe_sperrungen.h"
#include "pages/dlg_notrufe.h"
#include "pages/dlg_sicherheit.h"
#include "pages/document_access.h"
#include "platform/system_info.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/dlg_option.h"
#include "shell/eingabe.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr int kInfoId = 20008;
// Page row of each item: the caller list and the call data sit in rows 7 and 8 under the group
// heading in row 6, so call-through, item 7, moves up to row 5.
constexpr int kItemRow[DlgWeitere::kItems] = {0, 1, 2, 3, 4, 7, 8, 5};
const char* const kLinkTexts[DlgWeitere::kItems] = {
    "Externe Sperrungen", "Notrufnummern", "Kurzwahl",       "Rufe abweisen bei besetzt",
    "Softwareupdate",     "Anruferliste",  "Gesprächsdaten", "Call Through"};

struct Sources {
  std::map<int, DlgWeitere::SubDialogMaker> makers;
  DlgWeitere::ControllerRead controller_read;
  CCallDatabase* callers = nullptr;
  CChargeList* charges = nullptr;
};

// Built on first use, so the static setters work before any page exists.
Sources& Src() {
  static Sources sources;
  return sources;
}

QString Entries(long n) {
  return res::String(n == 1 ? 10042 : 10043).replace("%ld", QString::number(n));
}

bool Inside(const QWidget* root, const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

}  // namespace

void DlgWeitere::SetSubDialogMaker(Item item, SubDialogMaker maker) {
  Src().makers[item] = std::move(maker);
}

void DlgWeitere::SetControllerRead(ControllerRead read) {
  Src().controller_read = std::move(read);
}

void DlgWeitere::SetRecordLists(CCallDatabase* callers, CChargeList* charges) {
  Src().callers = callers;
  Src().charges = charges;
}

DlgWeitere::DlgWeitere(QWidget* parent)
    : CPage(parent, PAGE_WEITERE),
      m_Heading(this, 1006),
      m_SubHeading(this, 1150),
      m_GroupHeading(this, 1151) {
  for (int i = 0; i < kItems; ++i)
    m_Summary[static_cast<size_t>(i)] = std::make_unique<KStatic>(this, 1104 + i);
  OnInitDialog();
}

DlgWeitere::~DlgWeitere() = default;

bool DlgWeitere::OnInitDialog() {
  // The constructor makes the first call; a later one must not create the links again or overwrite
  // the counts, which may have changed since.
  if (m_bInit) return true;
  m_bInit = true;
  m_Heading.SetWindowText("Leistungsmerkmale / Weitere");
  m_SubHeading.SetWindowText("Leistungsmerkmale");
  m_SubHeading.SetBold(true);
  m_GroupHeading.SetWindowText("Protokolle");
  m_GroupHeading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_SubHeading.MoveWindow(gLayout.m_rcSubtitle);
  m_GroupHeading.MoveWindow(gLayout.m_rcLine[6]);
  for (int i = 0; i < kItems; ++i) {
    const QRect& line = gLayout.m_rcLine[static_cast<size_t>(kItemRow[i])];
    // The link's id is kFirstLink plus the item, which PreTranslateMessage turns back into the
    // item: call-through gets 1064 + 7 = 1071.
    m_Link[static_cast<size_t>(i)].Create(QString::fromUtf8(kLinkTexts[i]),
                                          Ltrb(line.x(), line.y() - 2, 212, line.y() + 17), this,
                                          kFirstLink + static_cast<unsigned>(i), 21024 + i);
    m_Summary[static_cast<size_t>(i)]->MoveWindow(Ltrb(222, line.y(), RightOf(line) + 10, line.y() + 15));
  }
  // UpdateSummary shows these stored counts, not the lists' current ones. After this, a delete
  // message sets the caller count to 0 and option result 222 reads the charge count again.
  m_nCallers = Src().callers != nullptr ? Src().callers->GetRecordCount() : 0;
  m_nCharges = Src().charges != nullptr ? Src().charges->GetRecordCount() : 0;
  return true;
}

// Switches between the list and an editor. Either way an open editor is closed first, so a new one
// has to be opened after ShowItems(false), not before it.
void DlgWeitere::ShowItems(bool show) {
  CloseSubDialog();
  m_bItemsHidden = !show;
  m_Heading.ShowWindow(show);
  m_SubHeading.ShowWindow(show);
  m_GroupHeading.ShowWindow(show);
  for (int i = 0; i < kItems; ++i) {
    m_Summary[static_cast<size_t>(i)]->ShowWindow(show);
    m_Link[static_cast<size_t>(i)].ShowWindow(show);
  }
  if (show) {
    // Makes the next UM_RELAYOUT compute the links' rectangles again.
    gPageRelayout[PAGE_WEITERE - PAGE_FIRST] = 1;
    UpdateSummary();
  }
}

void DlgWeitere::UpdateSummary() {
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kInfoId);
  auto set = [this](int item, const QString& text) {
    m_Summary[static_cast<size_t>(item)]->SetWindowText(text);
  };
  set(kBarring, Entries(CountEntries(m_Barring, false)));
  set(kEmergency, Entries(CountEntries(m_Barring, true)));
  set(kSpeedDial, Entries(gpHotDialList != nullptr ? gpHotDialList->GetCount() : 0));
  set(kBusyOnBusy, res::String(GetBusyOnBusy() ? 10037 : 10038));
  const QString firmware = gpSettings != nullptr ? DocText(gpSettings->m_Version.m_strVersion) : "";
  const QString program = gpSystemInfo != nullptr ? DocText(gpSystemInfo->GetVersionText()) : "";
  set(kSoftware, QStringLiteral("FW: %1 KONF: %2").arg(firmware, program));
  set(kCallerList, Entries(m_nCallers));
  set(kCallData, Entries(m_nCharges));
  // Stays empty unless the MSN is both marked as set and not blank. With a caller as well it reads
  // "12, 34", without one "MSN: 12".
  QString call_through;
  if (gpSettings != nullptr) {
    const CControllerSettings& ctrl = gpSettings->m_Controller;
    const QString msn = DocText(ctrl.GetCallThroughMsn());
    const std::string caller = ctrl.GetCallThroughCaller();
    if (ctrl.IsCallThroughMsnSet() && !msn.isEmpty()) {
      call_through = !ctrl.IsCallThroughCallerEmpty() && !caller.empty()
                         ? QStringLiteral("%1, %2").arg(msn, DocText(caller))
                         : QStringLiteral("MSN: %1").arg(msn);
    }
  }
  set(kCallThrough, call_through);
  update();
}

// Fills m_Barring from the converted LCR settings, or from the LCR file when the load has failed
// or the device is offline. While online without data it only asks for the load and leaves the
// model unprepared, so the next showing of the page tries again.
void DlgWeitere::PrepareBarringData() {
  if (gpSettings == nullptr) return;
  if (m_bBarringPrepared && !gpSettings->NeedsLcrLoad()) return;
  const uint32_t state = gpSettings->m_Lcr.GetState();
  if (state == CLcrSettings::kStateConverted) {
    m_Barring.LoadFromSettings(gpSettings->m_Zonen, gpSettings->m_Lcr);
    // A model that differs from the document after loading (emergency
    // numbers put back) has to reach the device's LCR table.
    if (m_Barring.IsModified()) gpSettings->m_bLcrChanged = 1;
    m_bBarringPrepared = true;
  } else if (state != CLcrSettings::kStateFailed && gpSettings->m_bOnline != 0) {
    // No LCR data yet (state 0, or any state the device link does not define).
    m_bBarringPrepared = false;
    PostCommand(CMD_LOAD_EXT_PERMISSIONS);
  } else {
    const std::string& path = gpSettings->m_Files.m_strLcrFile;
    // With an error code, exists() returns false on a failure instead of throwing. Having no file
    // to read still counts as prepared.
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec) && !gpSettings->IsRemote()) m_Barring.Load(path);
    m_bBarringPrepared = true;
  }
  // Set even while the requested load is still pending; m_bBarringPrepared tells the two cases
  // apart.
  gpSettings->m_bLcrPrepared = 1;
}

bool DlgWeitere::GetBusyOnBusy() const {
  if (gpSettings == nullptr) return false;
  const CCtrlGeneralSection& g = gpSettings->m_CtrlGeneral;
  int p = 2;
  for (int i = 0; i < 2; ++i) {
    if (!g.IsDoorLine(i)) {
      p = i;
      break;
    }
  }
  return g.m_nBusyOnBusy[p] != 0;
}

// Takes over `dialog` and shows it over the whole page. Null, as from an item without a maker,
// brings back the list that OpenItem has already hidden.
void DlgWeitere::ShowSubDialog(QWidget* dialog) {
  if (dialog == nullptr) {
    ShowItems(true);
    return;
  }
  OpenSubDialog(std::unique_ptr<QWidget>(dialog));
  dialog->setGeometry(rect());
  if (auto* d = dynamic_cast<CDialog*>(dialog)) d->OnInitDialog();
  if (auto* t = dynamic_cast<MessageTarget*>(dialog)) {
    t->ShowWindow(true);
  } else {
    dialog->show();
  }
}

void DlgWeitere::OpenItem(int item) {
  // The read runs behind the progress page, which hides this page: only
  // another item cancels the wait for it.
  m_bAwaitingRead = false;
  ShowItems(false);
  switch (item) {
    case kBarring: {
      auto* dlg = new DlgExterneSperrungen(this);
      dlg->SetModel(&m_Barring);
      ShowSubDialog(dlg);
      break;
    }
    case kEmergency: {
      auto* dlg = new DlgNotrufe(this);
      dlg->SetModel(&m_Barring);
      ShowSubDialog(dlg);
      break;
    }
    case kBusyOnBusy: {
      auto* panel = new DlgOption(this, kBusyHeading, 21035, 21033, 21034);
      panel->Create(this);
      if (GetBusyOnBusy())
        panel->findChild<KCheckButton*>(QString::number(DlgOption::kOption2Id))->setChecked(true);
      panel->findChild<KCheckButton*>(QString::number(DlgOption::kOption1Id))->SetHelpId(21036);
      panel->findChild<KCheckButton*>(QString::number(DlgOption::kOption2Id))->SetHelpId(21037);
      OpenSubDialog(std::unique_ptr<QWidget>(panel));
      panel->MoveWindow(rect());
      panel->ShowWindow(true);
      if (gpInfoFenster != nullptr) gpInfoFenster->SetText(21035);
      break;
    }
    case kCallThrough:
      if (gpSettings != nullptr && gpSettings->m_bOnline != 0 && Src().controller_read) {
        m_bAwaitingRead = true;
        // The page may be gone when the read ends; the QPointer is then null and nothing is
        // posted. The result flag is not looked at, so the editor also opens after a failed read.
        QPointer<DlgWeitere> self(this);
        Src().controller_read([self](bool) {
          if (self) self->PostMessage(kMsgControllerRead, 0, 0);
        });
      } else {
        OpenCallThrough();
      }
      break;
    default: {
      const auto it = Src().makers.find(item);
      ShowSubDialog(it != Src().makers.end() && it->second ? it->second(*this) : nullptr);
      break;
    }
  }
}

void DlgWeitere::OpenCallThrough() {
  ShowSubDialog(new DlgSicherheit(this));
}

bool DlgWeitere::IsFromSubDialog(const Msg& msg) const {
  return SubDialog() != nullptr && Inside(SubDialog(), msg.hwnd) && msg.hwnd != this;
}

void DlgWeitere::OnShown(bool show) {
  if (gpBtnZurueck != nullptr) {
    gpBtnZurueck->Show(show);
    gpBtnHilfe->Show(show);
  }
  if (show) {
    // Comes before ShowItems, whose summary counts the entries of m_Barring.
    PrepareBarringData();
    ShowItems(true);
  } else {
    CloseSubDialog();
  }
}

// The order of the tests matters: messages that end an editor are handled before the forwarding to
// that editor, so the list can come back. What is left goes to the page's own buttons and links,
// and last to CPage.
bool DlgWeitere::PreTranslateMessage(const Msg& msg) {
  const unsigned m = msg.message;
  if (m == kMsgControllerRead) {
    if (m_bAwaitingRead) {
      m_bAwaitingRead = false;
      // A page that is not visible ends the wait without opening the editor. One that came back
      // had its links shown again by OnShown, so they are hidden once more first.
      if (IsVisibleFlag()) {
        ShowItems(false);
        OpenCallThrough();
      }
    }
    return true;
  }
  if (m == PAGE_WEITERE && !IsFromSubDialog(msg)) {
    if (msg.wParam == 8) {
      m_bBarringPrepared = false;
      return true;
    }
    if (msg.lParam == static_cast<LPARAM>(BTN_LOESCHEN)) m_nCallers = 0;
    ShowItems(true);
    return true;
  }
  if (m == UM_PAGE_DONE) {
    if (msg.lParam == static_cast<LPARAM>(BTN_LOESCHEN)) m_nCallers = 0;
    ShowItems(true);
    return true;
  }
  if (m == UM_REQUEST) {
    if (msg.hwnd == this) return false;
    PostToParent(m, msg.wParam, msg.lParam);
    return true;
  }
  // With the list showing there is nothing to confirm, so OK is swallowed before the test further
  // down could leave the page.
  if ((m == BTN_OK || m == BTN_OK_WEITER) && !m_bItemsHidden) return true;
  if (IsOptionResult(msg) && msg.wParam != 1) {
    if (msg.wParam == kBusyHeading && gpSettings != nullptr) {
      // All four entries get the same value, so GetBusyOnBusy reads it back whichever entry it
      // picks.
      for (int p = 0; p < 4; ++p) gpSettings->m_CtrlGeneral.SetBusyOnBusy(p, msg.lParam == 1 ? 1 : 0);
      gpSettings->SetModified(1);
      ShowItems(true);
      return true;
    }
    if (msg.wParam == 207 || msg.wParam == 222 || msg.wParam == 223 || msg.wParam == 251) {
      if (msg.wParam == 222 && msg.lParam == 0 && Src().charges != nullptr)
        m_nCharges = Src().charges->GetRecordCount();
      ShowItems(true);
      return true;
    }
  }
  QWidget* sub = SubDialog();
  if (sub != nullptr && !IsFromSubDialog(msg)) {
    const bool bar_range = m >= PAGE_ASSISTENT && m <= BTN_LOESCHEN;
    if (bar_range || m == WM_TIMER || ::IsMouseMessage(m)) {
      auto* target = dynamic_cast<MessageTarget*>(sub);
      const bool taken = target != nullptr && target->PreTranslateMessage(msg);
      // Messages of the button range end here whether or not the editor took them; timer and mouse
      // messages go on to the page when it did not.
      if (bar_range) return true;
      if (taken) return true;
    }
  }
  if (m == UM_RELAYOUT) {
    if (gPageRelayout[PAGE_WEITERE - PAGE_FIRST] != 0) {
      for (auto& link : m_Link) link.UpdateRects();
      m_rcWindow = GetWindowRect();
      m_rcClient = GetClientRect();
    }
    return true;
  }
  if (!m_bItemsHidden || sub == nullptr) {
    if (m == BTN_OK || m == BTN_ZURUECK || m == BTN_HILFE || m == BTN_ABBRECHEN) {
      Leave();
      return true;
    }
  }
  if (msg.wParam == 1 && m >= kFirstLink && m < kFirstLink + kItems) {
    OpenItem(static_cast<int>(m - kFirstLink));
    return true;
  }
  if ((::IsMouseMessage(m) || m == WM_MOUSELEAVE) && !m_bItemsHidden && GetWindowRect().contains(msg.pt)) {
    for (auto& link : m_Link)
      if (link.PreTranslateMessage(msg)) return true;
    if (gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgWeitere::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  if (!m_bItemsHidden) gDesign.DrawSeparatedPanel(p, m_RowFlags, 4, gDesign.m_nPanelTop);
}

}  // namespace pages
