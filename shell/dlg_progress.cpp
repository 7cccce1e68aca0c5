/*
 * Turns mode numbers and positions into the page's texts and bar, and leaves the page again when
 * the work is over. Most setters go through RunOnUi and Step through CallOnUi, so the widgets are
 * touched on the UI thread alone. Text changes and showing the page set m_bRedraw; the next SetPos
 * consumes it with an immediate repaint. End is the single way out: SetPos calls it, and it hides
 * the page and posts the return page to the parent.
 */
#include "shell/dlg_progress.h"

#include <resources/resources.h>

#include <QPainter>

#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

shell::DlgProgress* gpProgress = nullptr;

namespace shell {
namespace {

struct ModeTexts {
  int mode;
  unsigned heading;
  unsigned text;  // 0: the line stays empty
};

// A mode that is not listed leaves all three lines and the auto-hide flag as they were.
constexpr ModeTexts kModes[] = {
    {3, 10024, 10023},  {4, 21074, 0},      {5, 10020, 10022},  {6, 21073, 0},
    {8, 10025, 10026},  {10, 21049, 21050}, {11, 20036, 20037}, {12, 20036, 20037},
    {13, 20042, 20043}, {14, 21052, 21051}, {15, 21075, 21076}, {18, 20042, 21085},
};

constexpr int kPanelRows = 5;
constexpr int kTextWidth = 350;

}  // namespace

DlgProgress::DlgProgress(QWidget* parent)
    : CDialog(parent, PAGE_PROGRESS),
      m_Heading(this, kHeadingId),
      m_Title(this, kTitleId),
      m_Text(this, kTextId),
      m_Bar(this) {
  m_Bar.setObjectName(QString::number(kBarId));
  hide();
  // Called during construction, so this class's version runs even if a derived class overrides it.
  // The lines and the bar are already built by then, because members are initialised before the
  // body.
  OnInitDialog();
}

bool DlgProgress::OnInitDialog() {
  m_Bar.setRange(0, 100);
  m_Bar.setValue(0);
  m_Bar.setTextVisible(false);
  QPalette pal = m_Bar.palette();
  pal.setColor(QPalette::Window, look::Background());
  pal.setColor(QPalette::Highlight, look::Palette(look::kAccent));
  m_Bar.setPalette(pal);
  m_Title.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_Title.MoveWindow(gLayout.m_rcSubtitle);
  // A copy is narrowed, so the shared layout keeps its full line width for other pages.
  QRect text = gLayout.m_rcLine[0];
  text.setWidth(kTextWidth);
  m_Text.MoveWindow(text);
  m_Bar.setGeometry(gLayout.m_rcLine[1]);
  return true;
}

void DlgProgress::SetTexts(unsigned heading_id, unsigned title_id, unsigned text_id) {
  m_bRedraw = true;
  m_nHeadingId = heading_id;
  m_nTitleId = title_id;
  m_nTextId = text_id;
  m_Heading.SetWindowText(heading_id != 0 ? res::String(heading_id) : QString());
  m_Title.SetWindowText(title_id != 0 ? res::String(title_id) : QString());
  m_Text.SetWindowText(text_id != 0 ? res::String(text_id) : QString());
}

void DlgProgress::SetMode(int mode) {
  RunOnUi(this, [this, mode] {
    m_bRedraw = true;
    for (const ModeTexts& m : kModes) {
      if (m.mode != mode) continue;
      SetTexts(m.heading, kTitleString, m.text);
      // No mode switches auto-hide back on: after 11 or 12 it stays off until SetAutoHide(true) is
      // called.
      if (mode == 11 || mode == 12) m_bAutoHide = false;
      return;
    }
  });
}

void DlgProgress::SetAutoHide(bool on) {
  RunOnUi(this, [this, on] { m_bAutoHide = on; });
}

int DlgProgress::GetPos() const {
  return m_Bar.value();
}

void DlgProgress::SetPos(int pos) {
  RunOnUi(this, [this, pos] {
    // A negative position leaves the bar where it is; -1 still reaches the end test below.
    if (pos >= 0) m_Bar.setValue(std::min(pos, 100));
    if (m_bRedraw) {
      m_bRedraw = false;
      // repaint() draws at once, while update() would wait for the event loop and could leave the
      // old texts visible during long work.
      repaint();
    }
    if ((pos == 100 && m_bAutoHide) || pos == -1) End();
  });
}

void DlgProgress::End() {
  ShowWindow(false);
  PostToWindow(parentWidget(), UM_REQUEST, static_cast<WPARAM>(m_nReturnPage), 0);
  // Reset only after the post has read it, so that a return page set for one run does not carry
  // over into the next.
  m_nReturnPage = PAGE_UEBERSICHT;
}

int DlgProgress::Step(int n) {
  // A worker runs the whole step on the UI thread, so reading the position and setting the new one
  // stay together there.
  if (!OnUiThread(this)) return static_cast<int>(CallOnUi(this, [this, n] { return Step(n); }));
  const int p = m_Bar.value();
  // With n = 10, 85 becomes 95, 95 becomes 96 because 105 is too far, and 99 stays 99. A positive
  // step therefore cannot end the page; that takes SetPos.
  const int next = p + n < 100 ? p + n : p + 1;
  if (next >= 100) return p;
  SetPos(next);
  update();
  return next;
}

void DlgProgress::SetReturnPage(int page_id) {
  RunOnUi(this, [this, page_id] { m_nReturnPage = page_id; });
}

bool DlgProgress::PreTranslateMessage(const Msg& msg) {
  // Only what is addressed to the page itself (not to one of its lines).
  if (msg.hwnd != nullptr && msg.hwnd != this) return CDialog::PreTranslateMessage(msg);
  switch (msg.message) {
    case PAGE_PROGRESS: {
      if (!IsVisibleFlag()) {
        ShowWindow(true);
        // Set before the SetPos below, which then paints the freshly shown page at once.
        m_bRedraw = true;
      }
      const auto pos = static_cast<int>(msg.wParam);
      if (pos != -1) {
        if (msg.lParam != 0) SetMode(static_cast<int>(msg.lParam));
        SetPos(pos);
      } else {
        // Done: the page ends even with auto-hide off.
        SetPos(-1);
      }
      return true;
    }
    case BTN_OK:
    case BTN_OK_WEITER:
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
    case BTN_BEENDEN:
      return true;
    default:
      return CDialog::PreTranslateMessage(msg);
  }
}

LRESULT DlgProgress::WindowProc(const Msg& msg) {
  LRESULT result = 0;
  if (HandleUiCall(msg, &result)) return result;
  return CDialog::WindowProc(msg);
}

void DlgProgress::OnShowWindow(bool show) {
  if (show) {
    m_rcWindow = GetWindowRect();
    m_rcClient = GetClientRect();
    m_bRedraw = true;
    update();
  }
}

void DlgProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), look::Background());
  gDesign.DrawPagePanel(p, kPanelRows);
}

}  // namespace shell
