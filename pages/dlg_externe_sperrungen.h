// DlgExterneSperrungen: the overview of barring lists 1 to 9 (name, numbers
// in short form, a check mark per port the list applies to), a sub-dialog of
// the more-features page. A click on a list opens its detail in place.
// Works on the page's barring model (not owned). UI thread only.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>

#include "pages/heading_static.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class CLcrModelSync;

namespace pages {

class DlgExterneSperrungenDetail;

class DlgExterneSperrungen : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 232;
  static constexpr int kHelpId = 21032;
  static constexpr unsigned kCheckBitmap = 163;

  explicit DlgExterneSperrungen(QWidget* parent);
  ~DlgExterneSperrungen() override;

  void SetModel(CLcrModelSync* model) { m_pBarring = model; }
  bool OnInitDialog() override;

  void ShowItems(bool show);
  void UpdateTexts();
  void OpenDetail(int list);
  void CloseDetail();

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

  DlgExterneSperrungenDetail* Detail() const { return m_pDetail.get(); }
  const shell::KStatic& NameStatic(int n) const { return *m_Name[static_cast<size_t>(n)]; }
  const shell::KStatic& NumberStatic(int n) const { return *m_Number[static_cast<size_t>(n)]; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::array<shell::KWhiteButton, 10> m_Link;
  std::array<std::unique_ptr<shell::KStatic>, 10> m_Name;
  std::array<std::unique_ptr<shell::KStatic>, 10> m_Number;
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  CLcrModelSync* m_pBarring = nullptr;
  QRect m_rcWindow;
  QRect m_rcClient;
  std::unique_ptr<DlgExterneSperrungenDetail> m_pDetail;
  std::array<std::uint8_t, 15> m_RowFlags;
  // Image 0 (16 x 24) and image 1 (41 x 24) side by side.
  QImage m_Checks;
  bool m_bDetailShown = false;
  bool m_bInit = false;
};

}  // namespace pages
