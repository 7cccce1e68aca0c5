// DlgAwsEinstellenDetail: one row's forwarding: its type (radios) and its
// target (an editable list of recent targets and speed dials). At the
// exchange "AWS jetzt ändern" stores and asks the main dialog to write the
// exchange's forwardings at once; in the telephone system "OK" stores into
// the document. Reports UM_SUBDLG_CLOSED to its list. UI thread only.
#pragma once

#include <array>
#include <memory>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace pages {

class DlgAwsEinstellenDetail : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 230;
  static constexpr int kFirstRadioId = 1040;
  static constexpr int kTargetId = 1169;

  // `index`: port 0 or 1 (telephone system), MSN slot 0 to 9 or 10 for all
  // MSNs (exchange).
  DlgAwsEinstellenDetail(QWidget* parent, unsigned index);
  ~DlgAwsEinstellenDetail() override;

  void SetName(const QString& name) { m_strName = name; }
  bool OnInitDialog() override;
  void LoadData();
  bool CheckInput();
  void StoreData();

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

  unsigned Index() const { return m_nIndex; }
  const QString& Name() const { return m_strName; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string Target() const;

  QString m_strName;
  unsigned m_nIndex;
  bool m_bShown = false;
  bool m_bAtExchange = false;
  std::array<std::unique_ptr<shell::KCheckButton>, 8> m_Radio;
  HeadingStatic m_Heading;
  shell::KStatic m_Title;
  shell::KComboBox m_Target;
  int m_nRadio = 0;
  shell::KStatic m_TargetLabel;
};

}  // namespace pages
