// The header-click sorting of the pages' lists: the first click on a column
// sorts ascending, each further click on it reverses the order, a click on
// another column starts ascending again. UI thread only.
#pragma once

#include <functional>

class QTreeWidgetItem;

namespace shell {
class KListCtrl;
}

namespace pages {

// Applies a click on `column` to the last sort column and the descending
// flag and returns the flag for this sort.
bool NextSortOrder(int column, int& last_column, bool& descending);

// Reorders the rows by `less` (stable), and shows the column's arrow.
void SortRows(shell::KListCtrl& list, int column, bool descending,
              const std::function<bool(const QTreeWidgetItem*, const QTreeWidgetItem*)>& less);

}  // namespace pages
