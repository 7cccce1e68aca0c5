// The standard controls in the program's look, each posting its help request
// (hover_help.h) while the mouse is over it: KButton (push button),
// KCheckButton (check box or radio on a pastel background), KComboBox, KEdit
// (flat edit field) and KListCtrl (report list). objectName is the control
// id. UI thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "shell/k_timer.h"

namespace shell {

class KButton : public KTimerButton {
 public:
  explicit KButton(QWidget* parent = nullptr, int id = 0);

  // While clear, the button swallows all of its input.
  void SetInputEnabled(bool enabled) { m_bInputEnabled = enabled; }
  bool HitTest(const QPoint& screen_pt);
  void UpdateRect() { m_rcWindow = GetWindowRect(); }

  bool PreTranslateMessage(const Msg& msg) override;

 protected:
  void leaveEvent(QEvent* e) override;

 private:
  bool m_bInputEnabled = true;
  bool m_bFirstPaint = true;
  bool m_bTracking = false;
};

class KCheckButton : public CWndT<QCheckBox> {
 public:
  static constexpr int kNoColour = 5;

  explicit KCheckButton(QWidget* parent = nullptr, int id = 0);

  // A radio button (exclusive within its parent) instead of a check box.
  void SetRadio(bool radio);
  bool IsRadio() const { return m_bRadio; }
  // 0 to 4: the design's pastel of that index behind the button; 5: none.
  void SetColourIndex(int index);
  void SetHelpId(int id) { m_nHelpId = id; }

  bool PreTranslateMessage(const Msg& msg) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  int m_nColour = kNoColour;
  int m_nHelpId = 0;
  bool m_bTracking = false;
  bool m_bFirstPaint = true;
  QRect m_rcWindow;
  bool m_bRadio = false;
};

class KComboBox : public CWndT<QComboBox> {
 public:
  explicit KComboBox(QWidget* parent = nullptr, int id = 0);
  void SetHelpId(int id) { m_nHelpId = id; }
  void UpdateRect() { m_rcWindow = GetWindowRect(); }
  bool HitTest(const QPoint& screen_pt);

  bool PreTranslateMessage(const Msg& msg) override;

 private:
  int m_nHelpId = 0;
  QRect m_rcWindow;
};

class KEdit : public CWndT<QLineEdit> {
 public:
  explicit KEdit(QWidget* parent = nullptr, int id = 0);
  void SetHelpId(int id) { m_nHelpId = id; }
  // First call only: the border around the client area, in the black pen
  // (key 0) or, for keys 1 to 5, the strong pen of pastel colour key - 1.
  void InitBorder(unsigned colour_key);
  // Grey background, disabled.
  void DisableGrey();

  bool PreTranslateMessage(const Msg& msg) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int m_nHelpId = 0;
  QRect m_rcBorder;
  QRect m_rcWindow;
  unsigned m_nBorderKey = 0;
  QColor m_Background = Qt::white;
  bool m_bBorderInit = false;
};

class KListCtrl : public CWndT<QTreeWidget> {
 public:
  explicit KListCtrl(QWidget* parent = nullptr, int id = 0);

  int InsertColumn(int column, const QString& heading, int width);
  int GetColumnWidth(int column) const;
  int InsertItem(int item, const QString& text);
  int GetItemCount() const { return topLevelItemCount(); }
  bool SetItemText(int item, int subitem, const QString& text);
  QString GetItemText(int item, int subitem) const;
  // The item's row in the list's viewport coordinates (empty when none).
  QRect GetItemBounds(int item) const;
};

}  // namespace shell
