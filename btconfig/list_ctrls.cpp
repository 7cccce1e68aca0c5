/*
 * Provides the tree-based lists of the program. A common base scales column widths and shows a
 * tooltip for cells whose text does not fit. The statistics list keeps a copy of each row's data
 * inside its tree item and offers the marking, searching, updating and removing steps that a merge
 * is made of. The client list adds a context menu whose command goes to the window around it.
 * Helpers pack cell positions into numbers and parse Bluetooth addresses.
 */
#include "btconfig/list_ctrls.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <algorithm>

#include "btconfig/ap_page.h"
#include "btconfig/international.h"
#include "btconfig/r7_strings.h"
#include "platform/codepage.h"

namespace r7 {

enum : unsigned { ID_CLIENT_DELETE_CMD = 32771 };

// Packs the row into bits 10 to 30 and the column into bits 0 to 9. The added 0x200000 lands in
// bit 31, so each id is negative and never 0. Row 3, column 2 gives 0x80000C02.
std::int32_t CellToolId(int row, int column) {
  const auto id =
      ((static_cast<std::uint32_t>(row) + 0x200000u) << 10) | (static_cast<std::uint32_t>(column) & 0x3FFu);
  return static_cast<std::int32_t>(id);
}
int ToolIdRow(std::int32_t id) {
  // The mask of 21 bits drops the marker bit and leaves the row; rows must stay below 0x200000 to
  // come back unchanged.
  return static_cast<int>((static_cast<std::uint32_t>(id) >> 10) & 0x1FFFFF);
}
int ToolIdColumn(std::int32_t id) {
  return static_cast<int>(static_cast<std::uint32_t>(id) & 0x3FF);
}

std::optional<CBtBDAddress> ParseBtAddress(const std::string& text) {
  // Six pairs of digits and five colons make 17 characters; this check also keeps all the indexes
  // below in range.
  if (text.size() != 17) return std::nullopt;
  BYTE bytes[6];
  for (int i = 0; i < 6; ++i) {
    const std::size_t p = static_cast<std::size_t>(i) * 3;
    if (i < 5 && text[p + 2] != ':') return std::nullopt;
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = hex(text[p]), lo = hex(text[p + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "01:02:03:04:05:06", bytes[5] becomes 0x01 and bytes[0] becomes 0x06.
    bytes[5 - i] = static_cast<BYTE>(hi * 16 + lo);  // the text starts with the sixth byte
  }
  return CBtBDAddress(bytes);
}

CTtListCtrl::CTtListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Keeps the last column at its set width, which IsTextCut compares with.
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
}

void CTtListCtrl::SetScaledColumnWidth(int column, int width) {
  // The widths are meant for a font with digits 6 pixels wide; wider fonts
  // get wider columns, and a header text always fits.
  const double scale = std::max(1.0, fontMetrics().horizontalAdvance(QStringLiteral("0123456789")) / 60.0);
  // Reads the header text, so that text has to be set before the width.
  const int title = header()->fontMetrics().horizontalAdvance(headerItem()->text(column)) + 24;
  // If ten digits measure 72 pixels, the scale is 1.2 and a width of 110 becomes 132, unless the
  // title needs more.
  setColumnWidth(column, std::max(static_cast<int>(width * scale + 0.5), title));
}

bool CTtListCtrl::IsTextCut(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || column < 0 || column >= columnCount()) return false;
  // The allowance covers the cell's padding, and in column 0 the image as well.
  const int margin = 11 + (column == 0 && m_bHasImageList ? 21 : 0);
  const int width = fontMetrics().horizontalAdvance(item->text(column)) + margin;
  // Equality counts as cut: a 100 pixel text outside column 0 needs a column of at least 112
  // pixels to go without a tip.
  return width >= columnWidth(column);
}

QString CTtListCtrl::CellTipAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  // Only top-level rows are answered, because the row number is used with topLevelItem.
  if (!index.isValid() || index.parent().isValid()) return {};
  if (!IsTextCut(index.row(), index.column())) return {};
  return topLevelItem(index.row())->text(index.column());
}

