/*
 * Runs the software page and the music-on-hold dialog that opens on top of it. The page holds one
 * sub-dialog at a time in m_pSub: Adopt removes the previous one, and messages that do not come
 * from the open one are offered to it before the page acts on them. A sub-dialog answers by
 * posting a message to the page, which then deletes it, shows its own items again where they were
 * hidden, or passes a request on to its parent. A chosen file path is stored in gpSettings before
 * the request that needs it is posted.
 */
#include "pages/dlg_software.h"

#include <configdata/config_settings.h>
#include <platform/system_info.h>

#include <QButtonGroup>
#include <QPainter>

#include "pages/document_access.h"
#include "pages/list_sort.h"
#include "pages/page_base.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_option.h"
#include "shell/file_dialog.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/menu.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"

namespace pages {

using shell::LPARAM;
using shell::Msg;
using shell::WPARAM;

namespace {

constexpr int kPageHelp = 21038;
constexpr int kFirmwareHint = 20019;
constexpr int kMohHelp = 21041;
constexpr int kMeldungProgram = 6;
constexpr int kMeldungFirmware = 7;
constexpr int kKeptChars = 30;
const char* const kLinkTexts[3] = {"Firmware", "Konfigurationsprogramm", "Wartemusik"};

// A range test, so it relies on the ids of the bar's buttons lying between BTN_OK and
// BTN_ABBRECHEN.
bool IsBarMessage(unsigned m) {
  return m >= BTN_OK && m <= BTN_ABBRECHEN;
}

// Climbs the parent chain from w, so root itself counts as inside and a null w gives false.
bool Inside(const QWidget* root, const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

QString WavePath() {
  return gpSettings != nullptr ? shell::PathText(gpSettings->m_Files.m_strWave[0]) : QString();
}

}  // namespace

// ---- DlgWartemusik -------------------------------------------------------------

DlgWartemusik::DlgWartemusik(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, 1006),
      m_Title(this, 1150),
      m_Quality(this, 1151),
      m_PauseLabel(this, 1152),
      m_Path(this, kPathId),
      m_Better(this, kBetterId),
      m_Normal(this, kNormalId),
      m_NoPause(this, kNoPauseId),
      m_WithPause(this, kPauseId),
      m_pQualityGroup(new QButtonGroup(this)),
      m_pPauseGroup(new QButtonGroup(this)) {
  hide();
  // The button ids 0 and 1 are the very values stored in m_nQuality and m_nPause. Two groups keep
  // the pairs independent, so a choice of quality does not untick the choice of pause.
  m_pQualityGroup->addButton(&m_Better, 0);
  m_pQualityGroup->addButton(&m_Normal, 1);
  m_pPauseGroup->addButton(&m_NoPause, 0);
  m_pPauseGroup->addButton(&m_WithPause, 1);
  // idClicked reports clicks but not setChecked(), so code that ticks a radio itself has to keep
  // the member in step.
  QObject::connect(m_pQualityGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nQuality = id; });
  QObject::connect(m_pPauseGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nPause = id; });
}

bool DlgWartemusik::OnInitDialog() {
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Softwareupdate / Wartemusik", gLayout.m_rcTitle,
              false);
  PlaceStatic(m_Title, "Neue Wartemusik in Tk-Anlage speichern:", gLayout.m_rcSubtitle.adjusted(0, 0, 80, 0),
              true);
  PlaceStatic(m_Path, WavePath(), gLayout.m_rcLine[0], false);
  PlaceStatic(m_Quality, QString::fromUtf8("Qualität"), gLayout.m_rcLine[2], true);
  PlaceStatic(m_PauseLabel, QString::fromUtf8("Pause einfügen"), gLayout.m_rcLine[6], true);
  SetUpRadio(m_Better, QString::fromUtf8("Bessere Qualität (4 Sekunden)"), 0, gLayout.m_rcLine[3]);
  SetUpRadio(m_Normal, QString::fromUtf8("Normale Qualität (8 Sekunden)"), 0, gLayout.m_rcLine[4]);
  SetUpRadio(m_NoPause, "Nein", 0, gLayout.m_rcLine[7]);
  SetUpRadio(m_WithPause, "Ja", 0, gLayout.m_rcLine[8]);
  (m_nQuality == 0 ? m_Better : m_Normal).setChecked(true);
  (m_nPause == 0 ? m_NoPause : m_WithPause).setChecked(true);
  return true;
}

