#include "pages/list_sort.h"

#include <QHeaderView>
#include <algorithm>
#include <vector>

#include "shell/k_controls.h"

namespace pages {

bool NextSortOrder(int column, int& last_column, bool& descending) {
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
  std::vector<QTreeWidgetItem*> rows;
  while (list.topLevelItemCount() > 0) rows.push_back(list.takeTopLevelItem(0));
  std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return descending ? less(b, a) : less(a, b);
  });
  for (QTreeWidgetItem* row : rows) list.addTopLevelItem(row);
  list.header()->setSortIndicatorShown(true);
  list.header()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

}  // namespace pages
