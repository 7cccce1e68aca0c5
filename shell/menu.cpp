/*
 * Keeps the entries of the navigation menu and the menu itself in step through posted messages.
 * Mouse input reaches an entry directly or is offered to it by the menu; the entry changes its own
 * state first and then posts its page message to the menu. Menu::PreTranslateMessage answers by
 * resetting the other entries and setting or lifting the lock. It returns false for accepted
 * clicks and for leaves, so the windows above get them too, and swallows the enter messages.
 * Create has to run before any entry state can change.
 */
#include "shell/menu.h"

#include <configdata/config_settings.h>
#include <platform/system_info.h>
#include <resources/resources.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/k_look.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

shell::Menu* gpMenu = nullptr;

namespace shell {
namespace {

constexpr int kFirstItemId = 10000;
constexpr unsigned kBackgroundPicture = 236;
constexpr unsigned kHeading1 = 21000;  // "Interne Anschlüsse"
constexpr unsigned kHeading2 = 21001;  // "Leistungsmerkmale"

// Missing settings count as offline, which makes Select disable entry 0.
bool Online() {
  return gpSettings != nullptr && gpSettings->m_bOnline != 0;
}

}  // namespace

MenuItem::MenuItem() : CWnd(nullptr, 0) {}

bool MenuItem::Create(Menu* parent, const QRect& rect, int id) {
  if (parent == nullptr) return false;
  setParent(parent);
  MoveWindow(rect);
  SetDlgCtrlID(id);
  ShowWindow(true);
  // SetState ignores requests until this is set.
  m_bCreated = true;
  UpdateRect();
  m_rcClient = GetClientRect();
  m_strText = res::String(static_cast<unsigned>(id));
  // Entry 0 has id 10000 and so message 1029; entry 10 has id 10010 and message 1039.
  m_nMessage = static_cast<unsigned>(id - kIdToMessage);
  m_bPlain = gpSystemInfo != nullptr && gpSystemInfo->IsWin9xOrMe();
  const QSize arrow = look::IconSize();
  m_nArrowX = 5;
  // Adding 2 before halving puts the arrow one pixel below the middle of the entry.
  m_nArrowY = (gDesign.m_nMenuItemHeight - arrow.height() + 2) / 2;
  m_nTextX = m_nArrowX + arrow.width() + 3;
  m_nTextY = m_nArrowY - 3;
  return true;
}

int MenuItem::SetState(int state) {
  if (m_nState == kHidden) return -1;
  if (state == m_nState || !m_bCreated) return 0;
  m_nState = state;
  if (state == kHidden) ShowWindow(false);
  repaint();
  // The timer backs up the leave event: OnTimer checks the cursor position again and again until
  // it lies outside the entry. The handle test prevents a second timer when the entry is entered
  // again while the first still runs.
  if (state == kHover && m_nHoverTimer == 0) m_nHoverTimer = SetTimer(kHoverTimer, 100);
  return 1;
}

void MenuItem::PostToMenu(WPARAM wParam) {
  PostToWindow(parentWidget(), m_nMessage, wParam, 0);
}

bool MenuItem::PreTranslateMessage(const Msg& msg) {
  if (!IsMouseMessage(msg.message)) return false;
  UpdateRect();
  if (!m_rcWindow.contains(msg.pt)) return false;
  m_bTracking = true;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
      if (m_nState == kSelected || m_nState == kDisabled || m_nState == kHidden) return false;
      // The entry shows its selection at once. When the posted message arrives, Select skips the
      // entry with that message, so the state set here survives.
      SetState(kSelected);
      PostToMenu(1);
      return true;
    case WM_MOUSEMOVE:
      if (m_nState == kNormal) {
        SetState(kHover);
        PostToMenu(2);
      }
      return true;
    case WM_LBUTTONUP:
      if (m_nState == kNormal) SetState(kHover);
      if (parentWidget() != nullptr) parentWidget()->update();
      return true;
    default:
      return false;
  }
}

LRESULT MenuItem::WindowProc(const Msg& msg) {
  if (msg.message == WM_MOUSELEAVE) {
    OnMouseLeave();
    return 0;
  }
  return CWnd::WindowProc(msg);
}

void MenuItem::OnMouseLeave() {
  // WM_MOUSELEAVE and leaveEvent both lead here. Whichever comes first resets the state, so the
  // other one stops here and the menu gets a single -1. A selected entry is left alone.
  if (m_nState != kHover) return;
  UpdateRect();
  if (m_rcWindow.contains(CursorPos())) return;
  SetState(kNormal);
  m_bTracking = false;
  PostToMenu(static_cast<WPARAM>(-1));
}

