// R7's report lists: CTtListCtrl shows a cell's whole text as a tooltip over
// the cell when the column is too narrow for it; CStatListCtrl keeps one
// CStatisticsRow per row and is merged, not rebuilt; CClientListCtrl holds
// the accepted clients, sorted by name, with a "Löschen" context menu.
//
// UI thread only.
#pragma once

#include <QTreeWidget>
#include <optional>
#include <string>

#include "isdnlib/bt_tables.h"

namespace r7 {

// A cell's tool id: ((row + 0x200000) << 10) | column, negative for every cell.
std::int32_t CellToolId(int row, int column);
int ToolIdRow(std::int32_t id);
int ToolIdColumn(std::int32_t id);

// "00:1B:..." typed by a user: six pairs of hex digits separated by ':'.
std::optional<CBtBDAddress> ParseBtAddress(const std::string& text);

class CTtListCtrl : public QTreeWidget {
 public:
  explicit CTtListCtrl(QWidget* parent = nullptr);
  void SetHasImageList(bool has) { m_bHasImageList = has; }
  // Sets a column width given in pixels of the small dialog font.
  void SetScaledColumnWidth(int column, int width);
  // The cell text is cut: its width plus the margin reaches the column width.
  bool IsTextCut(int row, int column) const;
  // The tooltip text for the point (viewport coordinates); empty when none.
  QString CellTipAt(const QPoint& point) const;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  bool m_bHasImageList = false;
};

struct CStatisticsRow {
  CStatisticsRow() = default;
  explicit CStatisticsRow(const CBtStatistics& s);

  CBtBDAddress m_Address;
  int m_nTxPower = 0;
  int m_nFieldStrength = 0;
  int m_nSnr = 0;
  int m_nQuality = 0;
  DWORD m_dwErrorsRx = 0, m_dwErrorsTx = 0;
  DWORD m_dwPacketsRx = 0, m_dwPacketsTx = 0;
  DWORD m_dwBytesRx = 0, m_dwBytesTx = 0;
  DWORD m_dwDuration = 0;
  bool m_bStale = false;
};

class CStatListCtrl : public CTtListCtrl {
 public:
  explicit CStatListCtrl(QWidget* parent = nullptr);
  void InitColumns();
  int AddRow(int index, const CStatisticsRow& row);
  void UpdateRow(int index, const CStatisticsRow& row);
  int FindRow(const CStatisticsRow& row) const;
  void MarkAllStale();
  void RemoveStaleRows();
  const CStatisticsRow* Row(int index) const;
  // The texts of columns 1 to 8 for a row.
  static QString CellText(const CStatisticsRow& row, int column);
};

class CClientListCtrl : public CTtListCtrl {
 public:
  explicit CClientListCtrl(QWidget* parent = nullptr);
  // Where the keyboard's context menu opens, in global coordinates.
  QPoint KeyboardMenuPosition() const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace r7
