/*
 * Shows whether call forwarding is kept in the PBX or externally, how many forwardings are active,
 * and three links to set, deactivate or re-preset them. The page is either in its summary or
 * covered by one sub-dialog; ShowSummary switches between the two and m_bSubShown records which.
 * Sub-dialogs answer by messages to PreTranslateMessage, which updates gpSettings, restores the
 * summary and closes them. External forwardings are read and saved by posted commands, PBX ones by
 * changing the document.
 */
#include "pages/dlg_anrufweiterschaltung.h"

#include <QPainter>

#include "configdata/config_settings.h"
#include "pages/dlg_aws_einstellen.h"
#include "pages/forwarding_rows.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_option.h"
#include "shell/eingabe.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/menu.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr unsigned kFirstLink = 1064;
constexpr int kHelpOffline = 20218;
constexpr unsigned kPresetHeading = 21006;
constexpr unsigned kDeactivateAnswer = 21020;
const char* const kLinkTexts[3] = {"Einstellen - Aktivieren - Deaktivieren",
                                   "Alle Anrufweiterschaltungen deaktivieren", "Voreinstellung ändern"};
constexpr int kLinkRow[3] = {0, 1, 4};

// Without settings this and Online() are false, so the page then shows the external, offline
// state.
bool InPbx() {
  return gpSettings != nullptr && gpSettings->m_bAwsInPbx != 0;
}
bool Online() {
  return gpSettings != nullptr && gpSettings->m_bOnline != 0;
}

QRect LinkRect(int row) {
  const QRect& line = gLayout.m_rcLine[static_cast<size_t>(row)];
  // Ends at x 300, six pixels short of the value texts, which begin at 306.
  return Ltrb(line.x(), line.y() - 1, 300, line.y() + 18);
}

// Walks up the parent chain. The root itself counts as inside, and a null widget does not.
bool Inside(const QWidget* root, const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

}  // namespace

bool ExplainingLink::PreTranslateMessage(const Msg& msg) {
  // A disabled link shows no hover help of its own; this one explains why.
  if (GetState() == 1 && msg.message == WM_MOUSEMOVE && HitTest(msg.pt)) {
    // Posts only when another text is shown; otherwise each mouse move over the link would post
    // the same request again.
    if (gpInfoFenster == nullptr || gpInfoFenster->GetShownId() != GetHelpId())
      PostHelpRequest(parentWidget(), GetHelpId());
    return true;
  }
  return KWhiteButton::PreTranslateMessage(msg);
}

DlgAnrufweiterschaltung::DlgAnrufweiterschaltung(QWidget* parent)
    : CPage(parent, PAGE_ANRUFWEITERSCHALTUNG),
      m_Heading(this, 1006),
      m_SubHeading(this, 1150),
      m_PresetLabel(this, 1151) {
  for (int i = 0; i < 3; ++i) m_Value[static_cast<size_t>(i)] = std::make_unique<KStatic>(this, 1104 + i);
  // A virtual call in a constructor reaches this class's version, not an override. m_bInit turns a
  // later call into a no-op, so the links are created once.
  OnInitDialog();
}

DlgAnrufweiterschaltung::~DlgAnrufweiterschaltung() = default;

bool DlgAnrufweiterschaltung::OnInitDialog() {
  if (m_bInit) return true;
  m_bInit = true;
  m_Heading.SetWindowText("Leistungsmerkmal / Anrufweiterschaltung");
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_SubHeading.MoveWindow(gLayout.m_rcSubtitle);
  m_SubHeading.SetBold(true);
  m_PresetLabel.SetWindowText("Voreinstellung Anrufweiterschaltung ändern");
  m_PresetLabel.SetBold(true);
  m_PresetLabel.MoveWindow(gLayout.m_rcLine[3]);
  for (int i = 0; i < 3; ++i) {
    m_Link[static_cast<size_t>(i)].Create(QString::fromUtf8(kLinkTexts[i]), LinkRect(kLinkRow[i]), this,
                                          kFirstLink + static_cast<unsigned>(i), 20185 + i);
    const QRect& value = gLayout.m_rcValue[static_cast<size_t>(kLinkRow[i])];
    m_Value[static_cast<size_t>(i)]->MoveWindow(Ltrb(306, value.y(), RightOf(value), BottomOf(value)));
  }
  gPageRelayout[PAGE_ANRUFWEITERSCHALTUNG - PAGE_FIRST] = 1;
  return true;
}