// The initial choices, better quality without a pause, give 1 | 2 = 3; normal quality with a pause
// gives 0.
int DlgWartemusik::GetSlotCode() const {
  // Bit 0: better quality; bit 1: no pause.
  return (m_nQuality == 0 ? 1 : 0) | (m_nPause == 0 ? 2 : 0);
}

void DlgWartemusik::OnShowWindow(bool show) {
  if (gpBtnOk != nullptr) {
    gpBtnOk->Show(show);
    if (show) {
      gpBtnOk->Enable();
    } else {
      gpBtnOk->Disable();
    }
  }
  if (show && gpInfoFenster != nullptr) gpInfoFenster->SetText(kMohHelp);
}

bool DlgWartemusik::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      ShowWindow(false);
      shell::PostToWindow(parentWidget(), UM_REQUEST, kMohRequest, GetSlotCode());
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      // Tells the software page, which closes this dialog and shows its
      // items again: a hidden dialog must not keep taking the bar's messages.
      ShowWindow(false);
      // The software page sees a wParam of 228, which is not kFirmwareHeading, so OnOptionResult
      // returns false and the page closes this dialog.
      shell::PostToWindow(parentWidget(), UM_OPTION_RESULT, kTemplateId, static_cast<LPARAM>(msg.message));
      return true;
    default:
      break;
  }
  if (shell::IsMouseMessage(msg.message) && isVisible())
    return OfferToRadios({&m_Better, &m_Normal, &m_NoPause, &m_WithPause}, msg);
  return false;
}

void DlgWartemusik::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, 11);
}

// ---- DlgSoftware ---------------------------------------------------------------

DlgSoftware::DlgSoftware(QWidget* parent)
    : CPageDialog(parent, kTemplateId), m_Heading(this, 1006), m_SubHeading(this, 1150) {
  for (int i = 0; i < 3; ++i) m_Value[static_cast<size_t>(i)] = new shell::KStatic(this, kFirstValue + i);
  hide();
}

// The open sub-dialog is a child widget, so it is deleted here while the page's members still
// exist; the base class would remove it only after they are gone. One already given up by
// DeleteSubDialog is no longer in m_pSub.
DlgSoftware::~DlgSoftware() {
  delete m_pSub.data();
}

// Runs again at each OnShowWindow(true); m_bInit keeps the links from being created twice.
bool DlgSoftware::OnInitDialog() {
  if (m_bInit) return true;
  m_bInit = true;
  m_rcClient = GetClientRect();
  for (int i = 0; i < 3; ++i) {
    // The link reaches two pixels beyond its value above and below: for a line at y = 100 the link
    // runs from 98 to 117 and the value from 100 to 115. Link i gets the id kFirstLink + i, which
    // PreTranslateMessage turns back into i.
    const QRect& line = gLayout.m_rcLine[static_cast<size_t>(i)];
    m_Link[static_cast<size_t>(i)].Create(QString::fromUtf8(kLinkTexts[i]),
                                          shell::Ltrb(line.x(), line.y() - 2, 212, line.y() + 17), this,
                                          kFirstLink + static_cast<unsigned>(i), 21039 + i);
    m_Value[static_cast<size_t>(i)]->MoveWindow(
        shell::Ltrb(222, line.y(), shell::RightOf(line) + 10, line.y() + 15));
  }
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Softwareupdate", gLayout.m_rcTitle, false);
  PlaceStatic(m_SubHeading, "Softwareupdate", gLayout.m_rcSubtitle, true);
  return true;
}

// An empty path stays empty, so no lone dots appear. A path shorter than 30 characters is kept
// whole but still gets the dots: "a.wav" becomes "...a.wav".
QString DlgSoftware::ShortPath(const QString& path) {
  if (path.isEmpty()) return QString();
  return QStringLiteral("...") + path.right(kKeptChars);
}

