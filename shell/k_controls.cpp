/*
 * Turns mouse moves over buttons, check boxes, combo boxes and edits into hover or help requests,
 * and gives these controls and the list their look. The stored screen rectangle is refreshed
 * before the mouse is tested against it, because the hit tests read only the stored one. Moves off
 * a check box or an edit with a help id post -2, while the button goes through HoverStart and
 * HoverEnd. The list puts row and column numbers over a tree widget.
 */
#include "shell/k_controls.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "shell/k_look.h"

namespace shell {
namespace {

// A help id when inside, -2 when the mouse moved off the control.
bool PostHelpOnMove(QWidget* self, int help_id, const QRect& window_rect, const Msg& msg) {
  const bool inside = window_rect.contains(msg.pt);
  PostHelpRequest(self->parentWidget(), inside ? help_id : kHelpNone);
  return inside;
}

}  // namespace

KButton::KButton(QWidget* parent, int id) : KTimerButton(parent, id) {
  setFont(look::Font(look::kFontNormal));
  m_bFirstPaint = false;
}

bool KButton::HitTest(const QPoint& screen_pt) {
  return m_rcWindow.contains(screen_pt);
}

bool KButton::PreTranslateMessage(const Msg& msg) {
  // With input off, messages are reported as handled before a hover can start.
  if (!m_bInputEnabled) return true;
  if (!IsMouseMessage(msg.message)) return false;
  UpdateRect();
  if (HitTest(msg.pt)) {
    m_bTracking = true;
    if (msg.message == WM_MOUSEMOVE) {
      HoverStart();
      return true;
    }
    return false;
  }
  if (m_nState != 0) {
    m_bTracking = false;
    HoverEnd();
  }
  return false;
}

void KButton::leaveEvent(QEvent* e) {
  UpdateRect();
  // A leave event can arrive with the mouse still over the rectangle; the hover ends only when it
  // is outside.
  if (!HitTest(CursorPos())) {
    m_bTracking = false;
    HoverEnd();
  }
  KTimerButton::leaveEvent(e);
}

KCheckButton::KCheckButton(QWidget* parent, int id) : CWndT<QCheckBox>(parent, id) {
  setFont(look::Font(look::kFontNormal));
}

void KCheckButton::SetRadio(bool radio) {
  m_bRadio = radio;
  // Qt then unchecks the other auto-exclusive buttons of the same parent when this one is checked.
  setAutoExclusive(radio);
  update();
}

void KCheckButton::SetColourIndex(int index) {
  m_nColour = index;
  update();
}

bool KCheckButton::PreTranslateMessage(const Msg& msg) {
  if (msg.message == WM_MOUSEMOVE && m_nHelpId != 0) {
    m_rcWindow = GetWindowRect();
    return PostHelpOnMove(this, m_nHelpId, m_rcWindow, msg);
  }
  m_bTracking = true;
  return false;
}

void KCheckButton::leaveEvent(QEvent* e) {
  m_rcWindow = GetWindowRect();
  if (!m_rcWindow.contains(CursorPos())) {
    m_bTracking = false;
    if (m_nHelpId != 0) PostHelpRequest(parentWidget(), kHelpNone);
  }
  CWndT<QCheckBox>::leaveEvent(e);
}

bool KCheckButton::hitButton(const QPoint& pos) const {
  // The whole rectangle takes clicks; a plain check box takes them only on its indicator and
  // label.
  return rect().contains(pos);
}

void KCheckButton::paintEvent(QPaintEvent* e) {
  m_bFirstPaint = false;
  if (m_nColour >= 0 && m_nColour < kNoColour) {
    // This painter must end before the base class opens its own: a widget takes one painter at a
    // time.
    QPainter bg(this);
    bg.fillRect(rect(), look::Palette(look::kPastelFirst + m_nColour));
  }
  if (!m_bRadio) {
    CWndT<QCheckBox>::paintEvent(e);
    return;
  }
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  p.drawControl(QStyle::CE_RadioButton, opt);
}

KComboBox::KComboBox(QWidget* parent, int id) : CWndT<QComboBox>(parent, id) {
  setFont(look::Font(look::kFontNormal));
}

bool KComboBox::HitTest(const QPoint& screen_pt) {
  return m_rcWindow.contains(screen_pt);
}

bool KComboBox::PreTranslateMessage(const Msg& msg) {
  if (msg.message != WM_MOUSEMOVE) return false;
  UpdateRect();
  // Unlike in the edit, a move outside posts no -2 here.
  if (!HitTest(msg.pt)) return false;
  PostHelpRequest(parentWidget(), m_nHelpId);
  return true;
}

KEdit::KEdit(QWidget* parent, int id) : CWndT<QLineEdit>(parent, id) {
  setFrame(false);
  setFont(look::Font(look::kFontNormal));
}

void KEdit::InitBorder(unsigned colour_key) {
  // Only the first call sets the key; later ones change nothing.
  if (m_bBorderInit) return;
  m_bBorderInit = true;
  m_rcBorder = rect();
  m_nBorderKey = colour_key;
  update();
}

void KEdit::DisableGrey() {
  m_Background = look::Palette(look::kGrey);
  setEnabled(false);
  update();
}

bool KEdit::PreTranslateMessage(const Msg& msg) {
  if (msg.message != WM_MOUSEMOVE || m_nHelpId == 0) return false;
  m_rcWindow = GetWindowRect();
  return PostHelpOnMove(this, m_nHelpId, m_rcWindow, msg);
}

void KEdit::paintEvent(QPaintEvent* e) {
  {
    QPainter p(this);
    p.fillRect(rect(), m_Background);
  }
  CWndT<QLineEdit>::paintEvent(e);
  QPainter p(this);
  QColor pen = Qt::black;
  // Keys 1 to 5 name the pastel colours 0 to 4: the strong pen of that colour.
  static constexpr int kStrong[5] = {0, 1, 2, 3, 5};
  // Key 4 takes palette entry 3 and key 5 entry 5; other keys keep black.
  if (m_nBorderKey >= 1 && m_nBorderKey <= 5) pen = look::Palette(kStrong[m_nBorderKey - 1]);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel past its rectangle's size: a 100 x 20 edit passes 99 x
  // 19, which keeps the right and bottom lines inside.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

KListCtrl::KListCtrl(QWidget* parent, int id) : CWndT<QTreeWidget>(parent, id) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setFont(look::Font(look::kFontNormal));
  // A tree widget starts with one column; from 0, the first InsertColumn makes column 0.
  setColumnCount(0);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, look::Palette(14));
  setPalette(pal);
}