void DlgAnrufweiterschaltung::OnShown(bool show) {
  if (gpBtnZurueck != nullptr) {
    gpBtnZurueck->Show(show);
    gpBtnHilfe->Show(show);
  }
  if (!show) return;
  m_bSubShown = false;
  // Only setting and deactivating need a connection; the preset link stays usable offline.
  for (int i = 0; i < 2; ++i) {
    auto& link = m_Link[static_cast<size_t>(i)];
    link.SetState(Online() ? 0 : 1);
    link.SetHelpId(Online() ? 20185 + i : kHelpOffline);
  }
  // Fetched on the first online show and then marked as read. The mark is set in PBX mode as well,
  // although nothing is fetched there; OnPresetResult posts the read when the preset leaves the
  // PBX.
  if (Online() && gpSettings->m_bExtAwsRead == 0) {
    if (!InPbx()) PostCommand(CMD_READ_EXT_FORWARDING);
    gpSettings->m_bExtAwsRead = 1;
  }
  ShowSummary(true);
}

void DlgAnrufweiterschaltung::ShowSummary(bool show) {
  // Painting and mouse handling depend on this flag, so whoever opens a sub-dialog must also call
  // ShowSummary(false).
  m_bSubShown = !show;
  m_SubHeading.ShowWindow(show);
  m_PresetLabel.ShowWindow(show);
  for (int i = 0; i < 3; ++i) {
    m_Link[static_cast<size_t>(i)].ShowWindow(show);
    m_Value[static_cast<size_t>(i)]->ShowWindow(show);
  }
  if (show) {
    UpdateStatus();
    if (gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
  }
  update();
}

void DlgAnrufweiterschaltung::UpdateStatus() {
  if (gpSettings == nullptr) return;
  m_SubHeading.SetWindowText(res::String(InPbx() ? 21008 : 21009));
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(InPbx() ? 20124 : 20007);
  const CRufUmleitung& r = gpSettings->m_RufUmleitung;
  int count = 0;
  QString ports;
  if (InPbx()) {
    for (int p = 0; p < 2; ++p) {
      // Type 0 and kPbxTypeUnset both mean no forwarding. With both ports active the first puts 1
      // in place of "%ld", the second appends ", 2", and the count is 2.
      if (r.m_nDivertType[p] == 0 || r.m_nDivertType[p] == kPbxTypeUnset) continue;
      ++count;
      ports = ports.isEmpty() ? res::String(10060).replace("%ld", QString::number(p + 1))
                              : ports + ", " + QString::number(p + 1);
    }
  } else {
    for (int i = 0; i < CRufUmleitung::kExtSlots; ++i)
      if (!r.m_strExtDivertNumber[i].empty() && r.m_nExtDivertType[i] != 0) ++count;
  }
  m_Value[0]->SetWindowText(ports);
  m_Value[1]->SetWindowText(QStringLiteral("%1 aktiv").arg(count));
  m_Value[2]->SetWindowText(QString());
}

void DlgAnrufweiterschaltung::OpenSettings() {
  auto* list = OpenSubDialog(std::make_unique<DlgAwsEinstellen>(this, 0));
  list->OnInitDialog();
  list->MoveWindow(GetClientRect());
  list->ShowWindow(true);
  ShowSummary(false);
}

void DlgAnrufweiterschaltung::OpenPreset() {
  auto* panel = OpenSubDialog(std::make_unique<DlgOption>(this, kPresetHeading, 21007, 21008, 21009));
  panel->Create(this);
  // The controls are found by object name, which is the control id. The result is used unchecked,
  // so both option ids must exist on the panel by now.
  if (!InPbx()) panel->findChild<KCheckButton*>(QString::number(DlgOption::kOption2Id))->setChecked(true);
  for (auto [id, help] : {std::pair{DlgOption::kOption1Id, 20124}, {DlgOption::kOption2Id, 20007}})
    panel->findChild<KCheckButton*>(QString::number(id))->SetHelpId(help);
  panel->MoveWindow(GetClientRect());
  ShowSummary(false);
  panel->ShowWindow(true);
}

void DlgAnrufweiterschaltung::AskDeactivateAll() {
  auto* box = OpenSubDialog(std::make_unique<DlgMeldung>(this, InPbx() ? 4 : 5));
  box->MoveWindow(GetClientRect());
  ShowSummary(false);
  box->ShowWindow(true);
}

void DlgAnrufweiterschaltung::DeactivateAll() {
  if (gpSettings == nullptr) return;
  CRufUmleitung& r = gpSettings->m_RufUmleitung;
  // PBX forwardings change in the document alone. External ones also need the save command, and
  // the page hides before posting it; the numbers stay in their slots.
  if (InPbx()) {
    r.m_nDivertType[0] = 0;
    r.m_nDivertType[1] = 0;
  } else {
    for (uint32_t& type : r.m_nExtDivertType) type = 0;
    ShowWindow(false);
    PostCommand(CMD_SAVE_EXT_FORWARDING);
  }
  gpSettings->SetModified(1);
}

void DlgAnrufweiterschaltung::OnPresetResult(bool in_pbx) {
  if (gpSettings == nullptr) return;
  // Must be read before the flag is overwritten. DeactivateAll below picks its branch by the new
  // value, so choosing the PBX clears the two port types and posts no save command.
  const bool was_pbx = InPbx();
  gpSettings->m_bAwsInPbx = in_pbx ? 1 : 0;
  if (in_pbx) {
    DeactivateAll();
    if (gpMenu != nullptr) gpMenu->Select(-2);
  } else if (was_pbx && Online()) {
    PostCommand(CMD_READ_EXT_FORWARDING);
  }
  UpdateStatus();
}

bool DlgAnrufweiterschaltung::IsFromChild(const Msg& msg) const {
  return SubDialog() != nullptr && Inside(SubDialog(), msg.hwnd);
}

bool DlgAnrufweiterschaltung::PreTranslateMessage(const Msg& msg) {
  QWidget* child = SubDialog();
  if (child != nullptr && msg.message >= BTN_OK && msg.message <= BTN_ABBRECHEN) {
    // Bar messages are handed to the sub-dialog. One it left unhandled comes back with a window
    // inside it and must stop here, or it would be posted to it again without end.
    if (IsFromChild(msg)) return false;
    PostToWindow(child, msg.message, msg.wParam, msg.lParam);
    return true;
  }
  switch (msg.message) {
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      Leave();
      return true;
    case UM_REQUEST:
      // Requests from a sub-dialog go on to the parent; one that carries this page's own window is
      // not forwarded.
      if (msg.hwnd == this) return false;
      PostToParent(msg.message, msg.wParam, msg.lParam);
      return true;
    case UM_AWS_LIST_DONE:
    case PAGE_ANRUFWEITERSCHALTUNG:
      // The page id also serves as a message meaning "back to the summary", but only when it is
      // addressed to this page.
      if (msg.message == PAGE_ANRUFWEITERSCHALTUNG && msg.hwnd != this) return false;
      ShowSummary(true);
      CloseSubDialog();
      return true;
    case UM_MELDUNG_ANSWER:
      if (msg.wParam == kDeactivateAnswer && msg.lParam == static_cast<LPARAM>(BTN_OK)) {
        DeactivateAll();
        UpdateStatus();
      }
      // DeactivateAll may just have hidden the page for the external save. The summary then waits
      // for the next OnShown, which builds it again.
      if (IsVisibleFlag()) ShowSummary(true);
      CloseSubDialog();
      return true;
    default:
      break;
  }
  if (IsOptionResult(msg)) {
    ShowSummary(true);
    // lParam 0 is the first option, the PBX. The summary above was built with the old preset, so
    // OnPresetResult updates the status once more.
    if (msg.wParam == kPresetHeading) OnPresetResult(msg.lParam == 0);
    CloseSubDialog();
    return true;
  }
  // The links react only while the summary is up. A mouse message inside the page that no link
  // takes brings back the default help text.
  if (::IsMouseMessage(msg.message) && !m_bSubShown) {
    if (GetWindowRect().contains(msg.pt)) {
      for (auto& link : m_Link)
        if (link.PreTranslateMessage(msg)) return true;
      if (gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
    }
  }
  // A clicked link arrives as its own control id, 1064 to 1066, with wParam 1.
  if (msg.wParam == 1 && msg.message >= kFirstLink && msg.message <= kFirstLink + 2) {
    if (msg.message == kFirstLink) {
      OpenSettings();
    } else if (msg.message == kFirstLink + 1) {
      // Checked again here, so the question cannot open offline whatever state the link has.
      if (Online()) AskDeactivateAll();
    } else {
      OpenPreset();
    }
    return true;
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgAnrufweiterschaltung::OnCancel() {
  // In external mode Cancel is ignored until the forwardings are marked as read.
  if (!InPbx() && gpSettings != nullptr && gpSettings->m_bExtAwsRead == 0) return;
  // Posted rather than leaving at once, so an open sub-dialog gets it first through
  // PreTranslateMessage.
  PostMessage(BTN_ZURUECK, 0, 0);
}

void DlgAnrufweiterschaltung::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  // A sub-dialog fills the client area, so the panel is drawn for the summary alone.
  if (!m_bSubShown) gDesign.DrawPagePanel(p, 7);
}

}  // namespace pages
