// The call-data hub "Gesprächsdaten" with its three links (monthly summary,
// single calls, tariff unit) and the monthly summary of tariff units. The
// hub is a sub-dialog of the more-features page and reports UM_OPTION_RESULT
// (222, charge count) when it closes; its sub-dialogs report
// UM_SUBDLG_CLOSED to it. UI thread only.
#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace pages {

class DlgStatistik : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 229;
  static constexpr int kListId = 1168;
  static constexpr size_t kBlockSize = 611;
  using ScoreBlock = std::array<uint8_t, kBlockSize>;

  // The device read of the charge score (the program binds it to its device
  // link): true with `block` filled as the device answered. And whether a
  // command of the shell is running: the read is then refused, since the
  // device link serves one transaction at a time.
  static void SetScoreReader(std::function<bool(ScoreBlock& block)> reader);
  static void SetBusyQuery(std::function<bool()> busy);

  explicit DlgStatistik(QWidget* parent);

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  void FillList();
  shell::KListCtrl& List() { return m_List; }
  // Whether the last open read the device (false: refused or failed).
  bool ReadDevice() const { return m_bRead; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // The charge-score block, copied whole out of and into the charge list
  // (whose reader thread may write it) or the page's own.
  ScoreBlock ReadBlock() const;
  void WriteBlock(const ScoreBlock& block);

  shell::KListCtrl m_List;
  std::unique_ptr<ScoreBlock> m_pOwnBlock;  // without a charge list
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  uint32_t m_nYear = 0;
  bool m_bRead = false;
};

class DlgGespraechsdaten : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 222;
  static constexpr unsigned kFirstLink = 1064;

  DlgGespraechsdaten(QWidget* parent, uint32_t charge_count);
  ~DlgGespraechsdaten() override;

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void UpdateSummary(bool show);

  uint32_t GetChargeCount() const { return m_nChargeCount; }
  QWidget* SubDialog() const { return m_pSubDialog.data(); }
  shell::KStatic& Value(int i) { return *m_Values[static_cast<size_t>(i)]; }
  bool IsItemsHidden() const { return m_bItemsHidden != 0; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void Open(unsigned link);
  void CloseSubDialog();

  uint32_t m_nChargeCount;
  std::array<std::unique_ptr<shell::KStatic>, 3> m_Values;
  std::array<shell::KWhiteButton, 3> m_Links;
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  uint8_t m_bItemsHidden = 0;
  QPointer<QWidget> m_pSubDialog;
};

}  // namespace pages
