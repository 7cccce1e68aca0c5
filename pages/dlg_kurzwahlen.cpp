/*
 * Edits, sorts, prints, exports, imports and clears the speed-dial list held in gpHotDialList. The
 * list control is a working copy: FillList loads it, cell edits change only it, and SaveData
 * writes it back on BTN_OK. Import and clearing act on gpHotDialList itself, after which the rows
 * are filled again. The options panel posts its choice to the page, which runs it after SaveData
 * has stored the rows. A message panel may then ask or report; FinishPending waits for its answer
 * before it ends the page with the button held in m_nPendingDone.
 */
#include "pages/dlg_kurzwahlen.h"

#include <configdata/config_settings.h>
#include <configdata/hotdial_list.h>
#include <configdata/print_dc.h>
#include <platform/codepage.h>
#include <platform/path_util.h>

#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pages/document_access.h"
#include "pages/list_sort.h"
#include "pages/page_base.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/dlg_meldung.h"
#include "shell/file_dialog.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/printer.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"

namespace pages {

using shell::LPARAM;
using shell::Msg;
using shell::WPARAM;

namespace {

constexpr int kHeadingId = 1006;
constexpr int kColumnWidths[4] = {60, 80, 65, 130};
constexpr int kItemData = Qt::UserRole;
constexpr unsigned kVkF2 = shell::VK_F1 + 1;
constexpr unsigned kVkF4 = shell::VK_F1 + 3;

// Texts of the message panel over the speed-dial page.
constexpr unsigned kMeldungHeading = 21510;
constexpr unsigned kDeleteTitle = 21511, kDeleteText = 21512;
constexpr unsigned kExportTitle = 21513, kExportDone = 21514, kExportFailed = 21515;
constexpr unsigned kImportTitle = 21516, kImportDone = 21517, kImportFailed = 21518;
constexpr unsigned kPrintTitle = 21519, kPrintFailed = 21520;

// What the message panel's answer continues.
enum MeldungStep { kStepNone = 0, kStepConfirmDelete = 1, kStepReport = 2 };

std::function<bool()>& BlockModeQuery() {
  // A function-local static is built on first use, so the query can be set during start-up
  // whatever the order in which other statics are built.
  static std::function<bool()> query;
  return query;
}

bool BlockMode() {
  const auto& q = BlockModeQuery();
  // Until a query is set, block mode counts as off.
  return q && q();
}

QString Local(const std::string& text) {
  return DocText(text);
}

std::string Core(const QString& text) {
  return ToDocText(text);
}

bool IsBarMessage(unsigned m) {
  // Relies on the ids of the bar buttons lying in one run from BTN_OK to BTN_LOESCHEN; an id
  // outside it would not be passed on to an open panel.
  return m >= BTN_OK && m <= BTN_LOESCHEN;
}

}  // namespace

// Static, so it is shared by the page objects, unlike the direction in m_bDescending. It starts at
// -1, which matches no column.
int DlgKurzwahlen::s_nSortColumn = -1;

// ---- DlgOptionenKurzwahl ----------------------------------------------------

DlgOptionenKurzwahl::DlgOptionenKurzwahl(DlgKurzwahlen* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, kHeadingId),
      m_Print(this, 1104),
      m_ImportExport(this, 1105),
      m_Delete(this, 1106),
      m_RadioPrint(this, 1014),
      m_RadioExport(this, 1011),
      m_RadioImport(this, 1012),
      m_RadioDelete(this, 1154) {
  hide();
  for (shell::KCheckButton* r : {&m_RadioPrint, &m_RadioExport, &m_RadioImport, &m_RadioDelete}) {
    QObject::connect(r, &QAbstractButton::clicked, this, [] { SetEditMode(); });
  }
}

bool DlgOptionenKurzwahl::OnInitDialog() {
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Kurzwahl / Optionen", gLayout.m_rcTitle, true);
  const auto place_radio = [](shell::KCheckButton& r, const char* text, const QRect& rect) {
    SetUpRadio(r, QString::fromUtf8(text), 0, rect);
  };
  PlaceStatic(m_Print, "Drucken", gLayout.m_rcLine[0], true);
  place_radio(m_RadioPrint, "Kurzwahl-Liste drucken", gLayout.m_rcLine[1]);
  PlaceStatic(m_ImportExport, "Import - Export", gLayout.m_rcLine[3], true);
  place_radio(m_RadioExport, "Kurzwahl-Liste exportieren", gLayout.m_rcLine[4]);
  place_radio(m_RadioImport, "Kurzwahl-Liste importieren", gLayout.m_rcLine[5]);
  PlaceStatic(m_Delete, "Löschen", gLayout.m_rcLine[7], true);
  place_radio(m_RadioDelete, "Gesamte Kurzwahl-Liste löschen", gLayout.m_rcLine[8]);
  // Indexed by m_nChoice, so the order here has to match the values ReadChoice stores. The clamp
  // turns a value outside 0 to 3 into the nearest end.
  shell::KCheckButton* radios[] = {&m_RadioPrint, &m_RadioExport, &m_RadioImport, &m_RadioDelete};
  radios[std::clamp(m_nChoice, 0, 3)]->setChecked(true);
  return true;
}

void DlgOptionenKurzwahl::OnShowWindow(bool show) {
  if (show && gpInfoFenster != nullptr) gpInfoFenster->SetText(21072);
  SetViewMode(show ? 1 : 0);
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(!show);
  if (gpBtnOk != nullptr) gpBtnOk->setEnabled(true);
}

void DlgOptionenKurzwahl::ReadChoice() {
  if (m_RadioPrint.isChecked()) m_nChoice = kPrint;
  if (m_RadioExport.isChecked()) m_nChoice = kExport;
  if (m_RadioImport.isChecked()) m_nChoice = kImport;
  if (m_RadioDelete.isChecked()) m_nChoice = kDeleteAll;
}

bool DlgOptionenKurzwahl::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      ReadChoice();
      if (gpSettings != nullptr) gpSettings->SetModified(1);
      ShowWindow(false);
      // Posted rather than run here, so the page deals with the choice after it has finished its
      // own BTN_OK and SaveData has stored the rows.
      shell::PostToWindow(parentWidget(), UM_OPTION_RESULT, BTN_OK, m_nChoice);
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      shell::PostToWindow(parentWidget(), UM_OPTION_RESULT, msg.message, m_nChoice);
      return true;
    case BTN_HILFE:
      ShowWindow(false);
      shell::PostToWindow(parentWidget(), UM_REQUEST, PAGE_UEBERSICHT, 0);
      return true;
    default:
      break;
  }
  if (shell::IsMouseMessage(msg.message)) {
    // Each radio sees the message even after one has taken it, because the call stands before the
    // || and is not cut short.
    bool taken = false;
    for (shell::KCheckButton* r : {&m_RadioPrint, &m_RadioExport, &m_RadioImport, &m_RadioDelete})
      taken = r->PreTranslateMessage(msg) || taken;
    if (taken) return true;
  }
  return false;
}

