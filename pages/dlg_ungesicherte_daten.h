// DlgUngesicherteDaten: the exit page with unsaved changes (1039). The user
// chooses to save to a file (the page saves it itself), to save to the
// device or to discard; "OK" then has the main dialog run the exit command.
// A save to a file that fails is reported and the program stays. UI thread
// only.
#pragma once

#include <string>

#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"

namespace pages {

class DlgUngesicherteDaten : public CPage {
 public:
  static constexpr int kTemplateId = 225;
  static constexpr int kFileId = 1162;
  static constexpr int kDeviceId = 1163;
  static constexpr int kDiscardId = 1164;

  explicit DlgUngesicherteDaten(QWidget* parent);

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  // True when the exit may go on: at once for a choice other than 4; for 4
  // after the configuration was saved and moved to the chosen file.
  bool SaveToFile();
  unsigned GetChoice() const { return m_nChoice; }

 protected:
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void TickChoice();
  void ReportSaveFailure(const std::string& path);

  QRect m_rcWindow;
  shell::KStatic m_Heading;
  shell::KStatic m_Title;
  shell::KStatic m_Text;
  shell::KStatic m_Caption;
  shell::KCheckButton m_File;
  shell::KCheckButton m_Device;
  shell::KCheckButton m_Discard;
  unsigned m_nChoice = CMD_SAVE_FILE;
};

// Moves the file at `from` to `to` (replacing it), across file systems too;
// false when it could not, leaving `from` in place.
bool MoveFile(const std::string& from, const std::string& to);

}  // namespace pages