// m_bItemsHidden also switches off the panel in paintEvent and the mouse handling of the links.
// The values are read afresh at each showing, so a changed file or version appears without further
// calls.
void DlgSoftware::ShowItems(bool show) {
  m_bItemsHidden = !show;
  m_Heading.setVisible(show);
  m_SubHeading.setVisible(show);
  for (int i = 0; i < 3; ++i) {
    m_Link[static_cast<size_t>(i)].setVisible(show);
    m_Value[static_cast<size_t>(i)]->setVisible(show);
  }
  if (show) {
    if (::gpMenu != nullptr) ::gpMenu->Select(-2);
    m_Value[0]->SetWindowText(gpSettings != nullptr ? DocText(gpSettings->m_Version.m_strVersion)
                                                    : QString());
    m_Value[1]->SetWindowText(gpSystemInfo != nullptr ? DocText(gpSystemInfo->GetVersionText()) : QString());
    m_Value[2]->SetWindowText(ShortPath(WavePath()));
  }
  update();
}

void DlgSoftware::OnShowWindow(bool show) {
  if (show) {
    OnInitDialog();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageHelp);
    ShowItems(true);
  }
}

// m_pSub is cleared before hide(), so a message handled during the hiding no longer finds the old
// dialog.
void DlgSoftware::DeleteSubDialog() {
  QWidget* sub = m_pSub.data();
  m_pSub = nullptr;
  if (sub == nullptr) return;
  sub->hide();
  sub->deleteLater();
}

// Must not be given the dialog already held: that one would be scheduled for deletion and then
// held again.
void DlgSoftware::Adopt(QWidget* dialog) {
  DeleteSubDialog();
  m_pSub = dialog;
}

void DlgSoftware::OpenFirmwarePanel() {
  auto* panel = new shell::DlgOption(this, kFirmwareHeading, 20021, 20022, 20023);
  panel->m_bOkEnabled = true;
  Adopt(panel);
  panel->Create(this);
  // The lookup goes by object name and its result is used directly, so both option buttons must
  // exist under their ids at this point.
  panel->findChild<shell::KCheckButton*>(QString::number(shell::DlgOption::kOption1Id))->SetHelpId(20024);
  panel->findChild<shell::KCheckButton*>(QString::number(shell::DlgOption::kOption2Id))->SetHelpId(20025);
  ShowItems(false);
  panel->MoveWindow(rect());
  panel->ShowWindow(true);
}

void DlgSoftware::OpenMeldung(int type) {
  ShowItems(false);
  auto* meldung = new shell::DlgMeldung(this, type);
  Adopt(meldung);
  meldung->MoveWindow(rect());
  meldung->Create();
}

// Cancelling the file dialog changes nothing. The items are not hidden here: the sub-dialog simply
// covers the whole page.
void DlgSoftware::ChooseWave() {
  CFileDialogEx dlg(true, "*.wav", WavePath(), shell::OFN_HIDEREADONLY, "Wave (*.wav)|*.wav||", this);
  if (dlg.DoModal() != shell::IDOK) return;
  // Stored before DlgWartemusik is set up, because that dialog reads its path line from the same
  // setting.
  if (gpSettings != nullptr) gpSettings->m_Files.m_strWave[0] = shell::ToPath(dlg.GetPathName());
  auto* moh = new DlgWartemusik(this);
  Adopt(moh);
  moh->MoveWindow(rect());
  moh->Create();
  moh->ShowWindow(true);
  m_Value[2]->SetWindowText(ShortPath(WavePath()));
}

void DlgSoftware::ChooseFirmware() {
  CFileDialogEx dlg(true, "*.dat", QString(), shell::OFN_HIDEREADONLY, "Update (*.dat)|*.dat||", this);
  if (dlg.DoModal() != shell::IDOK) {
    update();
    return;
  }
  if (gpSettings != nullptr) gpSettings->m_Files.m_strUpdateFile = shell::ToPath(dlg.GetPathName());
  shell::PostToWindow(parentWidget(), UM_REQUEST, UM_REQUEST, CMD_FIRMWARE_UPDATE);
}

