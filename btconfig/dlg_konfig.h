// CDlgKonfig, the "Einstellungen" page: visibility for new clients and ISDN
// use, and the password and clients dialogs.
#pragma once

#include "btconfig/ap_page.h"

class QButtonGroup;
class QCheckBox;

namespace r7 {

class CDlgKennwort;

class CDlgKonfig : public CApPage {
 public:
  explicit CDlgKonfig(CApWizard* sheet);
  bool OnApply() override;
  int Visibility() const { return m_nVisibility; }
  CDlgKennwort* PasswordDialog() const { return m_pPasswordDlg; }

 protected:
  void OnInitDialog() override;
  LRESULT OnUpdatePage(WPARAM code, LPARAM value) override;
  void OnCommand(unsigned command) override;
  void OnSetActive() override;

 private:
  void ReadControls();
  void FillControls();
  void OnChangePassword();
  void OnChangeClients();
  void OnShowClients();
  void OnModified();

  QButtonGroup* m_pVisibility;
  QCheckBox* m_pIsdn;
  int m_nVisibility = -1;  // 0 always, 1 for 15 minutes, 2 never, -1 none
  bool m_bIsdn = false;
  CDlgKennwort* m_pPasswordDlg = nullptr;
  bool m_bModified = false;
  bool m_bClientsRequested = false;  // the address table was asked for
  bool m_bShowPosted = false;        // ID_SHOW_CLIENTS is on its way
  bool m_bClientsOpen = false;       // the clients dialog runs
};

}  // namespace r7
