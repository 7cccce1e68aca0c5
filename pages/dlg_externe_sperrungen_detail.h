// DlgExterneSperrungenDetail: one barring list (1 to 9): its name, up to ten
// numbers with a label each and the two ports it applies to. Stores into the
// barring model on "OK" and reports UM_SPERRE_DETAIL_DONE to its overview.
// UI thread only.
#pragma once

#include <array>
#include <memory>

#include "pages/barring_list_dialog.h"
#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class CLcrModelSync;

namespace pages {

class DlgExterneSperrungenDetail : public BarringListDialog {
 public:
  static constexpr int kTemplateId = 217;
  static constexpr int kNameEditId = 1145;
  static constexpr int kFirstPortId = 1040;

  DlgExterneSperrungenDetail(QWidget* parent, int list);
  ~DlgExterneSperrungenDetail() override;

  void SetModel(CLcrModelSync* model) { m_pBarring = model; }
  bool OnInitDialog() override;
  void LoadData();
  void SaveData() override;
  int List() const { return static_cast<int>(m_nList); }

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  CLcrModelSync* m_pBarring = nullptr;
  unsigned m_nList;
  std::array<std::unique_ptr<shell::KStatic>, 4> m_Label;
  std::array<std::unique_ptr<shell::KCheckButton>, 4> m_Port;
  std::array<bool, 4> m_bPort{};
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  shell::KEdit m_NameEdit;
};

}  // namespace pages