// False tells the caller to close the sub-dialog and show the items. After lParam 0 the answer
// must be true: OpenMeldung has already replaced the panel, and closing now would remove the new
// message. After lParam 1 the panel is finished whether or not a file was chosen.
bool DlgSoftware::OnOptionResult(WPARAM wParam, LPARAM lParam) {
  if (wParam != kFirmwareHeading) return false;
  if (lParam == 0) {
    OpenMeldung(kMeldungFirmware);
    return true;
  }
  if (lParam == 1) ChooseFirmware();
  return false;
}

bool DlgSoftware::IsFromSubDialog(const Msg& msg) const {
  return m_pSub != nullptr && Inside(m_pSub.data(), msg.hwnd);
}

bool DlgSoftware::PreTranslateMessage(const Msg& msg) {
  const unsigned m = msg.message;
  // Tested before the sub-dialog is offered anything, so a request reaches the parent even while
  // one is open. The music-on-hold dialog needs no ShowItems here, since ChooseWave left the items
  // visible.
  if (m == UM_REQUEST) {
    if (msg.wParam == DlgWartemusik::kMohRequest) DeleteSubDialog();
    shell::PostToWindow(parentWidget(), m, msg.wParam, msg.lParam);
    return true;
  }
  if (m_pSub != nullptr && !IsFromSubDialog(msg)) {
    auto* target = dynamic_cast<shell::MessageTarget*>(m_pSub.data());
    const bool taken = target != nullptr && target->PreTranslateMessage(msg);
    // Bar and timer messages end here even when the sub-dialog did not take them; otherwise
    // "Abbrechen" would also close the page underneath.
    if (IsBarMessage(m) || m == shell::WM_TIMER) return true;
    if (taken) return true;
  }
  if (m == BTN_ZURUECK || m == BTN_ABBRECHEN) {
    ShowWindow(false);
    shell::PostToWindow(parentWidget(), UM_PAGE_DONE, 0, 0);
    return true;
  }
  if (shell::IsOptionResult(msg)) {
    if (!OnOptionResult(msg.wParam, msg.lParam)) {
      DeleteSubDialog();
      ShowItems(true);
    }
    return true;
  }
  if (m == UM_MELDUNG_ANSWER) {
    DeleteSubDialog();
    ShowItems(true);
    return true;
  }
  // A link reports its id with wParam 1: 1064 is the firmware, 1065 the program and 1066 the music
  // on hold.
  if (msg.wParam == 1 && m >= kFirstLink && m < kFirstLink + 3) {
    switch (m - kFirstLink) {
      case 0:
        if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kFirmwareHint);
        ShowItems(false);
        PostMessage(kMsgFirmwarefenster, 0, 0);
        break;
      case 1:
        OpenMeldung(kMeldungProgram);
        break;
      default:
        ChooseWave();
        break;
    }
    return true;
  }
  // Returns false although the links were updated, so the message is not claimed for this page
  // alone.
  if (m == UM_RELAYOUT) {
    for (auto& link : m_Link) link.UpdateRects();
    return false;
  }
  if (m == kMsgFirmwarefenster) {
    OpenFirmwarePanel();
    return true;
  }
  // Links are skipped while hidden, as their areas would still react to the mouse. If no link
  // takes a message inside the page, the help text goes back to its default.
  if (!m_bItemsHidden && (shell::IsMouseMessage(m) || m == shell::WM_MOUSELEAVE) && isVisible()) {
    for (auto& link : m_Link)
      if (link.PreTranslateMessage(msg)) return true;
    if (gpInfoFenster != nullptr && GetWindowRect().contains(msg.pt)) gpInfoFenster->RestoreDefault();
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgSoftware::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  if (!m_bItemsHidden) gDesign.DrawSeparatedPanel(p, m_RowFlags, 4, gDesign.m_nPanelTop);
}

}  // namespace pages
