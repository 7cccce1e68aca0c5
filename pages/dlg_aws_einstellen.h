// DlgAwsEinstellen: the list of forwardings, one row per port (in the
// telephone system) or per non-empty MSN plus "Alle MSN" (at the exchange).
// A row link opens its detail in place. A child of the call forwarding page;
// reports UM_AWS_LIST_DONE. UI thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "pages/heading_static.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace pages {

class DlgAwsEinstellenDetail;

class DlgAwsEinstellen : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 214;

  // `msn_rows` 0: the number of non-empty MSNs.
  DlgAwsEinstellen(QWidget* parent, unsigned msn_rows = 0);
  ~DlgAwsEinstellen() override;

  bool OnInitDialog() override;
  QString GetRowLabel(int row) const;
  void UpdateEntries();
  void OpenDetail(unsigned message);

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

  DlgAwsEinstellenDetail* Detail() const { return m_pDetail; }
  const shell::KStatic& RowText(int row) const { return *m_Text[static_cast<size_t>(row)]; }
  const shell::KWhiteButton& RowLink(int row) const { return m_Link[static_cast<size_t>(row)]; }
  unsigned ShownRows() const { return m_nShown; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void CloseDetail();

  std::array<shell::KWhiteButton, 11> m_Link;
  std::array<std::unique_ptr<shell::KStatic>, 11> m_Text;
  unsigned m_nMsnRows;
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  DlgAwsEinstellenDetail* m_pDetail = nullptr;
  unsigned m_nShown = 0;
  // Exchange: the MSN slot of each row.
  std::vector<int> m_Slots;
  bool m_bInit = false;
};

}  // namespace pages