int KListCtrl::InsertColumn(int column, const QString& heading, int width) {
  const int n = columnCount();
  if (column < 0 || column > n) column = n;
  setColumnCount(n + 1);
  QTreeWidgetItem* head = headerItem();
  // Runs from the right so that no heading is overwritten before it is copied: with A and B, a new
  // one at 1 first moves B to 2.
  for (int c = n; c > column; --c) head->setText(c, head->text(c - 1));
  head->setText(column, heading);
  setColumnWidth(column, width);
  return column;
}

int KListCtrl::GetColumnWidth(int column) const {
  return columnWidth(column);
}

int KListCtrl::InsertItem(int item, const QString& text) {
  auto* row = new QTreeWidgetItem();
  row->setText(0, text);
  // With 3 rows, both -1 and 9 append and return 3.
  if (item < 0 || item > topLevelItemCount()) item = topLevelItemCount();
  insertTopLevelItem(item, row);
  return item;
}

bool KListCtrl::SetItemText(int item, int subitem, const QString& text) {
  QTreeWidgetItem* row = topLevelItem(item);
  if (row == nullptr || subitem < 0 || subitem >= columnCount()) return false;
  row->setText(subitem, text);
  return true;
}

QString KListCtrl::GetItemText(int item, int subitem) const {
  const QTreeWidgetItem* row = topLevelItem(item);
  return row == nullptr ? QString() : row->text(subitem);
}

QRect KListCtrl::GetItemBounds(int item) const {
  QTreeWidgetItem* row = topLevelItem(item);
  if (row == nullptr) return {};
  QRect r = visualItemRect(row);
  r.setLeft(0);
  // Follows setLeft, which keeps the right edge and so changes the width. Columns of 80 and 120
  // give 200.
  r.setWidth(header()->length());
  return r;
}

}  // namespace shell
