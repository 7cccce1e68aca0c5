/*
 * Turns mouse input into states, clicks and painting for the flat, icon and white buttons.
 * PreTranslateMessage tests the screen position against a freshly read window rectangle, changes
 * the state through SetState and posts a click to the parent; paintEvent then picks pens and
 * bitmaps by that state. KFlatIconButton keeps all of this and adds its coloured halves through
 * DrawHook, while KWhiteButton has a smaller state machine of its own. Create has to run first,
 * because it attaches the window and sets the rectangles.
 */
#include "shell/k_flat_button.h"

#include <QFontMetrics>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>

#include "shell/k_look.h"
#include "shell/ui_call.h"

namespace shell {
namespace {

// Bitmap sets by icon variant (entries 0 to 6), and the masks.
constexpr unsigned kNormalSet[7] = {137, 138, 135, 142, 152, 153, 151};
constexpr unsigned kAlternativeSet[7] = {140, 139, 141, 143, 147, 145, 146};
constexpr unsigned kIconMask = 136;
constexpr unsigned kRightIconDisabled = 149;
constexpr unsigned kRightIconMask = 150;
constexpr int kIndicatorHeight = 8;

}  // namespace

KFlatButton::KFlatButton() : KTimerWnd(nullptr, 0) {
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
  SetIconVariant(false);
}

KFlatButton::~KFlatButton() = default;

bool KFlatButton::Create(const QString& text, const QRect& rect, QWidget* parent, unsigned message_id,
                         int help_id) {
  if (parent == nullptr) return false;
  AttachAsControl(parent, rect, message_id, help_id);
  hide();
  m_bVisible = false;
  m_strText = text;
  m_rcClient = GetClientRect();
  SetIconVariant(m_bIconVariant);
  // Set before UpdateRect, which returns -1 and leaves the rectangle alone while this flag is
  // clear.
  m_bCreated = true;
  UpdateRect();
  return true;
}

void KFlatButton::SetState(int state, bool force) {
  // Mouse handling calls without force, so hovering cannot wake a disabled button; Enable, Disable
  // and ShowState force the change.
  if (m_nState == kDisabled && !force) return;
  if (state == m_nState) return;
  if (m_nState == kHover) gbHoverHelpShown = false;
  m_nState = state;
  if (m_bCreated) repaint();
  switch (state) {
    case kNormal:
      ShowHelp();
      // The id put aside by hiding returns only on the way to normal. A button hidden while
      // disabled comes back disabled with id 0, and regains its help when it is enabled.
      if (m_nHelpIdSaved != 0) {
        m_nHelpId = m_nHelpIdSaved;
        m_nHelpIdSaved = 0;
      }
      break;
    case kHover:
      gbHoverHelpShown = m_nHelpId > 0;
      break;
    case kHidden:
      // A hidden button shows no help until it is shown again.
      if (m_nHelpId != 0) m_nHelpIdSaved = m_nHelpId;
      // If a button is hidden again while still disabled, the id is already 0 here, and the test
      // above keeps the saved one from being overwritten.
      m_nHelpId = 0;
      break;
    default:
      break;
  }
}

void KFlatButton::Enable() {
  RunOnUi(this, [this] { SetState(kNormal, true); });
}

void KFlatButton::Disable() {
  RunOnUi(this, [this] { SetState(kDisabled, true); });
}

void KFlatButton::ShowState(bool show) {
  ShowWindow(show);
  m_bVisible = show;
  if (!show) {
    // A second hide must not record hidden as the state to return to, or the next show would leave
    // the button blank.
    if (m_nState != kHidden) m_nStateBeforeHide = m_nState == kHover ? kNormal : m_nState;
    SetState(kHidden, true);
  } else if (m_nState == kHidden) {
    // Shown again: a hidden state would draw nothing.
    SetState(m_nStateBeforeHide, true);
  }
}

void KFlatButton::SetVisible(bool flag) {
  RunOnUi(this, [this, flag] {
    // Tested inside the carried-over call, so that m_bVisible is read and written on the UI thread
    // even when a worker asks.
    if (m_bVisible == flag) return;
    ShowWindow(flag);
    m_bVisible = flag;
  });
}

void KFlatButton::Show(bool flag) {
  if (IsVisibleFlag() == flag) return;
  ShowState(flag);
}

void KFlatButton::SetText(const QString& text) {
  m_strText = text;
  if (m_bCreated) update();
}

void KFlatButton::SetIconVariant(bool alternative) {
  m_bIconVariant = alternative;
  const unsigned* set = alternative ? kAlternativeSet : kNormalSet;
  for (int i = 0; i < 7; ++i) m_Bitmaps[i] = set[i];
}

int KFlatButton::UpdateRect() {
  if (!m_bCreated) return -1;
  m_rcWindow = GetWindowRect();
  return 0;
}

QString KFlatButton::DisplayText(const QString& text, const QFontMetrics& fm, int width) {
  // The comparison is strict: at width 100 a text of 96 pixels is drawn whole and one of 97 is
  // cut, so "Monthly summary" becomes "...summary".
  if (fm.horizontalAdvance(text) < width - 3) return text;
  return QStringLiteral("...") + text.right(7);
}

int KFlatButton::TextRoom() const {
  if (m_nAlign & TA_RIGHT) return width();
  // These figures work together with the 3 pixels DisplayText holds back. At width 100 with two
  // right icons the room is 79, so a whole text is at most 75 wide; starting at 4 it ends at 79,
  // just where the left icon begins.
  switch (m_nKind) {
    case kIconLeft:
      return width() - 11;  // the text starts at 14 and keeps off the frame
    case kIconRight:
      return width() - 10;  // the arrow sits at the right edge less 10
    case kDoubleIconRight:
      return width() - 21;
    default:
      return width();
  }
}

bool KFlatButton::PreTranslateMessage(const Msg& msg) {
  // Only mouse input carries a position to test.
  if (!IsMouseMessage(msg.message)) return false;
  // Read again for each mouse message, because moveEvent reports a move within the parent but not
  // a move of the parent's own window.
  UpdateRect();
  const bool inside = m_rcWindow.contains(msg.pt);
  if (inside && m_bVisible) {
    m_bTracking = true;
    if (msg.message == WM_MOUSEMOVE) {
      if (m_nState == kNormal) SetState(kHover, false);
      if (m_nHelpId != 0) HoverStart();
      return true;
    }
    // The click is posted on the press, not the release. A press on a disabled button, or on one
    // without a message id, is not consumed and goes on to normal handling.
    if (msg.message == WM_LBUTTONDOWN && m_nMessageId != 0 && m_nState != kDisabled) {
      PostToWindow(parentWidget(), m_nMessageId, 1, 0);
      return true;
    }
    return false;
  }
  // Hidden has to be excluded here because SetState guards only the disabled state; without the
  // test, a mouse move elsewhere would turn a hidden button normal.
  if (!inside && m_nState != kHidden) SetState(kNormal, false);
  return false;
}

LRESULT KFlatButton::WindowProc(const Msg& msg) {
  LRESULT result = 0;
  // A message that HandleUiCall takes ends here with its result, before the button's own handling.
  if (HandleUiCall(msg, &result)) return result;
  if (msg.message == WM_MOUSELEAVE) {
    OnMouseLeave();
    return 0;
  }
  return KTimerWnd::WindowProc(msg);
}

void KFlatButton::OnMouseLeave() {
  // Reached from both WM_MOUSELEAVE and leaveEvent; the first call leaves hover, so the second
  // stops here and the parent gets a single -1.
  if (m_nState != kHover) return;
  UpdateRect();
  // A leave reported while the cursor is still over the button is ignored, which keeps the hover
  // from flickering.
  if (m_rcWindow.contains(CursorPos())) return;
  m_bTracking = false;
  SetState(kNormal, false);
  PostToWindow(parentWidget(), m_nMessageId, static_cast<WPARAM>(-1), 0);
}

void KFlatButton::leaveEvent(QEvent* e) {
  OnMouseLeave();
  KTimerWnd::leaveEvent(e);
}

void KFlatButton::moveEvent(QMoveEvent* e) {
  UpdateRect();
  KTimerWnd::moveEvent(e);
}

void KFlatButton::DrawHook(QPainter&) {}

void KFlatButton::paintEvent(QPaintEvent*) {
  if (m_nState == kHidden) return;
  QPainter p(this);
  QColor pen;
  QColor text;
  switch (m_nState) {
    case kDisabled:
      pen = text = look::Palette(look::kLightGrey);
      break;
    case kHover:
      pen = text = look::Palette(look::kAccent);
      break;
    default:
      pen = look::Palette(look::kGrey);
      text = Qt::black;
      break;
  }
  m_rcClient = GetClientRect();
  // A button without a border still gets a frame while hovered or disabled.
  if (m_bBorder || m_nState != kNormal) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt draws a one-pixel outline one pixel beyond the rectangle's size, so a 100 by 20 client is
    // framed with 99 by 19 to keep the right and bottom edges inside.
    p.drawRect(m_rcClient.adjusted(0, 0, -1, -1));
  }
  const QFont font = look::Font(look::kFontBold);
  p.setFont(font);
  p.setPen(text);

