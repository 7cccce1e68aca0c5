/*
 * Builds the single dialogs that the wizard shows and moves their data to and from the document.
 * AssistentStep supplies heading, title and panel painting; the steps derived from it set texts
 * and panel size and arrange the shared bar buttons in OnShowWindow. The MSN and fax steps load
 * from the MSN table, write it back on BTN_OK or BTN_OK_WEITER and post the page to go to. The
 * wizard hides the old step before it shows the new one, so the new step has the last word on the
 * buttons.
 */
#include "pages/assistent_steps.h"

#include <configdata/config_settings.h>
#include <configdata/msn_table.h>
#include <resources/resources.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "pages/assistent.h"
#include "pages/document_access.h"
#include "pages/page_base.h"
#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/menu.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr unsigned kStepFormat = 21053;
constexpr unsigned kMsnStepName = 21054;
constexpr unsigned kFaxHeading = 21004;
constexpr int kTextMsn = 20012;
constexpr int kTextFax = 20147;
constexpr int kRowStep = 25;

QString StepHeading(int step, const QString& name) {
  return FormatString(kStepFormat, {QString::number(step), QString::number(Assistent::kSchritte), name});
}

// The bar's buttons are globals that may be null; a missing one is passed over.
void ShowButton(shell::KFlatButton* b, bool show) {
  if (b != nullptr) b->Show(show);
}
void EnableButton(shell::KFlatButton* b) {
  if (b != nullptr) b->Enable();
}

// The panel's left and right inner edges for the long texts.
constexpr int kTextLeft = 30;
constexpr int kTextRight = 402;
constexpr int kPanelLeft = 22;
constexpr int kPanelTop = 11;
constexpr int kPanelRight = 407;

// Rows of the lower panel from row `first` (0 the first below the title).
QRect TextRows(int first, int rows) {
  // `first` indexes gLayout.m_rcLine directly, so that row must exist. The height is the row pitch
  // times the rows, less 6 as a gap: three rows give 3 * 25 - 6 = 69.
  const QRect& top = gLayout.m_rcLine[static_cast<std::size_t>(first)];
  return shell::Ltrb(kTextLeft, top.top(), kTextRight, top.top() + rows * kRowStep - 6);
}

}  // namespace

// ---- LinesStatic -----------------------------------------------------------

void LinesStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QString text = GetWindowText();
  // The texts write an ampersand doubled, as in 'OK && Weiter'; drawText gets no mnemonic flag
  // here and would draw both.
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  const QFont base = shell::look::Font(IsBold() ? shell::look::kFontBold : shell::look::kFontNormal);
  p.setPen(Qt::black);
  int y = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Narrowed where that makes it fit; a line far too long wraps instead.
    const QFont font = shell::NarrowedToFit(base, line, width(), 85);
    p.setFont(font);
    const QRect bounds(0, y, width(), height() - y);
    QRect used;
    p.drawText(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line, &used);
    // An empty line yields no height of its own, so the font's height keeps it as a blank row. A
    // wrapped line moves y down by all the rows it took.
    y += std::max(used.height(), QFontMetrics(font).height());
  }
}

// ---- AssistentStep ---------------------------------------------------------

AssistentStep::AssistentStep(QWidget* parent, int template_id, const QString& heading, const QString& title)
    : CPageDialog(parent, template_id), m_Heading(this, kHeadingId), m_Title(this, kTitleId) {
  hide();
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 2, 3));
  m_Heading.SetWindowText(heading);
  m_Title.SetBold(true);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 3));
  m_Title.SetWindowText(title);
  if (parent != nullptr) MoveWindow(parent->rect());
}

void AssistentStep::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  // An empty m_Lines selects the plain page panel, sized by m_nPanelRows. Any entry selects the
  // framed panel, and then m_nPanelBottom must be set too, since its default is 0.
  if (m_Lines.empty()) {
    gDesign.DrawPagePanel(p, m_nPanelRows);
    return;
  }
  gDesign.DrawFramedRect(p, shell::Ltrb(kPanelLeft, kPanelTop, kPanelRight, m_nPanelBottom), 4);
  p.setPen(Qt::white);
  for (int y : m_Lines) p.drawLine(kPanelLeft + 1, y, kPanelRight - 2, y);
}

void AssistentStep::PostToWizard(unsigned message, shell::WPARAM wParam, shell::LPARAM lParam) {
  shell::PostToWindow(parentWidget(), message, wParam, lParam);
}

// ---- AssistentEinstieg -----------------------------------------------------

