// DlgWeitere: the more-features page (1037): eight links with a summary of
// each feature's state; a link opens the feature's editor in the page's
// place. The page owns the barring model that the barring and emergency
// pages edit, prepared from the document when the page is shown.
//
// The editors of other page sets (speed dials, software update, caller list,
// call data) are made by makers the application registers; the read of the
// controller blocks before call-through runs as a command of the
// application (SetControllerRead), never on the UI thread.
// UI thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "configdata/lcr_model_sync.h"
#include "pages/heading_static.h"
#include "pages/page_base.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"

class CCallDatabase;
class CChargeList;

namespace pages {

class DlgWeitere : public CPage {
 public:
  enum Item : int {
    kBarring = 0,
    kEmergency = 1,
    kSpeedDial = 2,
    kBusyOnBusy = 3,
    kSoftware = 4,
    kCallerList = 5,
    kCallData = 6,
    kCallThrough = 7,
  };
  static constexpr int kItems = 8;
  static constexpr unsigned kFirstLink = 1064;
  static constexpr unsigned kBusyHeading = 21066;
  // Posted to the page when the controller read it asked for has ended.
  static constexpr unsigned kMsgControllerRead = 0x8110;

  // An editor of another page set: a hidden child of `page`, shown by the page.
  using SubDialogMaker = std::function<QWidget*(DlgWeitere& page)>;
  static void SetSubDialogMaker(Item item, SubDialogMaker maker);
  // Starts the read of the controller blocks (ring lock, misc, ISDN misc) as
  // a command with the progress page and calls `done` on the UI thread when
  // it has ended. Without one, call-through opens on the document's values.
  using ControllerRead = std::function<void(std::function<void(bool ok)> done)>;
  static void SetControllerRead(ControllerRead read);
  // The caller and charge lists the counts come from (not owned; null: 0).
  static void SetRecordLists(CCallDatabase* callers, CChargeList* charges);

  explicit DlgWeitere(QWidget* parent);
  ~DlgWeitere() override;

  bool OnInitDialog() override;
  void ShowItems(bool show);
  void UpdateSummary();
  void PrepareBarringData();
  bool GetBusyOnBusy() const;
  void OpenItem(int item);

  bool PreTranslateMessage(const shell::Msg& msg) override;

  CLcrModelSync& Barring() { return m_Barring; }
  const shell::KStatic& Summary(int item) const { return *m_Summary[static_cast<size_t>(item)]; }
  bool ItemsHidden() const { return m_bItemsHidden; }
  bool BarringPrepared() const { return m_bBarringPrepared; }

 protected:
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void OpenCallThrough();
  void ShowSubDialog(QWidget* dialog);
  bool IsFromSubDialog(const shell::Msg& msg) const;

  QRect m_rcWindow;
  QRect m_rcClient;
  bool m_bItemsHidden = false;
  CLcrModelSync m_Barring;
  long m_nCallers = 0;
  long m_nCharges = 0;
  std::array<std::uint8_t, 12> m_RowFlags{1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 255};
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  shell::KStatic m_GroupHeading;
  std::array<std::unique_ptr<shell::KStatic>, kItems> m_Summary;
  std::array<shell::KWhiteButton, kItems> m_Link;
  bool m_bBarringPrepared = false;
  bool m_bAwaitingRead = false;
  bool m_bInit = false;
};

}  // namespace pages
