/*
 * Sets up and places the pages' report lists and sorts their rows. NextSortOrder works out the
 * direction of a sort from the column and flag its caller keeps, and SortRows applies a direction
 * to the rows and the header arrow.
 */
#include "pages/list_sort.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "shell/design.h"
#include "shell/k_controls.h"
#include "shell/k_look.h"
#include "shell/message.h"

namespace pages {

bool IsOwnMessage(const QWidget* dialog, const shell::Msg& msg) {
  return msg.hwnd == dialog || msg.hwnd == nullptr || !dialog->isAncestorOf(msg.hwnd);
}

// A list wider than the panel starts at the panel's left edge instead of to the left of it.
void PlaceListInPanel(shell::KListCtrl& list, int top, int height) {
  int width = 4 + list.verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < list.columnCount(); ++c) width += list.GetColumnWidth(c);
  const QRect panel = gDesign.m_rcPagePanel;
  list.MoveWindow(QRect(panel.left() + std::max(0, (panel.width() - width) / 2), top, width, height));
}

void SetUpReportList(shell::KListCtrl& list, const QStringList& headers, std::initializer_list<int> widths,
                     std::function<void(int)> on_header_click) {
  int c = 0;
  for (int w : widths) {
    list.InsertColumn(c, c < headers.size() ? headers[c] : QString(), w);
    ++c;
  }
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setAllColumnsShowFocus(true);
  list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QHeaderView* header = list.header();
  header->setSectionsMovable(false);
  header->setStretchLastSection(false);
  header->setFont(shell::look::Font(shell::look::kFontBold));
  header->setSectionsClickable(static_cast<bool>(on_header_click));
  if (on_header_click)
    QObject::connect(header, &QHeaderView::sectionClicked, &list, std::move(on_header_click));
}

bool NextSortOrder(int column, int& last_column, bool& descending) {
  // Three clicks on column 2, starting from last_column -1, give false, true, false: the third
  // finds the flag set, clears it and puts last_column to -1, so the test below does not set it
  // again.
  if (column == last_column) {
    if (descending) {
      descending = false;
      last_column = -1;
    }
  } else {
    descending = false;
  }
  if (column == last_column) descending = true;
  last_column = column;
  return descending;
}

void SortRows(shell::KListCtrl& list, int column, bool descending,
              const std::function<bool(const QTreeWidgetItem*, const QTreeWidgetItem*)>& less) {
  // takeTopLevelItem gives up ownership, so each row taken has to go back into the list below.
  std::vector<QTreeWidgetItem*> rows;
  while (list.topLevelItemCount() > 0) rows.push_back(list.takeTopLevelItem(0));
  std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    // Swapping the arguments, instead of reversing the sorted rows, keeps equal rows in their
    // earlier order when descending too.
    return descending ? less(b, a) : less(a, b);
  });
  for (QTreeWidgetItem* row : rows) list.addTopLevelItem(row);
  list.header()->setSortIndicatorShown(true);
  list.header()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

}  // namespace pages
