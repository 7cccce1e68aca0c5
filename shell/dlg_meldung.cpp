/*
 * Shows one message at a time in a framed panel. SetMessage looks the type up in a table and
 * stores its texts, geometry and return page; the controls receive the texts only in OnShowWindow,
 * so a type has to be set before the panel is shown. Showing also adapts the shared button bar to
 * the type. A button press hides the panel, reports the stored return page to the parent and
 * resets that page for the next message.
 */
#include "shell/dlg_meldung.h"

#include <resources/resources.h>

#include <QPainter>

#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace shell {
namespace {

constexpr int kUnchanged = -1;

struct MessageType {
  int type;
  unsigned heading;
  unsigned title;
  unsigned text;
  int return_page;  // kUnchanged keeps the previous one
  int answer;
  int panel_height;  // kUnchanged keeps the previous one
  int info_text;     // page text of the info panel, 0: none
};

// Some values carry over from the message before: type 10 keeps a height of 165 after type 8 but
// 239 after type 9. A type without a row changes no text, height or return page.
constexpr MessageType kTypes[] = {
    {1, 21057, 21058, 21059, 1040, 1040, 224, 0},
    {2, 21046, 21047, 21048, 21046, 1040, kUnchanged, 0},
    {3, 10027, 10028, 10029, kUnchanged, 8, 224, 0},
    {4, 21020, 21021, 21022, 21020, 1040, kUnchanged, 20197},
    {5, 21020, 20198, 21022, 21020, 1040, kUnchanged, 20196},
    {6, 20029, 20028, 20027, kUnchanged, 1040, 224, 0},
    {7, 20230, 20231, 20026, kUnchanged, 1040, 224, 0},
    {8, 20020, 20038, 20040, 1030, 1040, 165, 0},
    {9, 20020, 20039, 20041, kUnchanged, 1040, 239, 0},
    {10, 20020, 20039, 20058, 1030, 1040, kUnchanged, 0},
};

constexpr int kLineInset = 25;
constexpr int kTextBottomGap = 27;
constexpr int kTextTop = 66;

}  // namespace

// The panel takes its design rectangle before SetMessage runs, so a first type that leaves the
// height unchanged has one to keep.
DlgMeldung::DlgMeldung(QWidget* parent, int type)
    : CPageDialog(parent, PAGE_MELDUNG),
      m_Heading(this, kHeadingId),
      m_Title(this, kTitleId),
      m_Text(this, kTextId),
      m_rcPanel(gDesign.m_rcPanelTop7),
      m_nType(type) {
  hide();
  m_Title.SetBold(true);
  m_Text.SetOwnDrawing(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 0));
  SetMessage(type);
}

// The resource texts spell a line break as a backslash and an n; only the body text has these
// turned into real breaks.
void DlgMeldung::SetTexts(unsigned heading_id, unsigned title_id, unsigned text_id) {
  m_strHeading = res::String(heading_id);
  m_strTitle = res::String(title_id);
  m_strText = res::String(text_id);
  m_strText.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

void DlgMeldung::SetMessage(int type) {
  m_nType = type;
  m_nAnswer = 1040;
  for (const MessageType& t : kTypes) {
    if (t.type != type) continue;
    SetTexts(t.heading, t.title, t.text);
    if (t.return_page != kUnchanged) m_nReturnPage = t.return_page;
    m_nAnswer = t.answer;
    if (t.panel_height != kUnchanged) m_rcPanel.setHeight(t.panel_height);
    if (t.info_text != 0 && gpInfoFenster != nullptr) gpInfoFenster->SetText(t.info_text);
    break;
  }
  // The text's rectangle ends 27 pixels above the panel's bottom; a longer
  // text is drawn on past it (no clipping), so the control reaches down to
  // the page's bottom.
  const QRect line = gLayout.m_rcLine[0];
  // The maximum keeps the rectangle from turning upside down: a panel bottom at 80 would give 53,
  // above the top at 66, so the height becomes zero instead.
  m_rcText =
      Ltrb(line.left(), kTextTop, RightOf(line), std::max(kTextTop, BottomOf(m_rcPanel) - kTextBottomGap));
  m_Text.MoveWindow(Ltrb(m_rcText.left(), kTextTop, RightOf(m_rcText), gDesign.m_szPage.height()));
  update();
}

void DlgMeldung::OnShowWindow(bool show) {
  if (show) {
    m_Heading.SetWindowText(m_strHeading);
    m_Title.SetWindowText(m_strTitle);
    m_Text.SetWindowText(m_strText);
    m_rcClient = GetClientRect();
  }
  if (gpBtnOk == nullptr) return;
  // Types 6 and 7 go without "OK", and the button is hidden for them even if an earlier page left
  // it visible.
  const bool offers_ok = m_nType != 6 && m_nType != 7;
  gpBtnOk->Show(show && offers_ok);
  if (show && offers_ok) gpBtnOk->Enable();
  if (m_nType == 3) gpBtnZurueck->Show(show);
  if (show && (m_nType == 8 || m_nType == 9)) gpBtnAbbrechen->Show(false);
}

bool DlgMeldung::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
    case BTN_OK_WEITER:
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_MELDUNG_ANSWER, static_cast<WPARAM>(m_nReturnPage),
                   static_cast<LPARAM>(msg.message));
      // Reset only after the post has read it. A following type that keeps the return page then
      // leads to 1030, not to the page of the message just answered.
      m_nReturnPage = 1030;
      return true;
    default:
      return CPageDialog::PreTranslateMessage(msg);
  }
}

void DlgMeldung::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), look::Background());
  gDesign.DrawFramedRect(p, m_rcPanel, 4);
  const int x1 = m_rcPanel.left() + 1;
  const int x2 = RightOf(m_rcPanel) - 1;
  HorizontalLine(p, x1, x2, m_rcPanel.top() + kLineInset, gDesign.m_penWhite);
  HorizontalLine(p, x1, x2, BottomOf(m_rcPanel) - kLineInset, gDesign.m_penWhite);
}

}  // namespace shell