void DlgOptionenKurzwahl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, 11);
}

// ---- DlgKurzwahlen ------------------------------------------------------------

DlgKurzwahlen::DlgKurzwahlen(QWidget* parent)
    : CPageDialog(parent, kTemplateId), m_Heading(this, kHeadingId), m_List(this, kListId) {
  hide();
}

DlgKurzwahlen::~DlgKurzwahlen() {
  // All three go before members such as m_List are destroyed; a null pointer makes its delete a
  // no-op.
  delete m_pEdit.data();
  delete m_pOptionen.data();
  delete m_pMeldung.data();
}

void DlgKurzwahlen::SetBlockModeQuery(std::function<bool()> query) {
  BlockModeQuery() = std::move(query);
}

bool DlgKurzwahlen::OnInitDialog() {
  // In block mode the numbers come out of the block first, so that FillList shows them; SaveData
  // goes the other way with NumbersToBlock.
  if (gpHotDialList != nullptr && BlockMode()) gpHotDialList->NumbersFromBlock();
  SetUpReportList(m_List, res::String(10011).split('\n'),
                  {kColumnWidths[0], kColumnWidths[1], kColumnWidths[2], kColumnWidths[3]},
                  [this](int c) { OnHeaderClick(c); });
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Kurzwahlen", gLayout.m_rcTitle, true);
  PlaceListInPanel(m_List, gLayout.m_rcLine[0].top() - 16, 392);
  FillList();
  m_bInitialised = true;
  return true;
}

