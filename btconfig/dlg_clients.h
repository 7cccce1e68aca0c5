// CDlgClients: the accepted clients, accept all or only the listed ones,
// deleting entries; nothing is sent before OK. The rows hold copies of the
// address-table entries, so a later table cannot pull them away.
#pragma once

#include <QDialog>

#include "isdnlib/bt_tables.h"

class QButtonGroup;

namespace r7 {

class CApWizard;
class CClientListCtrl;

class CDlgClients : public QDialog {
 public:
  CDlgClients(QWidget* parent, CApWizard* sheet);
  CClientListCtrl* List() const { return m_pList; }
  void OnDeleteClients();

 protected:
  bool event(QEvent* event) override;

 private:
  void FillClientList();
  int InsertClient(int index, const CBtBDAddressEntry& entry);
  void OnOK();

  CClientListCtrl* m_pList;
  QButtonGroup* m_pAccept;
  int m_nAccept = -1;  // 0 all clients, 1 only the listed ones
  CApWizard* m_pSheet;
  bool m_bDeleted = false;
};

}  // namespace r7
