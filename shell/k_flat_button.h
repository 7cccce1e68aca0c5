// Flat, owner-drawn buttons: KFlatButton (the command bar's buttons),
// KFlatIconButton (with two coloured indicator halves) and KWhiteButton (a
// link-style button on white).
//
// A flat button posts (parent, message id, 1, 0) when clicked, (parent,
// message id, -1, 0) when the mouse leaves it after hovering, and its help
// request while hovered (k_timer.h). States: 0 normal, 1 disabled, 2 hover,
// 3 hidden; a new KFlatButton is disabled until Enable or a forced SetState.
//
// UI thread; Enable, Disable and SetVisible may also be called from a worker
// (carried over to the UI thread, ui_call.h).
#pragma once

#include <QString>

#include "shell/k_timer.h"

class QPainter;

namespace shell {

class KFlatButton : public KTimerWnd {
 public:
  enum Kind : int { kTextOnly = 0, kIconLeft = 1, kIconRight = 2, kDoubleIconRight = 3 };
  enum State : int { kNormal = 0, kDisabled = 1, kHover = 2, kHidden = 3 };
  static constexpr int TA_LEFT = 0;
  static constexpr int TA_RIGHT = 2;

  KFlatButton();
  ~KFlatButton() override;

  // A hidden child of `parent` at `rect` (parent coordinates) whose control
  // id is the message id. True when created.
  virtual bool Create(const QString& text, const QRect& rect, QWidget* parent, unsigned message_id,
                      int help_id);

  void SetState(int state, bool force);
  void Enable();
  void Disable();
  int GetState() const { return m_nState; }

  // Shows or hides; hiding also puts the button in state 3, and showing it
  // again brings back the state it had before (hover becomes normal).
  void ShowState(bool show);
  // Shows or hides without touching the state, when the flag differs.
  void SetVisible(bool flag);
  // ShowState when the window's visibility differs from `flag`.
  void Show(bool flag);
  bool IsShown() const { return m_bVisible; }

  void SetText(const QString& text);
  // The full text, as set (a text too wide is shortened for drawing only).
  const QString& GetText() const { return m_strText; }
  void SetKind(int kind) { m_nKind = kind; }
  int GetKind() const { return m_nKind; }
  void SetBorder(bool border) { m_bBorder = border; }
  void SetAlign(int align) { m_nAlign = align; }
  void SetIconVariant(bool alternative);
  // Refreshes the cached window rectangle; -1 before Create.
  int UpdateRect();
  unsigned GetMessageId() const { return m_nMessageId; }

  // The text as drawn in a window `width` wide: "..." and its last seven
  // characters when it would not fit.
  static QString DisplayText(const QString& text, const QFontMetrics& fm, int width);
  // The width DisplayText is given for this button: its own less the place
  // its icon takes (a text that does not fit is shortened, never run into
  // the icon).
  int TextRoom() const;

  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;

 protected:
  // Called at the end of painting; nothing here.
  virtual void DrawHook(QPainter& p);
  void OnMouseLeave();

  void paintEvent(QPaintEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

  bool m_bBorder = true;
  int m_nKind = kTextOnly;
  int m_nAlign = TA_LEFT;
  QRect m_rcClient;
  QString m_strText;
  bool m_bTracking = false;
  bool m_bVisible = false;
  bool m_bIconVariant = false;
  int m_nTextTop = 1;
  unsigned m_Bitmaps[7] = {};

 private:
  bool m_bCreated = false;
  int m_nStateBeforeHide = kNormal;
};

class KFlatIconButton : public KFlatButton {
 public:
  KFlatIconButton();

  bool Create(const QString& text, const QRect& rect, QWidget* parent, unsigned message_id,
              int help_id) override;
  void Refresh() { UpdateRect(); }
  void SetIconsOnTop(bool on_top) { m_bIconsOnTop = on_top; }
  void SetIndicators(bool first, bool second);

 protected:
  void DrawHook(QPainter& p) override;

 private:
  bool m_bIconsOnTop = true;
  bool m_bIndicator1 = true;
  bool m_bIndicator2 = true;
  QRect m_rcIndicator1;
  QRect m_rcIndicator2;
};

class KWhiteButton : public KTimerWnd {
 public:
  KWhiteButton();

  // A visible child of `parent` at `rect`, control id = message id.
  virtual bool Create(const QString& text, const QRect& rect, QWidget* parent, unsigned message_id,
                      int help_id);
  // 0 normal, 1 disabled, 2 hover.
  void SetState(int state);
  int GetState() const { return m_nState; }
  void SetText(const QString& text);
  const QString& GetText() const { return m_strText; }
  void UpdateRects();
  bool HitTest(const QPoint& screen_pt);

  bool PreTranslateMessage(const Msg& msg) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QRect m_rcClient;
  QString m_strText;
  bool m_bTracking = false;
  QColor m_TextColor;
};

}  // namespace shell
