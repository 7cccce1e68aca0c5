// CDlgVerbindungen, the "Verbindungen" page: the connected clients with
// their radio statistics, merged on each refresh; and CDlgAbout, the "Info"
// page with the program's picture, name and version.
#pragma once

#include "btconfig/ap_page.h"

namespace r7 {

class CStatListCtrl;

class CDlgVerbindungen : public CApPage {
 public:
  explicit CDlgVerbindungen(CApWizard* sheet);
  CStatListCtrl* List() const { return m_pList; }
  void MergeStatistics();

 protected:
  void OnInitDialog() override;
  LRESULT OnUpdatePage(WPARAM code, LPARAM value) override;

 private:
  void OnRefresh();

  CStatListCtrl* m_pList;
};

class CDlgAbout : public CApPage {
 public:
  explicit CDlgAbout(CApWizard* sheet);
};

}  // namespace r7