bool CTtListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = CellTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      // Over the cell text itself.
      const QModelIndex index = indexAt(help->pos());
      QRect cell = visualRect(index);
      if (index.column() == 0 && m_bHasImageList) cell.setLeft(cell.left() + 16);
      // The rectangle is in viewport coordinates; the tip disappears when the mouse leaves it.
      QToolTip::showText(viewport()->mapToGlobal(cell.topLeft()), tip, viewport(),
                         cell.adjusted(0, 0, 100, 0));
    }
    // Tooltip events end here even without a tip, so the base class shows none of its own.
    return true;
  }
  return QTreeWidget::viewportEvent(event);
}

// Copies the values, so a row does not depend on the statistics table after this.
CStatisticsRow::CStatisticsRow(const CBtStatistics& s)
    : m_Address(s.m_Address),
      m_nTxPower(s.m_nTxPower),
      m_nFieldStrength(s.m_nFieldStrength),
      m_nSnr(s.m_wSnr),
      m_nQuality(s.m_wQuality),
      m_dwErrorsRx(s.m_dwErrorsRx),
      m_dwErrorsTx(s.m_dwErrorsTx),
      m_dwPacketsRx(s.m_dwPacketsRx),
      m_dwPacketsTx(s.m_dwPacketsTx),
      m_dwBytesRx(s.m_dwBytesRx),
      m_dwBytesTx(s.m_dwBytesTx),
      m_dwDuration(s.m_dwDuration) {}

namespace {

// The row object lives in its item and goes with it.
class StatItem final : public QTreeWidgetItem {
 public:
  explicit StatItem(const CStatisticsRow& row) : m_Row(row) {}
  CStatisticsRow m_Row;
};

// Received comes before sent, as in "1.450.000 / 320".
QString Pair(DWORD rx, DWORD tx) {
  return QString::fromStdString(FormatGroupedNumber(rx) + " / " + FormatGroupedNumber(tx));
}

}  // namespace

CStatListCtrl::CStatListCtrl(QWidget* parent) : CTtListCtrl(parent) {}

void CStatListCtrl::InitColumns() {
  struct Column {
    unsigned text;
    Qt::Alignment alignment;
    int width;
  };
  // The order must match the cases of CellText, and the count of 9 is repeated in the loops of
  // AddRow and UpdateRow.
  const Column columns[] = {
      {IDS_BT_ADDRESS, Qt::AlignLeft, 110}, {IDS_DURATION, Qt::AlignRight, 50},
      {IDS_TX_POWER, Qt::AlignRight, 90},   {IDS_FIELD_STRENGTH, Qt::AlignRight, 70},
      {IDS_SNR, Qt::AlignRight, 90},        {IDS_QUALITY, Qt::AlignRight, 70},
      {IDS_ERRORS, Qt::AlignHCenter, 90},   {IDS_PACKETS, Qt::AlignHCenter, 90},
      {IDS_BYTES, Qt::AlignHCenter, 110},
  };
  setColumnCount(9);
  QTreeWidgetItem* head = headerItem();
  for (int i = 0; i < 9; ++i) {
    // The title is set before SetScaledColumnWidth, which measures it.
    head->setText(i, LoadString(columns[i].text));
    head->setTextAlignment(i, columns[i].alignment | Qt::AlignVCenter);
    SetScaledColumnWidth(i, columns[i].width);
  }
}

