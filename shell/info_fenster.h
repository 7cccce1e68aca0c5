// InfoFenster: the help column right of the pages (control 1150, 190 x 508).
//
// Shows either the page text the shown page set (SetText) or, while the mouse
// rests on a control, that control's hover help (ShowText). Each shown text
// holds the panel for 500 ms (timer 198, gbHoverTimerActive); when the mouse
// has left, the panel goes blank and the page text comes back 500 ms later
// (timer 199). A text's first line is its heading, the rest its body; some ids
// draw notes, sample menu entries or graphics below (info_extras.cpp).
//
// UI thread; SetText may also be called from a worker (queued to the UI
// thread). The constructor sets gpInfoFenster.
#pragma once

#include <QImage>
#include <QString>

#include "shell/wnd.h"

namespace shell {

inline constexpr unsigned TIMER_INFO_SHOW = 199;
inline constexpr unsigned TIMER_INFO_RESTORE = 198;

class InfoFenster : public CWnd {
 public:
  static constexpr int kControlId = 1150;
  static constexpr int kNoteTextId = 21070;  // "Hinweis"
  static constexpr int kMoreTextId = 20017;

  explicit InfoFenster(QWidget* parent = nullptr);
  ~InfoFenster() override;

  // The page text: an id other than -1 sets it (the current one becomes the
  // previous one); -1 returns to the previous one. Then shows it.
  void SetText(int id);
  // Shows `id` at once (a hover help; below 1 the page text; -2 asks for the
  // page text back). Returns -2, 1 (already shown) or 0.
  int ShowText(int id, int append_id = 0);
  // Back to the page text after a hover help (see the header comment).
  void RestoreDefault();
  void ShowPending();
  void ShowIfChanged(int id);
  void Refresh();

  int GetShownId() const { return m_nShownId; }
  int GetTextId() const { return m_nTextId; }
  int GetPrevId() const { return m_nPrevId; }
  bool IsTextVisible() const { return m_bTextVisible; }
  const QString& GetHeading() const { return m_strHeading; }
  const QString& GetBody() const { return m_strBody; }

  // Drawing helpers, at the left margin, word-wrapped to the right margin.
  // Each returns the bottom of what it drew.
  int DrawTextAt(QPainter& p, int id, int y) const;
  int DrawTitledText(QPainter& p, int id, int y) const;
  int DrawFirstLine(QPainter& p, int id, int y) const;
  int DrawMenuSample(QPainter& p, int y, int id) const;
  int DrawNote(QPainter& p, int y) const;
  int DrawMore(QPainter& p, int y) const;
  // The bottom of the page text drawn last (heading and body).
  int GetBodyBottom() const { return m_nBodyBottom; }

  LRESULT WindowProc(const Msg& msg) override;

 protected:
  void OnTimer(unsigned id) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void StartHoldTimer();
  void KillHoldTimer();
  void StartShowTimer();
  void KillShowTimer();
  // The extra drawings of the shown id, from top to bottom, each at its
  // place or below what is drawn above it (from `top` on), whichever is lower.
  void DrawExtras(QPainter& p, int top) const;

  QRect m_rcClient;
  QString m_strHeading;
  QString m_strBody;
  QString m_strScratch;
  QString m_strLoaded;
  QImage m_Background;
  int m_nShownId = 0;
  int m_nBodyBottom = 0;
  int m_nBodyTop = 0;
  int m_nMargin = 9;
  int m_nTextId = -1;
  int m_nPrevId = -1;
  bool m_bForce = false;
  bool m_bPlainIcons = false;
  bool m_bTextVisible = true;
  unsigned m_nShowTimer = 0;
  unsigned m_nHoldTimer = 0;
};

}  // namespace shell

extern shell::InfoFenster* gpInfoFenster;
