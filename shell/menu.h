// The navigation menu: eleven entries (MenuItem), one per page 1029 to 1039.
//
// An entry posts its page message to the menu: wParam 1 when clicked, 2 when
// the mouse enters it, -1 when the mouse leaves it. Entry states: 0 normal,
// 1 hover, 2 selected, 3 disabled, 4 hidden (final; entries 5 and 6). While
// the menu is locked (a command runs, the wizard, the mode selection) it
// refuses selections of pages and only the entries Lock kept stay enabled.
//
// UI thread; Lock, Select and SetLocked may also be called from a worker:
// Lock and Select wait for the UI thread's answer, SetLocked is queued. The
// constructor sets gpMenu.
#pragma once

#include <QImage>
#include <QString>
#include <array>

#include "shell/wnd.h"

namespace shell {

class Menu;

class MenuItem : public CWnd {
 public:
  enum State : int { kNormal = 0, kHover = 1, kSelected = 2, kDisabled = 3, kHidden = 4 };
  static constexpr unsigned kHoverTimer = 100;
  static constexpr int kIdToMessage = 8971;  // control id - this = page message
  // Arrow bitmaps by state (normal, hover, selected, disabled), drawn through
  // the icon mask, and the plain set drawn without transparency.
  static constexpr unsigned kArrowBitmaps[4] = {135, 137, 138, 142};
  static constexpr unsigned kArrowBitmapsPlain[4] = {141, 140, 139, 143};
  static constexpr unsigned kArrowMask = 136;

  MenuItem();

  // A visible child of the menu at `rect` with control id `id` (10000 + i).
  bool Create(Menu* parent, const QRect& rect, int id);
  // -1 for a hidden entry, 0 when nothing changed, else 1.
  int SetState(int state);
  int GetState() const { return m_nState; }
  void SetNormal() { SetState(kNormal); }
  void Disable() { SetState(kDisabled); }
  void ClearHover() {
    if (m_nState == kHover) SetState(kNormal);
  }
  bool IsSelected() const { return m_nState == kSelected; }
  unsigned GetMessage() const { return m_nMessage; }
  const QString& GetText() const { return m_strText; }
  void UpdateRect() { m_rcWindow = GetWindowRect(); }

  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;

 protected:
  void OnTimer(unsigned id) override;
  void paintEvent(QPaintEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void OnMouseLeave();
  void PostToMenu(WPARAM wParam);

  QColor m_TextColor = Qt::black;
  QRect m_rcWindow;
  QRect m_rcClient;
  QString m_strText;
  unsigned m_nMessage = 0;
  bool m_bTracking = false;
  int m_nState = kNormal;
  int m_nTextX = 0;
  int m_nTextY = 0;
  int m_nArrowX = 5;
  int m_nArrowY = 0;
  unsigned m_nHoverTimer = 0;
  bool m_bPlain = false;
  bool m_bCreated = false;
};

class Menu : public CWnd {
 public:
  static constexpr int kControlId = 1001;
  static constexpr int kItems = 11;

  explicit Menu(QWidget* parent = nullptr);
  ~Menu() override;

  // The eleven entries at the design's item rectangles.
  void Create();
  int Select(int id);
  int Highlight(int id);
  int Lock(int id);
  void MarkSelected(int slot);
  void Relayout(const QRect& rect);
  // The lock flag alone (the workers set and clear it around a command).
  void SetLocked(bool locked);
  bool IsLocked() const { return m_bLocked; }

  MenuItem& Item(int i) { return m_Items[static_cast<std::size_t>(i)]; }

  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  MenuItem* ItemForMessage(unsigned message);

  bool m_bLocked = false;
  QRect m_rcWindow;
  QRect m_rcClient;
  std::array<MenuItem, kItems> m_Items;
  bool m_bTracking = false;
  QImage m_Background;
};

}  // namespace shell

extern shell::Menu* gpMenu;