void DlgKurzwahlen::FillList() {
  // The editor sits on a row that clear() is about to delete.
  CloseEditor();
  m_List.clear();
  for (int i = 0; i < kRows; ++i) {
    m_List.InsertItem(i, QString::asprintf("%02d", i));
    QTreeWidgetItem* row = m_List.topLevelItem(i);
    // The entry's index travels with the row, so that SaveData finds the entry again after a sort
    // has moved the row.
    row->setData(0, kItemData, i);
    if (gpHotDialList == nullptr) continue;
    m_List.SetItemText(i, 1, Local(gpHotDialList->GetVanity(i)));
    m_List.SetItemText(i, 2, Local(gpHotDialList->GetName(i)));
    m_List.SetItemText(i, 3, Local(gpHotDialList->GetNumber(i)));
  }
}

int DlgKurzwahlen::RowIndex(int row) const {
  const QTreeWidgetItem* item = m_List.topLevelItem(row);
  if (item == nullptr) return -1;
  bool ok = false;
  const int i = item->data(0, kItemData).toInt(&ok);
  return ok ? i : -1;
}

int DlgKurzwahlen::SelectionMark() const {
  const QList<QTreeWidgetItem*> sel = m_List.selectedItems();
  // A row position as shown, not an entry index; RowIndex turns one into the other.
  return sel.isEmpty() ? -1 : m_List.indexOfTopLevelItem(sel.front());
}

void DlgKurzwahlen::OnShowWindow(bool show) {
  m_bShown = show;
  if (show) {
    if (!m_bInitialised) OnInitDialog();
    // Each showing reloads the rows from gpHotDialList, so cells changed but not yet stored do not
    // survive it.
    FillList();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(21071);
    if (gpBtnOptionen != nullptr) gpBtnOptionen->SetHelpId(20232);
  } else {
    CloseOptions();
  }
  SetViewMode(show ? 1 : 0);
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(show);
}

// Deletes without a Commit; callers that want to keep the typed text commit first, as SaveData and
// OpenOptions do.
void DlgKurzwahlen::CloseEditor() {
  delete m_pEdit.data();
  m_pEdit = nullptr;
}

void DlgKurzwahlen::EditCell(int row, int column) {
  QTreeWidgetItem* item = m_List.topLevelItem(row);
  if (item == nullptr || column < 0 || column > 3) return;
  m_List.scrollToItem(item);
  // Making the row current also selects it, and CheckVanity ignores the editor's moves while no
  // row is selected.
  m_List.setCurrentItem(item);
  CloseEditor();
  m_nEditItem = row;
  m_nEditSubItem = column;
  m_pEdit = new shell::KListEdit(&m_List, row, column);
  if (column == 1) {
    m_pEdit->SetMaxLength(static_cast<int>(CHotDialList::kVanityChars));
    m_pEdit->setMaxLength(static_cast<int>(CHotDialList::kVanityChars));
  }
  SetEditMode();
}

void DlgKurzwahlen::OnDoubleClick(int row, int column) {
  if (row < 0) return;
  const int n = m_List.GetItemCount();
  // Before the clicked cell opens, two rows with the same vanity have to be settled: with equal
  // texts in rows 3 and 8, a double click on any row opens the vanity of row 8. Texts are compared
  // here without regard to case, whereas CheckVanity compares the digits.
  for (int r = 0; r < n; ++r) {
    const QString a = m_List.GetItemText(r, 1);
    if (a.isEmpty()) continue;
    for (int s = 0; s < n; ++s) {
      if (s == r) continue;
      const QString b = m_List.GetItemText(s, 1);
      if (!b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0) {
        EditCell(s, 1);
        return;
      }
    }
  }
  EditCell(row, column == 0 ? 1 : column);
}

bool DlgKurzwahlen::OnKeyDown(unsigned vk) {
  const int mark = SelectionMark();
  switch (vk) {
    case shell::VK_DELETE:
      if (mark >= 0) {
        for (int c = 1; c <= 3; ++c) m_List.SetItemText(mark, c, QString());
      }
      SetEditMode();
      return true;
    case kVkF2:
      if (mark >= 0) EditCell(mark, 1);
      return true;
    case kVkF4:
      for (int r = 0; r < m_List.GetItemCount(); ++r) {
        // Goes by the number column: the first row without a number opens at its vanity, and with
        // none free nothing happens.
        if (m_List.GetItemText(r, 3).isEmpty()) {
          EditCell(r, 1);
          break;
        }
      }
      return true;
    default:
      return false;
  }
}