  int x = 4;
  const QSize icon = look::IconSize();
  if (m_nKind == kIconLeft) {
    // Entries 2, 3 and 0 serve normal, disabled and hover. The alternative set is drawn plain,
    // without its mask, since m_bIconVariant is also passed as the last argument.
    const unsigned bmp = m_nState == kNormal     ? m_Bitmaps[2]
                         : m_nState == kDisabled ? m_Bitmaps[3]
                                                 : m_Bitmaps[0];
    look::DrawMasked(p, bmp, kIconMask, QPoint(5, 4), icon, m_bIconVariant);
    x = 14;
  } else if (m_nKind == kIconRight || m_nKind == kDoubleIconRight) {
    const unsigned bmp = m_nState == kNormal     ? m_Bitmaps[6]
                         : m_nState == kDisabled ? kRightIconDisabled
                                                 : m_Bitmaps[4];
    // At width 100 the icon starts at 90, and the second one of a double at 79.
    const QPoint at(width() - 10, 4);
    look::DrawMasked(p, bmp, kRightIconMask, at, icon, m_bIconVariant);
    if (m_nKind == kDoubleIconRight)
      look::DrawMasked(p, bmp, kRightIconMask, at - QPoint(11, 0), icon, m_bIconVariant);
  }

  const QFontMetrics fm(font);
  const QString shown = DisplayText(m_strText, fm, TextRoom());
  if (m_nAlign & TA_RIGHT) {
    const int right = width() - 2;
    p.drawText(QRect(0, m_nTextTop, right, height() - m_nTextTop), Qt::AlignRight | Qt::AlignTop, shown);
  } else {
    p.drawText(QRect(x, m_nTextTop, width() - x, height() - m_nTextTop), Qt::AlignLeft | Qt::AlignTop, shown);
  }
  // Runs last, so whatever a derived class draws covers the frame and text.
  DrawHook(p);
}

