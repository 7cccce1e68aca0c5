// DlgNotrufe: list 0 of the barring model, up to ten emergency numbers with a
// label each; built-in emergency numbers are shown greyed. A sub-dialog of
// the more-features page; stores on "OK" and reports UM_PAGE_DONE.
// UI thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class CLcrModelSync;

namespace pages {

class DlgNotrufe : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 233;
  static constexpr int kInfoId = 21025;
  static constexpr int kFirstNumberId = 1124;
  static constexpr int kFirstLabelId = 1134;

  explicit DlgNotrufe(QWidget* parent);
  ~DlgNotrufe() override;

  void SetModel(CLcrModelSync* model) { m_pBarring = model; }
  bool OnInitDialog() override;
  void LoadData();
  void SaveData();

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  CLcrModelSync* m_pBarring = nullptr;
  std::array<std::string, 10> m_strNumber;
  std::array<std::string, 10> m_strLabel;
  std::array<std::unique_ptr<shell::KEdit>, 10> m_LabelEdit;
  std::array<std::unique_ptr<shell::KEdit>, 10> m_NumberEdit;
  bool m_bShown = false;
  bool m_bEdited = false;
  bool m_bLoading = false;
  HeadingStatic m_Heading;
  shell::KStatic m_NumberHead;
  shell::KStatic m_LabelHead;
};

}  // namespace pages
