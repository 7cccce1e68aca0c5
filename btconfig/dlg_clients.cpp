/*
 * Shows the sheet's address table as a list that can be shortened, next to the choice between all
 * clients and the listed ones. Edits stay in the rows, the radio buttons and m_bDeleted until
 * OnOK, which sends the settings and then a table rebuilt from the rows. Cancelling therefore
 * leaves both the sheet's data and the device untouched.
 */
#include "btconfig/dlg_clients.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <set>

#include "btconfig/ap_page.h"
#include "btconfig/ap_wizard.h"
#include "btconfig/bt_config_app.h"
#include "btconfig/list_ctrls.h"
#include "btconfig/message_boxes.h"
#include "btconfig/pictures.h"
#include "btconfig/r7_strings.h"
#include "btconfig/win_message.h"
#include "platform/codepage.h"

namespace r7 {
namespace {

// A row's copy of its entry.
class ClientItem final : public QTreeWidgetItem {
 public:
  explicit ClientItem(const CBtBDAddressEntry& entry) : m_Entry(entry) {}
  // OnOK builds the new table from this copy, so the name goes back as it came and not by way of
  // the displayed UTF-8 text.
  CBtBDAddressEntry m_Entry;
};

}  // namespace

CDlgClients::CDlgClients(QWidget* parent, CApWizard* sheet) : QDialog(parent), m_pSheet(sheet) {
  setObjectName(QStringLiteral("311"));
  setWindowTitle(QStringLiteral("Akzeptierte Clients"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Anmeldung von Clients"), this);
  auto* gl = new QVBoxLayout(group);
  m_pAccept = new QButtonGroup(this);
  auto* all = new QRadioButton(QStringLiteral("&Alle Clients akzeptieren"), group);
  all->setObjectName(QStringLiteral("1045"));
  auto* listed = new QRadioButton(QStringLiteral("&Nur Clients aus der Liste akzeptieren"), group);
  listed->setObjectName(QStringLiteral("1046"));
  // The button ids are the values of m_nAccept, so checkedId() can be stored as it is.
  m_pAccept->addButton(all, 0);
  m_pAccept->addButton(listed, 1);
  gl->addWidget(all);
  gl->addWidget(listed);
  layout->addWidget(group);
  m_pList = new CClientListCtrl(this);
  m_pList->setObjectName(QStringLiteral("1006"));
  layout->addWidget(m_pList, 1);
  DialogButtons buttons = AddDialogButtons(this, layout);
  QPushButton* remove =
      buttons.box->addButton(QStringLiteral("Client löschen"), QDialogButtonBox::ActionRole);
  remove->setObjectName(QStringLiteral("1007"));
  connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnDeleteClients(); });
  connect(buttons.help, &QPushButton::clicked, this,
          [this] { m_pSheet->App().WinHelp(kHelpResourceBase + 311, kHelpContext); });

  // The list's columns and image, then the rows and the accept choice.
  m_pList->setColumnCount(2);
  m_pList->setHeaderLabels({LoadString(IDS_CLIENT), LoadString(IDS_BT_ADDRESS)});
  m_pList->SetScaledColumnWidth(0, 140);
  m_pList->SetScaledColumnWidth(1, 140);
  m_pList->setIconSize(QSize(16, 16));
  m_pList->SetHasImageList(true);
  m_pList->setSortingEnabled(true);
  m_pList->sortByColumn(0, Qt::AscendingOrder);
  // Must follow setSortingEnabled, which switches the sort indicator on.
  m_pList->header()->setSortIndicatorShown(false);
  FillClientList();
  m_nAccept = m_pSheet->m_ApData.m_bAcceptAll != 0 ? 0 : 1;
  m_pAccept->button(m_nAccept)->setChecked(true);
  resize(460, 360);
}

void CDlgClients::FillClientList() {
  if (!m_pSheet->m_pAccessPoint) return;
  const CBtBDAddressTable* table = m_pSheet->m_pAccessPoint->GetAddressTable();
  // An address appears once, even when two answers filled the table.
  std::set<std::string> seen;
  for (int i = 0; i < table->GetSize(); ++i) {
    const CBtBDAddressEntry* entry = table->GetAt(i);
    // The length is given because an address may contain zero bytes, which would otherwise cut the
    // key short.
    const std::string key(reinterpret_cast<const char*>(entry->m_Address.Bytes()), 6);
    if (seen.insert(key).second) InsertClient(i, *entry);
  }
}

// The index is only a starting place, since the sorted tree orders the rows by name. It is limited
// to the row count because skipped duplicates let the table index run ahead: for the addresses A,
// A, B the last has index 2 while the list holds one row, so it goes in at 1.
int CDlgClients::InsertClient(int index, const CBtBDAddressEntry& entry) {
  auto* item = new ClientItem(entry);
  item->setText(0, QString::fromStdString(platform::Cp1252ToUtf8(entry.m_strName)));
  item->setIcon(0, QIcon(Bitmap(131)));
  item->setText(1, QString::fromStdString(entry.m_Address.Format()));
  m_pList->insertTopLevelItem(index < 0 ? 0 : std::min(index, m_pList->topLevelItemCount()), item);
  return m_pList->indexOfTopLevelItem(item);
}

bool CDlgClients::event(QEvent* event) {
  if (event->type() == WinMessageEvent::EventType()) {
    auto* m = static_cast<WinMessageEvent*>(event);
    if (m->m_nMessage == WM_COMMAND && m->m_wParam == ID_CLIENT_DELETE) OnDeleteClients();
    return true;
  }
  return QDialog::event(event);
}

// Removes rows from the list only; m_bDeleted makes OnOK send the shorter table. The selection is
// read afresh in each round because deleting an item also takes it out of the selection, which
// ends the loop.
void CDlgClients::OnDeleteClients() {
  if (m_pList->selectedItems().isEmpty()) {
    ShowInfoBox(IDS_NO_CLIENT_MARKED);
    return;
  }
  if (AskYesNoBox(IDS_ASK_DELETE_CLIENTS) != IDYES) return;
  while (!m_pList->selectedItems().isEmpty()) delete m_pList->selectedItems().first();
  m_bDeleted = true;
}

void CDlgClients::OnOK() {
  m_nAccept = m_pAccept->checkedId();
  // An empty list together with "only listed clients" would shut out everybody, so the dialog
  // stays open.
  if (m_pList->topLevelItemCount() == 0 && m_nAccept != 0) {
    ShowErrorBox(IDS_CLIENT_LIST_EMPTY);
    return;
  }
  CAccessPointData& data = m_pSheet->m_ApData;
  const bool acceptAll = m_nAccept == 0;
  // Sends only after a real change: with accept-all stored as 1, "Alle" chosen and no row deleted,
  // OK just closes the dialog. One deleted row is enough to send both the settings and the table.
  if ((acceptAll != (data.m_bAcceptAll != 0) || m_bDeleted) && m_pSheet->m_pAccessPoint) {
    data.m_bAcceptAll = acceptAll ? 1 : 0;
    // The call takes all three settings together, so visibility and ISDN use are passed along with
    // their stored values.
    m_pSheet->m_pAccessPoint->BtSetGlobalSettings(data.m_wVisibility, acceptAll, data.m_bIsdnAllowed != 0);
    CBtBDAddressTable table;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
      if (auto* item = dynamic_cast<ClientItem*>(m_pList->topLevelItem(i))) table.Add(item->m_Entry);
    }
    m_pSheet->m_pAccessPoint->BtSetAddressTable(table);
  }
  accept();
}

}  // namespace r7