KFlatIconButton::KFlatIconButton() {
  m_nAlign = TA_RIGHT;
}

void KFlatIconButton::SetIndicators(bool first, bool second) {
  m_bIndicator1 = first;
  m_bIndicator2 = second;
  update();
}

bool KFlatIconButton::Create(const QString& text, const QRect& rect, QWidget* parent, unsigned message_id,
                             int help_id) {
  if (!KFlatButton::Create(text, rect, parent, message_id, help_id)) return false;
  UpdateRect();
  const int h = kIndicatorHeight;
  QRect client = GetClientRect();
  QRect strip;
  // The layout is worked out once, here, so SetIconsOnTop has to be called before Create to have
  // an effect.
  if (m_bIconsOnTop) {
    strip = QRect(0, 0, client.width(), h);
    client.setTop(client.top() + h + 1);
    m_nTextTop = h + 2;
  } else {
    client.setBottom(client.bottom() - (h + 2));
    // With a client 30 high starting at 0, the bottom moves from 29 to 19 and the strip fills rows
    // 21 to 28, leaving the last row free.
    strip = QRect(0, client.bottom() + 2, client.width(), h);
    m_nTextTop = 1;
  }
  m_rcClient = client;
  // Integer division: an odd width leaves its last column outside both halves.
  const int half = client.width() / 2;
  m_rcIndicator1 = QRect(0, strip.top(), half, strip.height());
  m_rcIndicator2 = QRect(half, strip.top(), half, strip.height());
  return true;
}

