// DlgRemote: the telephone number of the telephone system for a remote
// configuration (1043). "OK" stores the number as the remote target and has
// the main dialog connect to it and load. UI thread only.
#pragma once

#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"

namespace pages {

class DlgRemote : public CPage {
 public:
  static constexpr int kTemplateId = 252;
  static constexpr int kNumberId = 1153;

  explicit DlgRemote(QWidget* parent);

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  // Escape does nothing here; Enter is the shared "OK".
  void OnCancel() override {}

  shell::KEdit& Number() { return m_Number; }

 protected:
  void LoadFromDocument() override;
  void StoreToDocument() override;
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QRect m_rcWindow;
  shell::KStatic m_Heading;
  shell::KStatic m_Title;
  shell::KStatic m_Label;
  shell::KEdit m_Number;
};

}  // namespace pages
