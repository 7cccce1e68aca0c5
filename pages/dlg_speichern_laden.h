// DlgSpeichernLaden: the save and load page (1038). Six radios choose
// between saving to the device or to a file, loading from either, printing
// and the factory reset; "OK" posts the chosen command to the main dialog
// (the reset only after the confirmation panel). Offline the three choices
// that need the device are disabled and cannot be chosen. UI thread only.
#pragma once

#include <array>

#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"

namespace pages {

class DlgSpeichernLaden : public CPage {
 public:
  static constexpr int kTemplateId = 245;
  static constexpr int kRadioIds[6] = {1008, 1009, 1011, 1012, 1014, 1016};
  static constexpr int kCommands[6] = {CMD_SAVE_DEVICE, CMD_SAVE_FILE, CMD_LOAD_DEVICE,
                                       CMD_LOAD_FILE,   CMD_PRINT,     CMD_FACTORY_RESET};

  explicit DlgSpeichernLaden(QWidget* parent);

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnOK() override;
  void OnCancel() override;

  // The command of the ticked radio (an enabled one), -1 for none.
  int GetCommand();
  shell::KCheckButton& Radio(int index) { return m_Radio[static_cast<std::size_t>(index)]; }

 protected:
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool OfferMouse(const shell::Msg& msg);

  QRect m_rcWindow;
  QRect m_rcClient;
  shell::KStatic m_Heading;
  std::array<shell::KStatic, 4> m_Group;
  std::array<shell::KCheckButton, 6> m_Radio;
  int m_nRadio = -1;
  int m_nCommand = -1;
};

}  // namespace pages