void KFlatIconButton::DrawHook(QPainter& p) {
  if (m_bIndicator1) p.fillRect(m_rcIndicator1, look::Palette(0));
  if (m_bIndicator2) p.fillRect(m_rcIndicator2, look::Palette(1));
}

KWhiteButton::KWhiteButton() : KTimerWnd(nullptr, 0) {
  // Starts normal, so unlike KFlatButton it reacts to the mouse without being enabled first.
  m_nState = 0;
}

bool KWhiteButton::Create(const QString& text, const QRect& rect, QWidget* parent, unsigned message_id,
                          int help_id) {
  if (parent == nullptr) return false;
  AttachAsControl(parent, rect, message_id, help_id);
  m_strText = text;
  m_rcClient = GetClientRect();
  ShowWindow(true);
  UpdateRects();
  return true;
}

// There is no guard for the disabled state here; the mouse handlers test for 1 themselves before
// calling.
void KWhiteButton::SetState(int state) {
  if (state == m_nState) return;
  m_nState = state;
  repaint();
}

void KWhiteButton::SetText(const QString& text) {
  m_strText = text;
  update();
}

void KWhiteButton::UpdateRects() {
  m_rcClient = GetClientRect();
  m_rcWindow = GetWindowRect();
}

bool KWhiteButton::HitTest(const QPoint& screen_pt) {
  UpdateRects();
  return m_rcWindow.contains(screen_pt);
}

bool KWhiteButton::PreTranslateMessage(const Msg& msg) {
  if (!IsMouseMessage(msg.message)) return false;
  if (HitTest(msg.pt)) {
    m_bTracking = true;
    switch (msg.message) {
      case WM_LBUTTONDOWN:
        // A press on a disabled button posts nothing but is still consumed.
        if (m_nState != 1) PostToWindow(parentWidget(), m_nMessageId, 1, 0);
        return true;
      case WM_MOUSEMOVE:
        // HoverStart runs only on the change from normal to hover, not on every move as in
        // KFlatButton.
        if (m_nState == 0) {
          SetState(2);
          HoverStart();
        }
        return true;
      case WM_LBUTTONUP:
        if (m_nState == 0) {
          SetState(2);
          if (parentWidget() != nullptr) parentWidget()->update();
        }
        return true;
      default:
        return false;
    }
  }
  if (m_nState != 1) SetState(0);
  return false;
}

void KWhiteButton::leaveEvent(QEvent* e) {
  m_bTracking = false;
  if (m_nState == 2) SetState(0);
  KTimerWnd::leaveEvent(e);
}

void KWhiteButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setFont(look::Font(look::kFontNormal));
  unsigned bmp = 135;
  m_TextColor = Qt::black;
  // The three bitmaps are those KFlatButton's normal set uses for normal, disabled and hover.
  if (m_nState == 1) {
    bmp = 142;
    m_TextColor = look::Palette(look::kGrey);
  } else if (m_nState == 2) {
    bmp = 137;
    m_TextColor = look::Palette(look::kAccent);
  }
  look::DrawMasked(p, bmp, kIconMask, QPoint(5, 5), look::IconSize());
  p.setPen(m_TextColor);
  p.drawText(QRect(15, 2, width() - 15, height() - 2), Qt::AlignLeft | Qt::AlignTop, m_strText);
}

}  // namespace shell