void DlgKurzwahlen::OnOK() {
  if (m_pEdit) {
    m_pEdit->MoveNext();
    return;  // the editor deletes itself when its edit ends
  }
  const int mark = SelectionMark();
  if (mark >= 0) EditCell(mark, 1);
}

void DlgKurzwahlen::OnCancel() {
  if (m_pEdit) {
    m_pEdit->ShowWindow(false);
    return;
  }
  PostMessage(BTN_ZURUECK, 0, 0);
}

int DlgKurzwahlen::SaveData() {
  // With an editor open, OK only ends the edit. The return value 1 tells PreTranslateMessage to
  // keep the page open, and a second OK stores the rows.
  if (m_pEdit) {
    m_pEdit->Commit();
    CloseEditor();
    return 1;
  }
  if (gpHotDialList == nullptr) return 0;
  for (int row = 0; row < m_List.GetItemCount(); ++row) {
    // After a sort row 0 may show entry 7; its cells then go to entry 7, not to entry 0.
    const int k = RowIndex(row);
    if (k < 0 || k >= kRows) continue;
    gpHotDialList->SetEntry(k, Core(m_List.GetItemText(row, 3)), Core(m_List.GetItemText(row, 1)));
    gpHotDialList->SetName(k, Core(m_List.GetItemText(row, 2)));
  }
  // Runs after the loop has put the new numbers into the list; any earlier, the block would be
  // given the old ones.
  if (BlockMode()) gpHotDialList->NumbersToBlock();
  gpHotDialList->SetModified(true);
  if (gpSettings != nullptr) gpSettings->SetModified(1);
  return 0;
}

void DlgKurzwahlen::CheckVanity(int item, int sub) {
  // A selected row also means that n is at least 1, which the clamp below needs: with n = 0 its
  // upper bound would lie below its lower one.
  if (SelectionMark() < 0) return;
  const int n = m_List.GetItemCount();
  // The editor's moves are bounded to the list's rows.
  const int row = std::clamp(item, 0, n - 1);
  if (sub == 0) {
    // A move to column 0, left of the vanity, goes on at the number of the row above; from row 0
    // there is nowhere to go and the edit ends.
    if (row > 0) EditCell(row - 1, 3);
    return;
  }
  if (sub >= 4) return;  // past the last column: the edit ends
  if (sub == -1) {
    std::vector<std::string> digits(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
      std::string d;
      CHotDialList::VanityToDigits(Core(m_List.GetItemText(r, 1)), d);
      // Empty cells stay out of the comparison, or unused rows would count as duplicates of each
      // other.
      digits[static_cast<size_t>(r)] = m_List.GetItemText(r, 1).isEmpty() ? std::string() : d;
    }
    for (int r = 0; r < n; ++r) {
      if (digits[static_cast<size_t>(r)].empty()) continue;
      for (int s = r + 1; s < n; ++s) {
        if (digits[static_cast<size_t>(r)] == digits[static_cast<size_t>(s)]) {
          // The user must change the vanity just typed.
          EditCell(row, 1);
          return;
        }
      }
    }
    return;
  }
  EditCell(row, sub);
}

void DlgKurzwahlen::OnHeaderClick(int column) {
  if (column < 0 || column > 3) return;
  // Sorting moves the rows, while the editor is tied to a row number.
  CloseEditor();
  bool descending = m_bDescending != 0;
  descending = NextSortOrder(column, s_nSortColumn, descending);
  m_bDescending = descending ? 1 : 0;
  // By the rows' texts as shown, so cells edited but not stored yet sort
  // where they stand; byte order of the texts as the list keeps them.
  const auto key = [column](const QTreeWidgetItem* it) {
    // Zero padding makes the byte comparison follow the numbers: "009" sorts before "010", whereas
    // "9" would come after "10".
    return column == 0 ? QString::asprintf("%03d", it->data(0, kItemData).toInt()) : it->text(column);
  };
  SortRows(m_List, column, descending, [&](const QTreeWidgetItem* x, const QTreeWidgetItem* y) {
    return std::strcmp(Core(key(x)).c_str(), Core(key(y)).c_str()) < 0;
  });
}

void DlgKurzwahlen::ShowList(bool show) {
  m_bListHidden = show ? 0 : 1;
  m_Heading.setVisible(show);
  m_List.setVisible(show);
}