AssistentEinstieg::AssistentEinstieg(QWidget* parent)
    : AssistentStep(parent, kTemplateId, StepHeading(1, QStringLiteral("Einstieg")),
                    QStringLiteral("Willkomen beim Konfigurations-Assistent!")),
      m_Text1(this, kFirstTextId),
      m_Text2(this, kSecondTextId) {
  m_Text1.SetWindowText(QStringLiteral(
      "Um Ihnen die notwendigen Einstellungen so einfach wie möglich zu\nmachen, werden Sie nun "
      "Schritt für Schritt durch das Konfigurations- programm geführt."));
  m_Text1.MoveWindow(TextRows(0, 3));
  m_Text2.SetWindowText(QStringLiteral("Mit 'OK && Weiter' gelangen Sie zum nächsten Einstellungspunkt."));
  m_Text2.MoveWindow(TextRows(3, 1));
  // Seven rows from 11 down end at 186; the lines fall at 11 + 25 = 36 and 11 + 125 = 136.
  m_nPanelBottom = kPanelTop + 7 * kRowStep;
  m_Lines = {kPanelTop + kRowStep, kPanelTop + 5 * kRowStep};
}

void AssistentEinstieg::OnShowWindow(bool show) {
  if (!show) {
    ShowButton(gpBtnOkWeiter, false);
    return;
  }
  // The call for the whole bar comes first, so that the single calls after it decide what is shown
  // in the end.
  if (gpSteuerung != nullptr) gpSteuerung->ShowButtons(true, false, false, false, false, false, false);
  EnableButton(gpBtnAssistentBeenden);
  EnableButton(gpBtnOkWeiter);
  ShowButton(gpBtnZurueck, false);
  ShowButton(gpBtnAssistentBeenden, true);
  ShowButton(gpBtnOkWeiter, true);
}

// ---- AssistentMsn ----------------------------------------------------------

AssistentMsn::AssistentMsn(QWidget* parent)
    : AssistentStep(parent, kTemplateId, StepHeading(2, res::String(kMsnStepName)),
                    QStringLiteral("ISDN Rufnummern vom Carrex-ISDN-Anschluss")) {
  for (int k = 0; k < 10; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const QRect& row = gLayout.m_rcLine[i];
    // The array's controls are created without a parent, so each gets its parent and id here.
    m_Label[i].setParent(this);
    m_Label[i].SetDlgCtrlID(kFirstLabelId + k);
    m_Label[i].SetWindowText(QStringLiteral("MSN %1").arg(k + 1));
    m_Label[i].MoveWindow(shell::Ltrb(row.left(), row.top() + 2, row.left() + 70, row.bottom() + 1));
    m_Edit[i].setParent(this);
    m_Edit[i].SetDlgCtrlID(kFirstEditId + k);
    m_Edit[i].MoveWindow(shell::Ltrb(row.left() + 80, row.top() - 1, row.left() + 240, row.bottom() + 2));
    m_Edit[i].InitBorder(0);
    m_Edit[i].setMaxLength(kMsnChars);
    // An MSN is a number: a letter typed in would reach the device as one.
    AcceptDigitsOnly(&m_Edit[i]);
  }
  m_nPanelRows = 12;
}

void AssistentMsn::OnShowWindow(bool show) {
  if (!show) {
    m_bShown = false;
    // State 2 makes the next showing load from the table again, unless the wizard is pending by
    // then. Text typed but not stored is lost with that load.
    m_nLoadState = 2;
    return;
  }
  // Decided before the bar changes: a button shown may paint the step.
  const bool pending = gpSettings != nullptr && gpSettings->m_bWizardPending != 0;
  // Loads at once if the step was shown before or the first MSN is set, unless the wizard is
  // pending. A first showing with the first MSN empty asks for the detection; at the second, state
  // 2 loads even an empty table.
  const bool load = (m_nLoadState != 0 || !MsnText(0).empty()) && !pending;
  m_bShown = true;
  ShowButton(gpBtnOkWeiter, true);
  ShowButton(gpBtnZurueck, true);
  ShowButton(gpBtnAssistentBeenden, true);
  if (load) {
    Load();
    return;
  }
  // First showing without MSNs, or a configuration just made: the
  // telephone system asks the exchange for them.
  m_nLoadState = 0;
  PostToWizard(UM_MSN_DETECT_STEP, 0, 0);
  // Cleared once the request is posted, so that a later showing loads instead of repeating the
  // detection.
  if (gpSettings != nullptr) gpSettings->m_bWizardPending = 0;
}

void AssistentMsn::Load() {
  // Set before the edits change, because paintEvent loads whenever the state is not 1.
  m_nLoadState = 1;
  if (gpMenu != nullptr) gpMenu->Lock(-2);
  ReadMsnTable([this](const CMsnTable& table) {
    for (int k = 0; k < 10; ++k) Edit(k).setText(DocText(table.GetMsnName(k)));
  });
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kTextMsn);
}

