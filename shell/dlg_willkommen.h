// DlgWillkommen: the welcome dialog that runs before the main dialog.
//
// Shows the welcome picture and the version for ten seconds (timer 100,
// one tick a second) and ends with 1 then, or at once with "Weiter" or
// Enter; Escape or the close box end it with IDCANCEL (the program then
// ends). UI thread only.
#pragma once

#include <QImage>
#include <QString>

#include "shell/k_flat_button.h"
#include "shell/wnd.h"

namespace shell {

class DlgWillkommen : public CDialog {
 public:
  static constexpr int kTemplateId = 242;
  static constexpr unsigned kTimerId = 100;
  static constexpr int kVersionControlId = 1161;
  static constexpr unsigned kPictureId = 134;

  explicit DlgWillkommen(QWidget* parent = nullptr);
  ~DlgWillkommen() override;

  const QString& GetVersionText() const { return m_strVersion; }
  int GetTicks() const { return m_nTicks; }
  KFlatButton& Weiter() { return m_BtnWeiter; }

  bool OnInitDialog() override;
  void OnOK() override { PostMessage(1054, 0, 0); }
  bool PreTranslateMessage(const Msg& msg) override;

 protected:
  void OnTimer(unsigned id) override;
  void paintEvent(QPaintEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  QString m_strVersion;
  unsigned m_nTimer = 0;
  int m_nTicks = 0;
  QImage m_Picture;
  QRect m_rcClient;
  QRect m_rcVersion;
  QRect m_rcButton;
  KFlatButton m_BtnWeiter;
};

}  // namespace shell