void DlgKurzwahlen::OpenOptions() {
  // With an edit open, the first request only keeps and closes it; the options open on the next
  // one.
  if (m_pEdit) {
    m_pEdit->Commit();
    CloseEditor();
    return;
  }
  if (m_pOptionen) return;
  ShowList(false);
  m_pOptionen = new DlgOptionenKurzwahl(this);
  m_pOptionen->MoveWindow(QRect(QPoint(0, 0), size()));
  m_pOptionen->Create();
}

void DlgKurzwahlen::CloseOptions() {
  if (!m_pOptionen) return;
  DlgOptionenKurzwahl* o = m_pOptionen.data();
  // Cleared before the panel hides, so that anything this sets off in the page finds no options
  // panel any more.
  m_pOptionen = nullptr;
  o->ShowWindow(false);
  // It may be reporting from inside its own handler.
  o->deleteLater();
}

void DlgKurzwahlen::OnOptionResult(int choice) {
  if (gpHotDialList == nullptr) return;
  switch (choice) {
    case DlgOptionenKurzwahl::kPrint: {
      shell::CPrintTarget target(this);
      // A cancelled dialog or no printer: nothing; a printout that failed is said.
      if (gpHotDialList->Print(target) == kPrintStartFailed)
        ShowMeldung(kMeldungHeading, kPrintTitle, kPrintFailed, kStepReport);
      break;
    }
    case DlgOptionenKurzwahl::kExport:
      ExportImport(false);
      break;
    case DlgOptionenKurzwahl::kImport:
      ExportImport(true);
      break;
    case DlgOptionenKurzwahl::kDeleteAll:
      ShowMeldung(kMeldungHeading, kDeleteTitle, kDeleteText, kStepConfirmDelete);
      break;
    default:
      break;
  }
}

void DlgKurzwahlen::ExportImport(bool import) {
  const std::string def = GetSpecialFolderFile(5, shell::ToPath(res::String(10083) + ".txt"));
  CFileDialogEx dlg(import, "txt", shell::PathText(def), shell::OFN_HIDEREADONLY | shell::OFN_OVERWRITEPROMPT,
                    "Text|*.txt||", this);
  if (dlg.DoModal() != shell::IDOK) return;
  const std::string path = shell::ToPath(dlg.GetPathName());
  if (import) {
    // The list reads a missing file as empty: tell that apart first.
    const bool readable = QFileInfo(dlg.GetPathName()).isReadable();
    // An unreadable file gets -1 and so shares the failure message with any other result but 0.
    const int r = readable ? gpHotDialList->ImportText(path) : -1;
    if (r == 0) {
      if (gpSettings != nullptr) gpSettings->SetModified(1);
      FillList();
    }
    ShowMeldung(kMeldungHeading, kImportTitle, r == 0 ? kImportDone : kImportFailed, kStepReport);
  } else {
    const bool ok = gpHotDialList->ExportText(path);
    ShowMeldung(kMeldungHeading, kExportTitle, ok ? kExportDone : kExportFailed, kStepReport);
  }
}

void DlgKurzwahlen::ShowMeldung(unsigned heading, unsigned title, unsigned text, int step) {
  delete m_pMeldung.data();
  ShowList(false);
  m_nMeldungStep = step;
  m_pMeldung = new shell::DlgMeldung(this, 0);
  m_pMeldung->MoveWindow(QRect(QPoint(0, 0), size()));
  m_pMeldung->SetTexts(heading, title, text);
  if (!isVisible()) ShowWindow(true);
  m_pMeldung->Create();
  SetViewMode(1);
  if (gpBtnOk != nullptr) gpBtnOk->setEnabled(true);
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(false);
}

void DlgKurzwahlen::OnMeldungAnswer(unsigned button) {
  // Taken out before anything else, so a step is carried out once at most.
  const int step = m_nMeldungStep;
  m_nMeldungStep = kStepNone;
  if (m_pMeldung) {
    m_pMeldung->deleteLater();
    // deleteLater keeps the object alive for now, so the pointer is cleared by hand; otherwise
    // FinishPending would see an open panel and return.
    m_pMeldung = nullptr;
  }
  if (step == kStepConfirmDelete && button == BTN_OK && gpHotDialList != nullptr) {
    gpHotDialList->Reset();
    gpHotDialList->SetModified(true);
    if (gpSettings != nullptr) gpSettings->SetModified(1);
  }
  FinishPending();
}