void AssistentMsn::Store() {
  if (gpSettings == nullptr) return;
  EditMsnTable([this](CMsnTable& table) {
    // All ten slots are written, so an emptied edit replaces the MSN stored there with an empty
    // text.
    for (int k = 0; k < 10; ++k) table.SetMsn(ToDocText(Edit(k).text().left(kMsnChars)), k);
  });
  gpSettings->SetModified(1);
}

bool AssistentMsn::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
    case BTN_OK_WEITER:
      Store();
      // Names the terminal step of port 0 outright. The wizard also advances on the message
      // handled here, whatever is returned, and the posted page then leads to that same step, not
      // to the one after it.
      PostToWizard(PAGE_ANSCHLUSS1, 0, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      return true;
    case UM_MSN_DETECT_STEP:
      m_nLoadState = 2;
      update();
      return true;
    default:
      return CPageDialog::PreTranslateMessage(msg);
  }
}

// m_bShown keeps a paint that comes before the show handler from loading: that would set state 1,
// and OnShowWindow would no longer recognise a first showing.
void AssistentMsn::paintEvent(QPaintEvent* e) {
  // The detection's numbers reach the edits here, at the next paint.
  if (m_nLoadState != 1 && m_bShown) Load();
  AssistentStep::paintEvent(e);
}

// ---- AssistentFax ----------------------------------------------------------

AssistentFax::AssistentFax(QWidget* parent, int port)
    : AssistentStep(
          parent, kTemplateId,
          FormatString(kFaxHeading, {static_cast<long>(2 * port + 4), static_cast<long>(Assistent::kSchritte),
                                     static_cast<long>(port + 1)}),
          QStringLiteral("Fax Rufnummer auswählen")),
      m_nPort(port),
      m_Question(this, kQuestionId) {
  m_Question.SetWindowText(
      QStringLiteral("Welche Rufnummer(n) sollen für den Fax Empfang verwendet werden?"));
  m_Question.MoveWindow(TextRows(0, 1).adjusted(2, 2, 0, 2));
  PlaceMsnBoxes(this, m_Box, kFirstBoxId, 1);
}

void AssistentFax::OnShowWindow(bool show) {
  // Hiding needs no work here: each showing loads afresh, so ticks that were not stored are
  // dropped.
  if (!show) return;
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kTextFax);
  Load();
  ShowButton(gpBtnZurueck, true);
}

void AssistentFax::Load() {
  const int shown = LoadMsnBoxes(m_Box, m_RowMark, m_nPort);
  // The three extra rows leave room for title and question. Four boxes give 7 rows, a bottom at 11
  // + 175 = 186 and lines at 36, 86, 111, 136 and 161; none is drawn at 61, so the question gets a
  // space two rows high.
  m_nPanelRows = shown + 3;
  m_nPanelBottom = kPanelTop + m_nPanelRows * kRowStep;
  m_Lines = {kPanelTop + kRowStep};
  for (int r = 3; r < m_nPanelRows; ++r) m_Lines.push_back(kPanelTop + r * kRowStep);
  update();
}

void AssistentFax::Store() {
  if (gpSettings == nullptr) return;
  // A hidden row counts as neither shown nor ticked, so StoreFaxAssignment leaves its MSN as it
  // is.
  std::array<bool, 10> shown{};
  std::array<bool, 10> ticked{};
  for (int k = 0; k < 10; ++k) {
    shown[static_cast<std::size_t>(k)] = IsRowShown(k);
    ticked[static_cast<std::size_t>(k)] = IsRowShown(k) && Box(k).isChecked();
  }
  bool any = false;
  EditMsnTable([&](CMsnTable& table) { any = StoreFaxAssignment(table, m_nPort, shown, ticked); });
  // The port now rings on the MSNs chosen for it, not on every MSN.
  if (any) gpSettings->m_CtrlGeneral.SetRingOnAllMsn(m_nPort, false);
  gpSettings->SetModified(1);
}

bool AssistentFax::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
    case BTN_OK_WEITER:
      Store();
      // Port 0 goes on to the terminal step of port 1 at index 4. Port 1 asks for index 6, which
      // is empty, and the wizard runs on to the closing step.
      PostToWizard(m_nPort == 0 ? PAGE_ANSCHLUSS2 : PAGE_ANSCHLUSS3, 0, 0);
      return false;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      // With the wizard's own step back: back past the terminal step too.
      PostToWizard(BTN_ZURUECK, msg.message, 0);
      return false;
    default:
      return CPageDialog::PreTranslateMessage(msg);
  }
}