void MenuItem::leaveEvent(QEvent* e) {
  OnMouseLeave();
  CWnd::leaveEvent(e);
}

void MenuItem::OnTimer(unsigned id) {
  if (id != kHoverTimer) {
    CWnd::OnTimer(id);
    return;
  }
  UpdateRect();
  if (m_rcWindow.contains(CursorPos())) return;
  KillTimer(kHoverTimer);
  m_nHoverTimer = 0;
  if (m_nState != kSelected) SetState(kNormal);
}

void MenuItem::paintEvent(QPaintEvent*) {
  if (m_nState == kHidden) return;
  QPainter p(this);
  // The state is also the index into the four-element bitmap tables below, so anything outside 0
  // to 3 is drawn as normal.
  const int s = m_nState >= kNormal && m_nState <= kDisabled ? m_nState : kNormal;
  switch (s) {
    case kHover:
      m_TextColor = look::Palette(look::kAccent);
      break;
    case kSelected:
      p.fillRect(rect(), look::Palette(look::kAccent));
      m_TextColor = Qt::white;
      break;
    case kDisabled:
      m_TextColor = look::Palette(look::kGrey);
      break;
    default:
      m_TextColor = Qt::black;
      break;
  }
  QString text = m_strText;
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  QFont font = look::Font(look::kFontBold);
  // An entry a little wider than the menu ("ISDN & Anrufzuordnung") is
  // narrowed to fit rather than cut at the menu's edge.
  const int room = width() - m_nTextX;
  const int needed = QFontMetrics(font).horizontalAdvance(text);
  // With room 150 and a text of 160 pixels the stretch is 93. A text of 200 would need 75 but
  // stops at 85, so it is still too wide.
  if (needed > room && room > 0) font.setStretch(std::max(85, room * 100 / needed));
  p.setFont(font);
  p.setPen(m_TextColor);
  p.drawText(QRect(m_nTextX, m_nTextY, room, height() - m_nTextY), Qt::AlignLeft | Qt::AlignTop, text);
  const unsigned arrow = m_bPlain ? kArrowBitmapsPlain[s] : kArrowBitmaps[s];
  look::DrawMasked(p, arrow, kArrowMask, QPoint(m_nArrowX, m_nArrowY), look::IconSize(), m_bPlain);
}

