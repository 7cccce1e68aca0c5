/*
 * Shows the records of gpCallDatabase in a three-column list and lets the user sort or delete
 * them. The first show runs OnInitDialog, which calls FillList; that folds neighbouring records of
 * one call into one row and keeps a sort text and the raw time for it. Deleting swaps the list for
 * a message panel, whose answer comes back as UM_MELDUNG_ANSWER. Leaving hides the dialog and
 * posts m_nResult to the parent.
 */
#include "pages/dlg_anruferliste.h"

#include <configdata/caller_list.h>
#include <configdata/config_settings.h>
#include <configdata/msn_table.h>
#include <configdata/number_filter.h>
#include <platform/codepage.h>
#include <platform/system_info.h>

#include <QHeaderView>
#include <QPainter>
#include <array>
#include <cstring>
#include <string>

#include "pages/document_access.h"
#include "pages/list_sort.h"
#include "pages/page_base.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/dlg_meldung.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"

// Null while there is no caller table; the code below tests it before each use.
CCallDatabase* gpCallDatabase = nullptr;

namespace pages {

using shell::Msg;

namespace {

constexpr int kHeadingId = 1006;
constexpr int kColumnWidths[3] = {140, 140, 85};
// Both values sit on column 0 of the item and move with it when rows are sorted, so the index into
// m_SortTexts stays right whatever the row's position.
constexpr int kItemData = Qt::UserRole;
constexpr int kTimeData = Qt::UserRole + 1;
constexpr int kPorts = 4;
constexpr unsigned kAskHeading = 21046;

QString Local(const std::string& text) {
  return DocText(text);
}

std::string FormatCallTime(std::time_t t) {
  if (gpSystemInfo != nullptr) return gpSystemInfo->FormatTime(t, true);
  static const CSystemInfo fallback;
  return fallback.FormatTime(t, true);
}

bool NewFirmware() {
  return gpSettings != nullptr && gpSettings->m_Version.IsNewFirmware();
}

// Relies on the bar's ids forming one unbroken range from BTN_OK to BTN_LOESCHEN.
bool IsBarMessage(unsigned m) {
  return m >= BTN_OK && m <= BTN_LOESCHEN;
}

}  // namespace

// Shared by all instances, so the last sorted column outlives a dialog, while the direction
// belongs to the instance. -1 means nothing was sorted yet.
int DlgAnruferliste::s_nSortColumn = -1;

DlgAnruferliste::DlgAnruferliste(QWidget* parent)
    : CPageDialog(parent, kTemplateId), m_Heading(this, kHeadingId), m_List(this, kListId) {
  hide();
}

DlgAnruferliste::~DlgAnruferliste() {
  // The panel is a child widget, so the base destructor would delete it too, but only after this
  // class's members are gone. Deleting a null pointer does nothing.
  delete m_pMeldung.data();
}

bool DlgAnruferliste::OnInitDialog() {
  QStringList heads = res::String(10012).split('\n');
  while (heads.size() < 3) heads.push_back(QString());
  if (!NewFirmware()) heads[2] = "NSt";
  SetUpReportList(m_List, heads, {kColumnWidths[0], kColumnWidths[1], kColumnWidths[2]},
                  [this](int c) { OnHeaderClick(c); });
  m_List.setMouseTracking(true);
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Anruferliste", gLayout.m_rcTitle, true);
  PlaceListInPanel(m_List, gLayout.m_rcLine[0].top() - 16, 392);
  FillList();
  m_bInitialised = true;
  return true;
}

void DlgAnruferliste::FillList() {
  // Without a table the present rows stay; with an empty one both the list and the sort texts are
  // cleared.
  if (gpCallDatabase == nullptr) return;
  m_List.clear();
  m_SortTexts.clear();
  if (gpCallDatabase->GetRecordCount() < 1) return;
  const bool new_firmware = NewFirmware();
  std::string previous_number;
  std::time_t previous_time = 0;
  int row = -1;
  std::array<bool, kPorts> marks{};
  CCallRecord record;
  for (long n = gpCallDatabase->ReadFirst(record); n > 0; n = gpCallDatabase->ReadNext(record)) {
    const std::string digits = FilterNumber(record.GetNumber(), 0);
    const uint32_t own_port = record.GetSlot();
    const int msn = static_cast<int>(record.GetSlotMsn());
    uint32_t port = own_port;
    // The first of ports 0 and 1 that has this MSN assigned wins; if neither has, the record's own
    // slot stands.
    ReadMsnTable([&](const CMsnTable& table) {
      for (int p = 0; p < 2; ++p) {
        if (table.IsAssigned(p, msn)) {
          port = static_cast<uint32_t>(p);
          return;
        }
      }
    });
    // A port index from the table is used only inside the four ports.
    if (port < kPorts) marks[port] = true;
    // Only neighbours are compared: the same number and second further apart in the table gets a
    // row of its own. New firmware drops the repeat; otherwise its port is added to the row. Slot
    // 0 followed by slot 1, with the MSN on neither port, turns the third column into "1, 2".
    if (row >= 0 && digits == previous_number && record.GetTime() == previous_time) {
      if (new_firmware) continue;
      QString ports;
      for (int p = 0; p < kPorts; ++p) {
        if (marks[static_cast<size_t>(p)]) ports += QString::asprintf("%d, ", p + 1);
      }
      if (ports.endsWith(", ")) ports.chop(2);
      m_List.SetItemText(row, 2, ports);
      // While filling, row equals the index in m_SortTexts, because both start empty and grow
      // together. The port text is replaced here too, so sorting by column 2 follows what is
      // shown.
      QStringList lines = m_SortTexts[row].split('\n');
      lines.back() = ports;
      m_SortTexts[row] = lines.join('\n');
      continue;
    }
    // A new row starts with its own slot alone; marks collected for the previous row must not leak
    // into it.
    marks.fill(false);
    const QString msn_text =
        record.GetMsn().empty() ? QString::asprintf("NSt %u", own_port + 1) : Local(record.GetMsn());
    if (own_port < kPorts) marks[own_port] = true;
    const QString number = Local(digits);
    const QString time = Local(FormatCallTime(record.GetTime()));
    row = m_List.InsertItem(m_List.GetItemCount(), number);
    m_List.SetItemText(row, 1, time);
    m_List.SetItemText(row, 2, msn_text);
    QTreeWidgetItem* item = m_List.topLevelItem(row);
    item->setData(0, kItemData, static_cast<int>(m_SortTexts.size()));
    item->setData(0, kTimeData, static_cast<qlonglong>(record.GetTime()));
    m_SortTexts.push_back(number + "\n" + time + "\n" + msn_text);
    previous_number = digits;
    previous_time = record.GetTime();
  }
  gpCallDatabase->Close(false);
}

void DlgAnruferliste::OnShowWindow(bool show) {
  if (show) {
    // Set up on the first show only; later shows keep the rows and their order.
    if (!m_bInitialised) OnInitDialog();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(20205);
  } else {
    // An open question does not survive hiding, so the page cannot come back with a stale panel.
    CloseMeldung();
  }
  if (gpBtnLoeschen != nullptr) {
    gpBtnLoeschen->setVisible(show);
    gpBtnLoeschen->update();
  }
}

// Heading, list and the delete and help buttons go together, to make room for the message panel
// and to bring everything back after its answer.
void DlgAnruferliste::ShowList(bool show) {
  m_bListHidden = show ? 0 : 1;
  m_Heading.setVisible(show);
  m_List.setVisible(show);
  if (gpBtnLoeschen != nullptr) gpBtnLoeschen->setVisible(show);
  if (gpBtnHilfe != nullptr) gpBtnHilfe->setVisible(show);
  update();
}

void DlgAnruferliste::AskDeleteAll() {
  // Removes an earlier panel first, so at most one question is open.
  CloseMeldung();
  ShowList(false);
  m_pMeldung = new shell::DlgMeldung(this, 2);
  m_pMeldung->MoveWindow(QRect(QPoint(0, 0), size()));
  m_pMeldung->SetMessage(2);
  m_pMeldung->Create();
}

void DlgAnruferliste::CloseMeldung() {
  if (!m_pMeldung) return;
  shell::DlgMeldung* m = m_pMeldung.data();
  // Cleared before the panel is hidden, so a nested call finds nothing left to close.
  m_pMeldung = nullptr;
  m->ShowWindow(false);
  // It may be answering from inside its own handler.
  m->deleteLater();
}

void DlgAnruferliste::OnOK() {
  // Goes straight to the panel as if its button had been pressed; with no question open, nothing
  // happens.
  if (m_pMeldung) m_pMeldung->PreTranslateMessage(Msg{BTN_OK, 0, 0, {}, m_pMeldung.data()});
}

void DlgAnruferliste::OnCancel() {
  if (m_pMeldung) m_pMeldung->PreTranslateMessage(Msg{BTN_ABBRECHEN, 0, 0, {}, m_pMeldung.data()});
}

void DlgAnruferliste::OnHeaderClick(int column) {
  if (column < 0 || column > 2) return;
  bool descending = m_bDescending != 0;
  descending = NextSortOrder(column, s_nSortColumn, descending);
  m_bDescending = descending ? 1 : 0;
  SortRows(m_List, column, descending, [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    // The time column by the call times the rows keep, not by their text.
    if (column == 1) return a->data(0, kTimeData).toLongLong() < b->data(0, kTimeData).toLongLong();
    // Picks the column's line out of the stored sort text. strcmp compares bytes, not values, so
    // "10" comes before "9"; a missing line counts as empty and comes first.
    const auto text = [&](const QTreeWidgetItem* it) {
      const int i = it->data(0, kItemData).toInt();
      const QStringList lines = i >= 0 && i < m_SortTexts.size() ? m_SortTexts[i].split('\n') : QStringList();
      return ToDocText(column < lines.size() ? lines[column] : QString());
    };
    return std::strcmp(text(a).c_str(), text(b).c_str()) < 0;
  });
}

void DlgAnruferliste::ColumnHelp(const Msg& msg) {
  if (gpInfoFenster == nullptr || msg.hwnd != m_List.viewport()) return;
  const int x = shell::LoWord(msg.lParam);
  // Starts left of the viewport by the scrolled distance. With widths 140, 140 and 85 scrolled by
  // 20, the right edges are 120, 260 and 345, so x = 125 lies in column 1 and shows text 20207.
  int right = -m_List.header()->offset();
  for (int c = 0; c < 3; ++c) {
    right += m_List.GetColumnWidth(c);
    if (x < right) {
      gpInfoFenster->SetText(20206 + c);
      return;
    }
  }
}

bool DlgAnruferliste::PreTranslateMessage(const Msg& msg) {
  const bool own = IsOwnMessage(this, msg);
  if (own && msg.message == UM_MELDUNG_ANSWER) {
    // Only OK to the delete question empties the table; any other answer just closes the panel.
    // m_nResult then stays at kResultDeleted, so the parent learns of it however the page is left
    // later.
    if (msg.wParam == kAskHeading && msg.lParam == BTN_OK && gpCallDatabase != nullptr) {
      gpCallDatabase->DeleteAll();
      m_nResult = kResultDeleted;
      FillList();
    }
    CloseMeldung();
    ShowList(true);
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(20205);
    return true;
  }
  // While a question is open the panel gets the mouse, OK and Zurück. The page's own bar messages
  // end here even when they were not passed on, so neither leaving nor a second delete can start
  // underneath.
  if (m_pMeldung) {
    if (shell::IsMouseMessage(msg.message) ||
        (own && (msg.message == BTN_OK || msg.message == BTN_ZURUECK))) {
      m_pMeldung->PreTranslateMessage(msg);
    }
    if (own && IsBarMessage(msg.message)) return true;
  }
  if (m_List.PreTranslateMessage(msg)) return true;
  if (own) {
    switch (msg.message) {
      case BTN_LOESCHEN:
        if (msg.wParam == 1) AskDeleteAll();
        return true;
      case BTN_OK:
      case BTN_ZURUECK:
      case BTN_ABBRECHEN:
        ShowWindow(false);
        shell::PostToWindow(parentWidget(), UM_PAGE_DONE, msg.message, static_cast<shell::LPARAM>(m_nResult));
        return true;
      // Help leaves for the overview page and posts no UM_PAGE_DONE.
      case BTN_HILFE:
        ShowWindow(false);
        shell::PostToWindow(parentWidget(), UM_REQUEST, PAGE_UEBERSICHT, 0);
        return true;
      case shell::WM_TIMER:
        return true;
      default:
        break;
    }
  }
  if (msg.message == shell::WM_MOUSEMOVE) ColumnHelp(msg);
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgAnruferliste::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
}

}  // namespace pages
