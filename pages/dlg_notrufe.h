// DlgNotrufe: list 0 of the barring model, up to ten emergency numbers with a
// label each; built-in emergency numbers are shown greyed. A sub-dialog of
// the more-features page; stores on "OK" and reports UM_PAGE_DONE.
// UI thread only.
#pragma once

#include <array>
#include <string>

#include "pages/barring_list_dialog.h"
#include "pages/heading_static.h"
#include "shell/k_static.h"

class CLcrModelSync;

namespace pages {

class DlgNotrufe : public BarringListDialog {
 public:
  static constexpr int kTemplateId = 233;
  static constexpr int kInfoId = 21025;

  explicit DlgNotrufe(QWidget* parent);
  ~DlgNotrufe() override;

  void SetModel(CLcrModelSync* model) { m_pBarring = model; }
  bool OnInitDialog() override;
  void LoadData();
  void SaveData() override;

  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  CLcrModelSync* m_pBarring = nullptr;
  std::array<std::string, 10> m_strNumber;
  std::array<std::string, 10> m_strLabel;
  HeadingStatic m_Heading;
  shell::KStatic m_NumberHead;
  shell::KStatic m_LabelHead;
};

}  // namespace pages
