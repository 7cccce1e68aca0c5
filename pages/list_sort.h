// The report lists of the pages: their common set-up, the texts between the
// core (Windows-1252) and the controls, and the header-click sorting: the
// first click on a column sorts ascending, each further click on it reverses
// the order, a click on another column starts ascending again.
// UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <string>

class QTreeWidgetItem;
class QWidget;

namespace shell {
class KListCtrl;
struct Msg;
}  // namespace shell

namespace pages {

// Sizes the list to its columns, its frame and a vertical scroll bar and
// centres it in the page panel, `top` and `height` as given.
void PlaceListInPanel(shell::KListCtrl& list, int top, int height);

// A message meant for `dialog` itself: posted to it, or handed to it by its
// parent page (the bar's messages arrive both ways); not one of its
// children's own input or notices.
bool IsOwnMessage(const QWidget* dialog, const shell::Msg& msg);

// Single selection of whole rows, no editing by the view, fixed columns of
// the given widths, the header in the design's bold font calling
// `on_header_click` (none: the header does not take clicks).
void SetUpReportList(shell::KListCtrl& list, const QStringList& headers, std::initializer_list<int> widths,
                     std::function<void(int)> on_header_click);

// Applies a click on `column` to the last sort column and the descending
// flag and returns the flag for this sort.
bool NextSortOrder(int column, int& last_column, bool& descending);

// Reorders the rows by `less` (stable), and shows the column's arrow.
void SortRows(shell::KListCtrl& list, int column, bool descending,
              const std::function<bool(const QTreeWidgetItem*, const QTreeWidgetItem*)>& less);

}  // namespace pages
