/*
 * Builds two wizard pages in code and keeps one of them in step with the access point's statistics
 * table. Opening the list page or pressing its button requests statistics. An update with the
 * statistics code then merges the table into the list by address, so rows that stay are not
 * rebuilt. The info page only lays out fixed texts and pictures.
 */
#include "btconfig/dlg_verbindungen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "btconfig/ap_wizard.h"
#include "btconfig/list_ctrls.h"
#include "btconfig/pictures.h"

namespace r7 {

CDlgVerbindungen::CDlgVerbindungen(CApWizard* sheet) : CApPage(sheet, 316, QStringLiteral("Verbindungen")) {
  auto* layout = new QVBoxLayout(this);
  AddPageHeader(
      this, layout, 152,
      QStringLiteral("Diese Liste zeigt alle aktuell beim Access Point angemeldeten Bluetooth-Clienten an."));
  m_pList = new CStatListCtrl(this);
  m_pList->setObjectName(QStringLiteral("1035"));
  layout->addWidget(m_pList, 1);
  auto* row = new QHBoxLayout;
  auto* refresh = new QPushButton(QStringLiteral("&Aktualisieren"), this);
  refresh->setObjectName(QStringLiteral("1030"));
  row->addStretch(1);
  row->addWidget(refresh);
  layout->addLayout(row);
  connect(refresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
}

void CDlgVerbindungen::OnInitDialog() {
  // The columns come first: AddRow takes each cell's alignment from the header.
  m_pList->InitColumns();
  OnRefresh();
}

void CDlgVerbindungen::OnRefresh() {
  // Without an access point the request is dropped and the list stays as it is.
  if (Sheet()->m_pAccessPoint) Sheet()->m_pAccessPoint->BtRequestStatistics();
}

LRESULT CDlgVerbindungen::OnUpdatePage(WPARAM code, LPARAM) {
  if (code == kUpdateStatistics) MergeStatistics();
  return 0;
}

// Mark and sweep: with A and B listed and a table of B and C, B is updated in place, C is appended
// and A, still marked, is removed. An address that occurs twice in the table ends up in one row
// with the later values.
void CDlgVerbindungen::MergeStatistics() {
  if (!Sheet()->m_pAccessPoint) return;
  const CBtStatisticsTable* table = Sheet()->m_pAccessPoint->GetStatisticsTable();
  m_pList->MarkAllStale();
  for (int i = 0; i < table->GetSize(); ++i) {
    const CStatisticsRow row(*table->GetAt(i));
    const int found = m_pList->FindRow(row);
    if (found < 0) {
      m_pList->AddRow(m_pList->topLevelItemCount(), row);
    } else {
      m_pList->UpdateRow(found, row);
    }
  }
  m_pList->RemoveStaleRows();
}

CDlgAbout::CDlgAbout(CApWizard* sheet) : CApPage(sheet, 300, QStringLiteral("Info")) {
  auto* layout = new QGridLayout(this);
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("1020"));
  picture->setPixmap(Bitmap(129));
  picture->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  layout->addWidget(picture, 0, 0, 4, 1);
  auto* name = new QLabel(QStringLiteral("Quarn R 7 Konfiguration"), this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  layout->addWidget(name, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Version 3.00.15"), this), 1, 1);
  layout->addWidget(new QLabel(QString(), this), 2, 1);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon128"));
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  layout->addWidget(icon, 0, 2, Qt::AlignRight | Qt::AlignTop);
  auto* text =
      new QLabel(QStringLiteral("Dieses Programm zeigt Ihnen alle Informationen über den aktuell verwendeten "
                                "Access Point an. Weiter können Sie mit dieser Anwendung  bestimmte "
                                "Eigenschaften Ihres Access Points verändern."),
                 this);
  text->setWordWrap(true);
  layout->addWidget(text, 4, 0, 1, 3);
  // Spare width goes to the name column, which keeps the icon at the right edge.
  layout->setColumnStretch(1, 1);
  // The content sits in the middle of the page.
  layout->setRowMinimumHeight(3, 24);
  layout->setContentsMargins(24, 24, 24, 24);
  // Row 5 holds no widget and takes up the spare height.
  layout->setRowStretch(5, 1);
}

}  // namespace r7
