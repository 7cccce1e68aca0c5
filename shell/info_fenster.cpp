/*
 * Splits a resource string into heading and body and lays both out anew in each paint. The paint
 * measures where they end and hands that to the extra drawings, whose helpers return their own
 * bottom so that the next one can move down. The page's id and the shown id are kept apart, so a
 * hover text can replace the page text without losing it. Starting the hold timer cancels the show
 * timer, and the show timer does not start while a hover or hold runs.
 */
#include "shell/info_fenster.h"

#include <platform/system_info.h>
#include <resources/resources.h>

#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "shell/hover_help.h"
#include "shell/k_look.h"
#include "shell/ui_call.h"

shell::InfoFenster* gpInfoFenster = nullptr;

namespace shell {
namespace {

constexpr int kPanelWidth = 190;
constexpr int kPanelHeight = 508;
constexpr int kBodyGap = 14;
constexpr int kAllBodyId = 20011;  // every line of this text is body

// The string's lines ("\n" separates them).
QStringList Lines(int id) {
  QString s = res::String(static_cast<unsigned>(id));
  s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  // Splitting an empty string would give one empty line; callers test the list for emptiness, so
  // it must have none.
  if (s.isEmpty()) return {};
  return s.split(QLatin1Char('\n'));
}

// "&&" shows as "&".
QString Shown(QString s) {
  return s.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

InfoFenster::InfoFenster(QWidget* parent) : CWnd(parent, kControlId) {
  gpInfoFenster = this;
  m_Background = res::Picture(144);
  m_bPlainIcons = gpSystemInfo != nullptr && gpSystemInfo->IsWin9xOrMe();
  setAttribute(Qt::WA_OpaquePaintEvent);
}

InfoFenster::~InfoFenster() {
  KillShowTimer();
  KillHoldTimer();
  // A newer panel may have taken the pointer over, so it is cleared only if it still names this
  // one.
  if (gpInfoFenster == this) gpInfoFenster = nullptr;
}

void InfoFenster::SetText(int id) {
  RunOnUi(this, [this, id] {
    // 20001 and then 20002 leave 20001 as the previous id, and -1 goes back to it. Only one step
    // is kept: a second -1 stays at 20001.
    if (id != -1) {
      m_nPrevId = m_nTextId;
      m_nTextId = id;
    } else {
      m_nTextId = m_nPrevId;
    }
    ShowText(0, 0);
  });
}

int InfoFenster::ShowText(int id, int append_id) {
  if (id == -2) {
    if (!gbHoverHelpShown) RestoreDefault();
    return -2;
  }
  // The panel can be blank with this very id still recorded; without the force the check below
  // would return 1 and leave it blank.
  if (!m_bTextVisible) m_bForce = true;
  StartHoldTimer();
  // Below 1 is the page text, whatever id is shown now.
  if (id >= 1 && id == m_nShownId && !m_bForce) return 1;
  m_bTextVisible = true;
  m_strHeading.clear();
  m_strBody.clear();
  if (id < 1) {
    if (m_nTextId >= 1) {
      // Heading and body are already cleared, so the inner call must not stop at the check for an
      // unchanged id, or the panel would stay empty.
      m_bForce = true;
      ShowText(m_nTextId, 0);
    } else {
      m_nShownId = 0;  // nothing shown, no extra drawings either
    }
    update();
    m_bForce = false;
    return 0;
  }
  const QStringList lines = Lines(id);
  for (int i = 0; i < lines.size(); ++i) {
    if (i == 0 && id != kAllBodyId) {
      m_strHeading = lines[i];
    } else {
      m_strBody += lines[i] + QLatin1Char('\n');
    }
  }
  if (append_id >= 1) {
    // The appended string has no heading of its own: its first line joins the body too.
    for (const QString& line : Lines(append_id)) m_strBody += line + QLatin1Char('\n');
  }
  m_strLoaded = lines.join(QLatin1Char('\n'));
  m_nShownId = id;
  update();
  m_bForce = false;
  return 0;
}

void InfoFenster::RestoreDefault() {
  if (m_nShownId == m_nTextId && m_bTextVisible) return;
  // During a hold the request is dropped, not queued: the panel goes blank only on a later call.
  if (gbHoverTimerActive || m_nShowTimer != 0) return;
  gbHoverHelpShown = false;
  m_bTextVisible = false;
  update();
  StartShowTimer();
}

void InfoFenster::ShowPending() {
  m_bTextVisible = true;
  if (gbHoverHelpShown) {
    update();
    return;  // checked again in 500 ms
  }
  if (m_nTextId != m_nShownId) {
    m_bForce = true;
    ShowText(m_nTextId, 0);
  } else {
    update();
  }
  // Nothing is pending once the page text is back.
  KillShowTimer();
}

void InfoFenster::ShowIfChanged(int id) {
  if (gbHoverTimerActive || id == m_nShownId) return;
  ShowText(id, 0);
}

void InfoFenster::Refresh() {
  // With 0 recorded, the next ShowText of the same id reloads the string instead of returning 1.
  m_nShownId = 0;
  update();
}

void InfoFenster::StartHoldTimer() {
  KillShowTimer();
  KillHoldTimer();
  // Set after KillHoldTimer, which clears the flag when an earlier hold was running.
  gbHoverTimerActive = true;
  m_nHoldTimer = SetTimer(TIMER_INFO_RESTORE, 500);
}

void InfoFenster::KillHoldTimer() {
  // The flag is shared with the controls, so it is left alone when this panel has no hold running.
  if (m_nHoldTimer == 0) return;
  KillTimer(TIMER_INFO_RESTORE);
  m_nHoldTimer = 0;
  gbHoverTimerActive = false;
}

void InfoFenster::StartShowTimer() {
  if (gbHoverTimerActive || m_nShowTimer != 0) return;
  m_nShowTimer = SetTimer(TIMER_INFO_SHOW, 500);
}

void InfoFenster::KillShowTimer() {
  if (m_nShowTimer == 0) return;
  KillTimer(TIMER_INFO_SHOW);
  m_nShowTimer = 0;
}

void InfoFenster::OnTimer(unsigned id) {
  if (id == TIMER_INFO_SHOW) {
    ShowPending();
  } else if (id == TIMER_INFO_RESTORE) {
    KillHoldTimer();
  } else {
    CWnd::OnTimer(id);
  }
}

LRESULT InfoFenster::WindowProc(const Msg& msg) {
  LRESULT result = 0;
  if (HandleUiCall(msg, &result)) return result;
  return CWnd::WindowProc(msg);
}

void InfoFenster::paintEvent(QPaintEvent*) {
  m_rcClient = GetClientRect();
  QPainter p(this);
  p.fillRect(m_rcClient, Qt::white);
  if (!m_Background.isNull()) p.drawImage(m_rcClient, m_Background);
  if (!m_bTextVisible) return;
  // With the margin of 9 this leaves 172 x 490 from (9, 9).
  const QRect area =
      QRect(0, 0, kPanelWidth, kPanelHeight).adjusted(m_nMargin, m_nMargin, -m_nMargin, -m_nMargin);
  p.setPen(Qt::black);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  QRect used;
  p.setFont(look::Font(look::kFontBold));
  p.drawText(area, flags, Shown(m_strHeading), &used);
  // The body follows 14 pixels lower, also without a heading (the note of
  // 20011 sits there), or below a heading that wrapped.
  const int body_top = std::max(area.top() + kBodyGap, m_strHeading.isEmpty() ? 0 : used.bottom() + 1);
  p.setFont(look::Font(look::kFontNormal));
  QRect body;
  p.drawText(QRect(area.left(), body_top, area.width(), kPanelHeight - body_top), flags, Shown(m_strBody),
             &body);
  // Stored before DrawExtras, which compares a note's place with it to find the note that titles
  // the body.
  m_nBodyTop = body_top;
  m_nBodyBottom = m_strBody.trimmed().isEmpty() ? used.bottom() + 1 : body.bottom() + 1;
  DrawExtras(p, m_nBodyBottom);
}

int InfoFenster::DrawTextAt(QPainter& p, int id, int y) const {
  p.setFont(look::Font(look::kFontNormal));
  p.setPen(Qt::black);
  const QString text = Shown(Lines(id).join(QLatin1Char('\n')));
  QRect used;
  p.drawText(QRect(m_nMargin, y, kPanelWidth - 2 * m_nMargin, kPanelHeight - y),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &used);
  return used.bottom() + 1;
}

int InfoFenster::DrawTitledText(QPainter& p, int id, int y) const {
  QStringList lines = Lines(id);
  if (lines.isEmpty()) return y;
  const QString first = lines.takeFirst();
  const int w = kPanelWidth - 2 * m_nMargin;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  p.setPen(Qt::black);
  p.setFont(look::Font(look::kFontBold));
  QRect used;
  p.drawText(QRect(m_nMargin, y, w, kPanelHeight - y), flags, Shown(first), &used);
  p.setFont(look::Font(look::kFontNormal));
  // At y = 180 the body starts at 194, or lower when a wrapped heading reaches past that.
  const int y2 = std::max(y + kBodyGap, used.bottom() + 1);
  const QString body = Shown(lines.join(QLatin1Char('\n')));
  if (body.trimmed().isEmpty()) return used.bottom() + 1;
  p.drawText(QRect(m_nMargin, y2, w, kPanelHeight - y2), flags, body, &used);
  return used.bottom() + 1;
}

int InfoFenster::DrawFirstLine(QPainter& p, int id, int y) const {
  const QStringList lines = Lines(id);
  if (lines.isEmpty()) return y;
  p.setPen(Qt::black);
  p.setFont(look::Font(look::kFontBold));
  QRect used;
  p.drawText(QRect(m_nMargin, y, kPanelWidth - 2 * m_nMargin, kPanelHeight - y),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Shown(lines.first()), &used);
  return used.bottom() + 1;
}

}  // namespace shell