void DlgKurzwahlen::Finish(unsigned message) {
  CloseEditor();
  ShowWindow(false);
  shell::PostToWindow(parentWidget(), UM_PAGE_DONE, message, 0);
}

void DlgKurzwahlen::FinishPending() {
  // A panel opened by the option is still waiting; OnMeldungAnswer calls here again once it is
  // answered.
  if (m_pMeldung) return;
  ShowList(true);
  FillList();
  if (m_nPendingDone != 0) {
    const unsigned done = m_nPendingDone;
    // Reset first, or the next option result would end the page again.
    m_nPendingDone = 0;
    Finish(done);
  } else {
    RestoreBar();
    SetEditMode();
  }
}

void DlgKurzwahlen::RestoreBar() {
  // The result of a cancelled options panel arrives after Finish has hidden the page, and the bar
  // must then stay as it is.
  if (isHidden()) return;
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(21071);
  SetViewMode(1);
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(true);
}

bool DlgKurzwahlen::PreTranslateMessage(const Msg& msg) {
  const bool own = IsOwnMessage(this, msg);
  // The message panel over the page takes the bar's answers.
  if (m_pMeldung && own && IsBarMessage(msg.message)) {
    m_pMeldung->PreTranslateMessage(msg);
    return true;
  }
  if (own && msg.message == UM_MELDUNG_ANSWER) {
    OnMeldungAnswer(static_cast<unsigned>(msg.lParam));
    return true;
  }
  if (own && msg.message == BTN_OPTIONEN) {
    // wParam 1 is the request to open the options. Other values name the button that closed the
    // panel, with the choice in lParam, so no such button may have the id 1.
    if (msg.wParam == 1) {
      OpenOptions();
      return true;
    }
    const int choice = static_cast<int>(msg.lParam);
    CloseOptions();
    if (msg.wParam == BTN_OK) {
      m_bOptionPending = false;
      OnOptionResult(choice);
      FinishPending();
    } else {
      ShowList(true);
      RestoreBar();
      if (choice == DlgOptionenKurzwahl::kImport) SetEditMode();
    }
    return true;
  }
  if (msg.message == UM_LISTEDIT_NEXT && msg.hwnd == &m_List) {
    CheckVanity(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
    return true;
  }
  if (m_pOptionen && (shell::IsMouseMessage(msg.message) || (own && IsBarMessage(msg.message)))) {
    // The panel gets the message next, but control then goes on: BTN_OK also has to reach SaveData
    // below, and this flag keeps the page from ending before the posted choice has run.
    if (own && msg.message == BTN_OK) m_bOptionPending = true;
    m_pOptionen->PreTranslateMessage(msg);
  }
  if (own) {
    switch (msg.message) {
      case BTN_OK:
        if (SaveData() == 1) return true;
        [[fallthrough]];
      case BTN_ZURUECK:
      case BTN_ABBRECHEN:
        if (m_bOptionPending && msg.message == BTN_OK) {
          // The option runs first; the page ends after it.
          m_nPendingDone = msg.message;
          return true;
        }
        Finish(msg.message);
        return true;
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
  // The list's double click, as its notification: the cell under the pointer.
  if (msg.message == shell::WM_LBUTTONDBLCLK && msg.hwnd == m_List.viewport() && !m_pOptionen &&
      !m_pMeldung) {
    // lParam holds viewport coordinates, as indexAt expects them, since the message came from the
    // viewport.
    const QPoint at(shell::LoWord(msg.lParam), shell::HiWord(msg.lParam));
    const QModelIndex index = m_List.indexAt(at);
    if (index.isValid()) {
      m_List.setCurrentIndex(index);
      OnDoubleClick(index.row(), index.column());
    }
    return true;
  }
  // Skipped while an editor is open, where Delete has to act on the typed text and not clear the
  // whole row.
  if (msg.message == shell::WM_KEYDOWN && !m_pEdit && !m_pOptionen && !m_pMeldung &&
      (msg.hwnd == &m_List || msg.hwnd == m_List.viewport())) {
    if (OnKeyDown(static_cast<unsigned>(msg.wParam))) return true;
  }
  // Enter opens the marked row's vanity, Escape hides the editor or leaves.
  if (msg.message == shell::WM_KEYDOWN && !m_pOptionen && !m_pMeldung) {
    return CPageDialog::PreTranslateMessage(msg);
  }
  return false;
}

void DlgKurzwahlen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
}

}  // namespace pages