QString CStatListCtrl::CellText(const CStatisticsRow& row, int column) {
  switch (column) {
    case 0:
      return QString::fromStdString(row.m_Address.Format());
    case 1: {
      std::string text;
      gInternational.FormatDuration(text, row.m_dwDuration, 1);
      return QString::fromStdString(text);
    }
    case 2:
      return QStringLiteral("%1 dB").arg(row.m_nTxPower);
    case 3:
      return QStringLiteral("%1 dB").arg(row.m_nFieldStrength);
    case 4:
      return QStringLiteral("%1 dB").arg(row.m_nSnr);
    case 5:
      return QStringLiteral("%1 %").arg(row.m_nQuality);
    case 6:
      return Pair(row.m_dwErrorsRx, row.m_dwErrorsTx);
    case 7:
      return Pair(row.m_dwPacketsRx, row.m_dwPacketsTx);
    case 8:
      return Pair(row.m_dwBytesRx, row.m_dwBytesTx);
    default:
      return {};
  }
}

// An index out of range appends the row. The tree owns the new item, and the result is the
// position where the item really is.
int CStatListCtrl::AddRow(int index, const CStatisticsRow& row) {
  if (index < 0 || index > topLevelItemCount()) index = topLevelItemCount();
  auto* item = new StatItem(row);
  item->m_Row.m_bStale = false;
  for (int c = 0; c < 9; ++c) {
    item->setText(c, CellText(row, c));
    item->setTextAlignment(c, Qt::Alignment(headerItem()->textAlignment(c)));
  }
  insertTopLevelItem(index, item);
  return indexOfTopLevelItem(item);
}

// Refreshes a row in place. Column 0 is left alone because rows are matched by address, which is
// therefore kept when the rest of the data is replaced.
void CStatListCtrl::UpdateRow(int index, const CStatisticsRow& row) {
  auto* item = dynamic_cast<StatItem*>(topLevelItem(index));
  if (item == nullptr) return;
  for (int c = 1; c < 9; ++c) item->setText(c, CellText(row, c));
  const CBtBDAddress address = item->m_Row.m_Address;
  item->m_Row = row;
  item->m_Row.m_Address = address;
}

// Compares addresses only, never the measured values; -1 means not found.
int CStatListCtrl::FindRow(const CStatisticsRow& row) const {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const CStatisticsRow* r = Row(i);
    if (r != nullptr && r->m_Address == row.m_Address) return i;
  }
  return -1;
}

void CStatListCtrl::MarkAllStale() {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (auto* item = dynamic_cast<StatItem*>(topLevelItem(i))) item->m_Row.m_bStale = true;
  }
}

void CStatListCtrl::RemoveStaleRows() {
  for (int i = 0; i < topLevelItemCount();) {
    const CStatisticsRow* r = Row(i);
    if (r != nullptr && r->m_bStale) {
      // takeTopLevelItem passes ownership to the caller, hence the delete. The index stays, since
      // the next row has moved into this place.
      delete takeTopLevelItem(i);
    } else {
      ++i;
    }
  }
}

// Null for an index out of range. The pointer refers to data inside the item and becomes invalid
// when the row is removed.
const CStatisticsRow* CStatListCtrl::Row(int index) const {
  auto* item = dynamic_cast<const StatItem*>(topLevelItem(index));
  return item != nullptr ? &item->m_Row : nullptr;
}

CClientListCtrl::CClientListCtrl(QWidget* parent) : CTtListCtrl(parent) {
  // Several clients can be selected at once; the menu command carries no row itself.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  header()->setSectionsClickable(false);
  header()->setSortIndicatorShown(false);
}

QPoint CClientListCtrl::KeyboardMenuPosition() const {
  // A menu opened by key has no useful mouse position, so it appears near the upper left corner of
  // the list.
  return viewport()->mapToGlobal(QPoint(5, 5));
}

void CClientListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint at =
      event->reason() == QContextMenuEvent::Keyboard ? KeyboardMenuPosition() : event->globalPos();
  QMenu menu(this);
  QAction* remove = menu.addAction(QStringLiteral("Löschen"));
  remove->setObjectName(QString::number(ID_CLIENT_DELETE_CMD));
  // The command goes to the dialog that holds the list.
  if (menu.exec(at) == remove) PostCommand(window(), ID_CLIENT_DELETE_CMD);
}

}  // namespace r7