bool StoreFaxAssignment(CMsnTable& table, int port, const std::array<bool, 10>& shown,
                        const std::array<bool, 10>& ticked) {
  bool any = false;
  for (bool t : ticked) any = any || t;
  // Returns before a slot is touched, so clearing all boxes cannot take the last MSN from the
  // port.
  if (!any) return false;
  // Unticked MSNs stop ringing the port; an outgoing-only MSN stays.
  for (int s = 0; s < CMsnTable::kSlots; ++s) {
    // A value from 1 to 10 is the one-based number of a ringing MSN, 0 a free slot; values outside
    // 1 to 10 are left alone. A 3 belongs to box 2 and is cleared when that box is shown but not
    // ticked.
    const int8_t v = table.GetAssign(port, s);
    if (v <= 0 || v > 10) continue;
    const auto k = static_cast<std::size_t>(v - 1);
    if (shown[k] && !ticked[k]) table.SetAssign(port, s, 0);
  }
  // The search comes after the clearing, so slots just freed from 2 up can be used again. With all
  // boxes shown, 3, 5, 0 in slots 2 to 4 and only MSNs 5 and 7 ticked, the 3 is cleared, 5 keeps
  // slot 3 and 7 takes slot 2.
  int slot = AssistentFax::kFirstSlot;
  for (int k = 0; k < 10; ++k) {
    if (!ticked[static_cast<std::size_t>(k)] || table.IsRinging(port, k)) continue;
    while (slot < CMsnTable::kSlots && table.GetAssign(port, slot) != 0) ++slot;
    // The port's ten slots are full: the rest is dropped.
    if (slot >= CMsnTable::kSlots) break;
    table.AssignNumber(port, slot++, table.GetMsn(k));
  }
  return true;
}

// ---- AssistentFertig -------------------------------------------------------

AssistentFertig::AssistentFertig(QWidget* parent)
    : AssistentStep(parent, kTemplateId, StepHeading(7, QStringLiteral("Fertig")),
                    QStringLiteral("Assistent beendet")),
      m_Text(this, kTextId) {
  m_Text.SetWindowText(QStringLiteral(
      "Der Assistent wurde erfolgreich beendet. Bei Bedarf können Sie weitere\ndetaillierteEinstellungen "
      "über die Menüpunkte vornehmen. Um zur\nÜbersichtsseite zu gelangen klicken Sie jetzt auf 'OK'."));
  m_Text.MoveWindow(TextRows(0, 3));
  m_nPanelBottom = kPanelTop + 5 * kRowStep;
  m_Lines = {kPanelTop + kRowStep};
}

void AssistentFertig::OnShowWindow(bool show) {
  if (!show) {
    // Also reached from the wizard's Finish, which hides the step first. The button is left
    // disabled as well as hidden, so the next showing has to enable it again.
    if (gpBtnOk != nullptr) gpBtnOk->Disable();
    ShowButton(gpBtnOk, false);
    return;
  }
  EnableButton(gpBtnOk);
  ShowButton(gpBtnOk, true);
  // Of the four buttons handled here only OK remains, and at the last step the wizard answers it
  // with Finish.
  ShowButton(gpBtnAssistentBeenden, false);
  ShowButton(gpBtnOkWeiter, false);
  ShowButton(gpBtnZurueck, false);
  if (gpInfoFenster != nullptr) {
    gpInfoFenster->SetText(0);
    gpInfoFenster->Refresh();
  }
}

// ---- AssistentEndgeraet ----------------------------------------------------

AssistentEndgeraet::AssistentEndgeraet(QWidget* parent, int port, int step, int total)
    : DlgEndgeraetU(parent, port, true) {
  SetWizardStep(step, total);
  // The wizard's question is longer than the title's row: two lines.
  m_Title.MoveWindow(shell::Ltrb(32, 39, kTextRight, 71));
}

// Enter and Escape are caught before DlgEndgeraetU sees them, and returning true ends their
// handling. OnOK and OnCancel only post, so the step's own work follows when the wizard hands it
// the bar message.
bool AssistentEndgeraet::PreTranslateMessage(const shell::Msg& msg) {
  if (msg.message == shell::WM_KEYDOWN &&
      (msg.wParam == shell::VK_RETURN || msg.wParam == shell::VK_ESCAPE)) {
    if (msg.wParam == shell::VK_RETURN) {
      OnOK();
    } else {
      OnCancel();
    }
    return true;
  }
  return DlgEndgeraetU::PreTranslateMessage(msg);
}

// The step would store and hide on its own key and leave the wizard without
// a step; the wizard moves on (Enter) or back (Escape) as with the bar.
void AssistentEndgeraet::OnOK() {
  // The wizard accepts only the two wParam values used here and in OnCancel; it gives the step
  // that bar message first and then moves.
  shell::PostToWindow(parentWidget(), UM_ASSISTENT_TASTE, BTN_OK_WEITER, 0);
}

void AssistentEndgeraet::OnCancel() {
  shell::PostToWindow(parentWidget(), UM_ASSISTENT_TASTE, BTN_ZURUECK, 0);
}

}  // namespace pages
