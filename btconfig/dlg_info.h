// CDlgInfo, the "Access Point" page: the device name (editable), the
// Bluetooth address and the tree of the access point's features.
#pragma once

#include "btconfig/ap_page.h"

class QLineEdit;
class QTreeWidget;

namespace r7 {

struct CAccessPointData;

class CDlgInfo : public CApPage {
 public:
  explicit CDlgInfo(CApWizard* sheet);
  bool OnApply() override;
  // Rebuilds the feature tree from the sheet's data and the CAPI profile.
  void FillFeatureTree();

 protected:
  void OnInitDialog() override;
  LRESULT OnUpdatePage(WPARAM code, LPARAM value) override;

 private:
  void FillControls();

  QLineEdit* m_pNameEdit;
  QTreeWidget* m_pTree;
  QLineEdit* m_pAddressEdit;
  QString m_strAddress;
  QString m_strName;
  CAccessPointData* m_pData = nullptr;
  bool m_bModified = false;
};

}  // namespace r7
