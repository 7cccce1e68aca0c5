// DlgUebersicht: the overview page (1030), a picture of the telephone system
// with clickable port areas, connector and lamp areas that explain
// themselves on hover, the names of the two internal ports and the ten MSN
// labels with a mark for each port the MSN rings. It only reads the
// document; it is refreshed on every show. UI thread only.
#pragma once

#include <array>

#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_flat_button.h"
#include "shell/picture.h"

namespace pages {

class DlgUebersicht : public CPage {
 public:
  static constexpr int kTemplateId = 243;
  static constexpr unsigned kPictureId = 159;
  static constexpr int kName1Id = 1100;
  static constexpr int kName2Id = 1101;
  static constexpr int kName3Id = 1102;
  static constexpr int kName4Id = 1103;
  // The MSN labels' control ids: the shared message id carries no index.
  static constexpr int kMsnLabelFirstId = 1200;

  explicit DlgUebersicht(QWidget* parent);

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  // Texts and marks of the ten labels from the document.
  void UpdateMsnLabels();
  shell::KFlatIconButton& MsnLabel(int k) { return m_MsnLabel[static_cast<std::size_t>(k)]; }
  bool HasMark(int k, int port) const { return m_Marks[static_cast<std::size_t>(k)][port] != 0; }

 protected:
  void LoadFromDocument() override;
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  void Relayout();
  void ShowAreas(bool show);
  bool HandMouse(const shell::Msg& msg);

  CPicture m_Picture;
  std::array<shell::KFlatButton, 2> m_Port;
  std::array<shell::KFlatButton, 4> m_Connector;
  std::array<shell::KFlatButton, 5> m_Lamp;
  std::array<shell::KFlatIconButton, 10> m_MsnLabel;
  std::array<std::array<unsigned char, 2>, 10> m_Marks{};
  QRect m_rcPage;
  QRect m_rcClient;
  QRect m_rcPicture;
  QPoint m_ptPicture;
  std::array<shell::KEdit, 4> m_Name;
};

}  // namespace pages