Menu::Menu(QWidget* parent) : CWnd(parent, kControlId) {
  gpMenu = this;
  m_Background = res::Picture(kBackgroundPicture);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

Menu::~Menu() {
  // A menu built later may have taken over the pointer; it must not be cleared by the end of the
  // older one.
  if (gpMenu == this) gpMenu = nullptr;
}

void Menu::Create() {
  for (int i = 0; i < kItems; ++i) {
    MenuItem& item = Item(i);
    item.Create(this, gDesign.m_rcMenuItem[static_cast<std::size_t>(i)], kFirstItemId + i);
    // Hiding comes after Create because SetState has no effect on an entry not yet created. No
    // later Select or Lock brings these two back.
    if (item.GetMessage() == PAGE_ANSCHLUSS3 || item.GetMessage() == PAGE_ANSCHLUSS4)
      item.SetState(MenuItem::kHidden);
  }
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
}

MenuItem* Menu::ItemForMessage(unsigned message) {
  for (MenuItem& item : m_Items)
    if (item.GetMessage() == message) return &item;
  return nullptr;
}

// Resets the entries other than the one whose message is `id`, which also enables those that Lock
// disabled; it marks none as selected. -1 matches no entry and resets them all, -2 spares selected
// ones. A locked menu refuses ids from 1 up with -1, while 0 and negative ids lift the lock.
int Menu::Select(int id) {
  if (!OnUiThread(this)) return static_cast<int>(CallOnUi(this, [this, id] { return Select(id); }));
  if (m_bLocked && id >= 1) return -1;
  m_bLocked = false;
  for (MenuItem& item : m_Items) {
    if (static_cast<int>(item.GetMessage()) == id) continue;
    if (id == -2 && item.IsSelected()) continue;
    item.SetNormal();
  }
  // The loop may just have enabled entry 0, so the offline rule is applied after it.
  if (!Online()) Item(0).Disable();
  return 0;
}

// Takes the hover state from entries other than `id`; the entry itself has already set its own.
int Menu::Highlight(int id) {
  if (m_bLocked) return -1;
  for (MenuItem& item : m_Items)
    if (item.GetState() == MenuItem::kHover && static_cast<int>(item.GetMessage()) != id) item.SetNormal();
  return 0;
}

// Disables the entries other than the one whose message is `id`; -2 also spares selected ones, and
// -1 matches none and disables them all. -1 is the one page-less value that gets through while the
// menu is already locked. The overview page leaves everything as it is and returns 1.
int Menu::Lock(int id) {
  if (!OnUiThread(this)) return static_cast<int>(CallOnUi(this, [this, id] { return Lock(id); }));
  if (id == static_cast<int>(PAGE_UEBERSICHT)) return 1;
  if (m_bLocked && id != -1) return -1;
  for (MenuItem& item : m_Items) {
    if (static_cast<int>(item.GetMessage()) == id) continue;
    if (id == -2 && item.IsSelected()) continue;
    item.Disable();
  }
  m_bLocked = true;
  return 0;
}

void Menu::SetLocked(bool locked) {
  RunOnUi(this, [this, locked] { m_bLocked = locked; });
}

// Sets the marking without posting a message, so no click is simulated. Select(-1) lifts a lock
// and clears the old marking first; a slot out of range leaves no entry selected.
void Menu::MarkSelected(int slot) {
  Select(-1);
  if (slot >= 0 && slot < kItems) Item(slot).SetState(MenuItem::kSelected);
}

void Menu::Relayout(const QRect&) {
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  for (MenuItem& item : m_Items) item.UpdateRect();
}

bool Menu::PreTranslateMessage(const Msg& msg) {
  if (msg.message >= PAGE_ASSISTENT && msg.message <= PAGE_BEENDEN) {
    // The narrowing cast turns the WPARAM made from -1 back into -1 for the test below.
    const auto w = static_cast<int>(msg.wParam);
    if (w == 2) {
      Highlight(static_cast<int>(msg.message));
      return true;
    }
    if (w == 1) {
      // A locked menu takes no selection of an entry it disabled.
      MenuItem* item = ItemForMessage(msg.message);
      // A click can be posted before Lock disables its entry and arrive afterwards; returning true
      // keeps it from the windows above.
      if (m_bLocked && item != nullptr && item->GetState() == MenuItem::kDisabled) return true;
      // Select refuses page ids while the menu is locked, so the flag is dropped for the call and
      // set again after it. The menu then stays locked until a leave message, SetLocked(false) or
      // a Select with 0 or less.
      m_bLocked = false;
      Select(static_cast<int>(msg.message));
      m_bLocked = true;
      return false;
    }
    if (w == -1) {
      m_bLocked = false;
      Select(static_cast<int>(msg.message));
      return false;
    }
  }
  if (IsMouseMessage(msg.message)) {
    m_rcWindow = GetWindowRect();
    if (m_rcWindow.contains(msg.pt) && !m_bLocked) {
      m_bTracking = true;
      for (MenuItem& item : m_Items)
        if (item.PreTranslateMessage(msg)) return true;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT Menu::WindowProc(const Msg& msg) {
  LRESULT result = 0;
  if (HandleUiCall(msg, &result)) return result;
  return CWnd::WindowProc(msg);
}

void Menu::leaveEvent(QEvent* e) {
  m_rcWindow = GetWindowRect();
  if (!m_rcWindow.contains(CursorPos())) {
    m_bTracking = false;
    // No entry has message 0, so every hover is cleared.
    Highlight(0);
  }
  CWnd::leaveEvent(e);
}

void Menu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  m_rcClient = GetClientRect();
  // The constructor declares the widget opaque, so Qt does not clear it before painting. This fill
  // covers the area when the picture is missing or has transparent parts.
  p.fillRect(m_rcClient, Qt::white);
  if (!m_Background.isNull()) p.drawImage(m_rcClient, m_Background);
  p.setFont(look::Font(look::kFontNormal));
  p.setPen(Qt::black);
  const QPoint t1 = gDesign.m_ptMenuText1;
  const QPoint t2 = gDesign.m_ptMenuText2;
  p.drawText(QRect(t1, QSize(width() - t1.x(), 18)), Qt::AlignLeft | Qt::AlignTop, res::String(kHeading1));
  p.drawText(QRect(t2, QSize(width() - t2.x(), 18)), Qt::AlignLeft | Qt::AlignTop, res::String(kHeading2));
}

}  // namespace shell
