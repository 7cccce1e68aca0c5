// DlgSoftware: the software page (template 221), a sub-dialog of the
// more-features page. It shows the firmware of the telephone system, this
// program's version and the music-on-hold file, and leads to the firmware
// panel, the download hint for the program and the music-on-hold dialog.
// The transfers themselves run in the main dialog: the page only chooses
// files and options and posts UM_REQUEST.
//
// DlgWartemusik (template 228) chooses quality and pause and posts the
// music-on-hold code 0 to 3 (bit 0: better quality, bit 1: no pause).
//
// UI thread only.
#pragma once

#include <QPointer>
#include <array>
#include <cstdint>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class QButtonGroup;

namespace pages {

class DlgWartemusik : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 228;
  static constexpr int kPathId = 1104;
  static constexpr int kBetterId = 1040, kNormalId = 1041, kNoPauseId = 1042, kPauseId = 1043;
  // The request selector of the music-on-hold code (UM_REQUEST wParam).
  static constexpr unsigned kMohRequest = 1049;

  explicit DlgWartemusik(QWidget* parent);

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  int GetSlotCode() const;
  int Quality() const { return m_nQuality; }
  int Pause() const { return m_nPause; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int m_nQuality = 0;  // 0 better (8000 samples/s), 1 normal (4000)
  int m_nPause = 0;    // 0 without, 1 with a pause
  HeadingStatic m_Heading;
  shell::KStatic m_Title;
  shell::KStatic m_Quality;
  shell::KStatic m_PauseLabel;
  shell::KStatic m_Path;
  shell::KCheckButton m_Better;
  shell::KCheckButton m_Normal;
  shell::KCheckButton m_NoPause;
  shell::KCheckButton m_WithPause;
  QButtonGroup* m_pQualityGroup;
  QButtonGroup* m_pPauseGroup;
};

class DlgSoftware : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 221;
  static constexpr unsigned kFirstLink = 1064;
  static constexpr int kFirstValue = 1104;
  static constexpr unsigned kFirmwareHeading = 20020;
  // Posted to itself to open the firmware panel.
  static constexpr unsigned kMsgFirmwarefenster = 0x8111;

  explicit DlgSoftware(QWidget* parent);
  ~DlgSoftware() override;

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  void ShowItems(bool show);
  // True when handled (the panel's end needs nothing more).
  bool OnOptionResult(shell::WPARAM wParam, shell::LPARAM lParam);

  bool ItemsHidden() const { return m_bItemsHidden; }
  QWidget* SubDialog() const { return m_pSub.data(); }
  const shell::KStatic& Value(int i) const { return *m_Value[static_cast<size_t>(i)]; }

  // The music-on-hold file as the page shows it: "..." and its last 30 characters.
  static QString ShortPath(const QString& path);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void OpenFirmwarePanel();
  void OpenMeldung(int type);
  void ChooseWave();
  void ChooseFirmware();
  // Hides and deletes the open sub-dialog later (it may be reporting from
  // inside its own handler).
  void DeleteSubDialog();
  void Adopt(QWidget* dialog);
  bool IsFromSubDialog(const shell::Msg& msg) const;

  std::array<shell::KStatic*, 3> m_Value{};
  std::array<shell::KWhiteButton, 3> m_Link;
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  std::array<std::uint8_t, 6> m_RowFlags{1, 0, 1, 1, 1, 255};
  QRect m_rcClient;
  bool m_bItemsHidden = false;
  bool m_bInit = false;
  QPointer<QWidget> m_pSub;
};

}  // namespace pages
