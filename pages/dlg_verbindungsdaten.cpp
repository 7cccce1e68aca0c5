/*
 * Shows the single calls as a sortable list, with print, archive and delete-all behind an options
 * page, and edits the price of a tariff unit on a page of its own. FillList copies the charge
 * table into rows that also carry raw values, so sorting and printing work from the list and not
 * from the table. The options page and the delete question lie over the list as children and
 * report back by posted messages, which PreTranslateMessage turns into actions. While one of them
 * is open it gets the button bar's messages first. Both main pages end by hiding themselves and
 * posting UM_SUBDLG_CLOSED to their parent.
 */
#include "pages/dlg_verbindungsdaten.h"

#include <configdata/call_data_print.h>
#include <configdata/charge_list.h>
#include <configdata/config_settings.h>
#include <configdata/number_filter.h>
#include <platform/codepage.h>
#include <platform/path_util.h>
#include <platform/system_info.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <charconv>
#include <cmath>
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

// The pages here do not create or free the table; they test for null before they use it.
CChargeList* gpChargeList = nullptr;

namespace pages {

using shell::Msg;

namespace {

// The widths add up to 360 pixels; a wider column has to take its pixels from the others.
constexpr int kHeadingId = 1006;
constexpr int kSubHeadingId = 1150;
// "Beginn" is wide enough for a four-digit year; the others give way.
constexpr int kColumnWidths[5] = {55, 115, 55, 80, 55};
// What each row keeps of its record, for sorting without reading the table.
enum Role : int {
  // All values are stored under column 0 of the item, whatever column they are shown in.
  kRecordNo = Qt::UserRole,
  kPortValue,
  kStartTime,
  kDuration,
  kNumber,
  kUnits,
};
// The question of the delete-all panel.
constexpr unsigned kDeleteHeading = 21521, kDeleteTitle = 21522, kDeleteText = 21523;

QString Local(const std::string& text) {
  return DocText(text);
}

std::string Core(const QString& text) {
  return ToDocText(text);
}

// Without the program's system information a default one, built at the first such call, does the
// formatting.
std::string StartText(std::time_t t) {
  if (gpSystemInfo != nullptr) return gpSystemInfo->FormatTime(t, false);
  static const CSystemInfo fallback;
  return fallback.FormatTime(t, false);
}

// Relies on the bar's message ids being consecutive from BTN_OK to BTN_LOESCHEN; an id outside
// that range would bypass the open question panel.
bool IsBarMessage(unsigned m) {
  return m >= BTN_OK && m <= BTN_LOESCHEN;
}

// Larger value first; equal start times by the greater number.
bool GreaterFirst(int column, const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  // Compares the stored numbers, since the cell texts would sort wrongly: as text, "9" comes after
  // "10".
  const auto num = [](const QTreeWidgetItem* it, int role) { return it->data(0, role).toLongLong(); };
  const auto number = [](const QTreeWidgetItem* it) { return it->data(0, kNumber).toByteArray(); };
  switch (column) {
    case 0:
      return num(a, kPortValue) > num(b, kPortValue);
    case 1:
      if (num(a, kStartTime) != num(b, kStartTime)) return num(a, kStartTime) > num(b, kStartTime);
      // Numbers are compared as text from the left, so "9" ranks above "10" and "0301" above
      // "030". The same holds for column 3.
      return std::strcmp(number(a).constData(), number(b).constData()) > 0;
    case 2:
      return num(a, kDuration) > num(b, kDuration);
    case 3:
      return std::strcmp(number(a).constData(), number(b).constData()) > 0;
    case 4:
      return num(a, kUnits) > num(b, kUnits);
    default:
      // Equal for an unknown column: no row comes before another.
      return false;
  }
}

}  // namespace

std::string FormatUnitPrice(double price) {
  char buf[64];
  // std::to_chars ignores the locale, so the decimal sign is a point. A price held as the float
  // 0.06 is slightly less than that, and three decimals round it to "0.060".
  const auto r = std::to_chars(buf, buf + sizeof buf, price, std::chars_format::fixed, 3);
  // If the text does not fit the buffer it is left empty and the loop below makes it two blanks. A
  // price from a float fits: at most 39 digits, a sign, the point and three decimals.
  std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
  while (text.size() < 2) text.insert(text.begin(), ' ');
  return text;
}

// Blanks and a plus sign are skipped by hand because std::from_chars accepts neither. " +0.125 x"
// gives 0.125: reading stops at the blank after the 5.
double ParseUnitPrice(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
  // std::from_chars also reads "inf" and "nan"; the finite test turns these into 0, like text
  // without a number or a value out of range.
  if (r.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

// ---- DlgOptionenVerbindungsdaten ----------------------------------------------

DlgOptionenVerbindungsdaten::DlgOptionenVerbindungsdaten(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, kHeadingId),
      m_Print(this, 1013),
      m_Archive(this, 1007),
      m_Delete(this, 1015),
      m_RadioPrint(this, 1014),
      m_RadioArchive(this, 1008),
      m_RadioDelete(this, 1154) {
  hide();
  const std::pair<shell::KCheckButton*, int> radios[] = {
      {&m_RadioPrint, kPrint}, {&m_RadioArchive, kArchive}, {&m_RadioDelete, kDeleteAll}};
  for (const auto& [radio, choice] : radios) {
    // The choice is copied into the lambda, since the loop variable is gone by the time of a
    // click.
    QObject::connect(radio, &QAbstractButton::clicked, this, [this, c = choice] { m_nChoice = c; });
  }
}

bool DlgOptionenVerbindungsdaten::OnInitDialog() {
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Gesprächsdaten / Einzelgesprächsdaten / Optionen",
              gLayout.m_rcTitle, false);
  PlaceStatic(m_Print, "Drucken", gLayout.m_rcLine[0], true);
  PlaceStatic(m_Archive, "Archivieren", gLayout.m_rcLine[3], true);
  PlaceStatic(m_Delete, "Löschen", gLayout.m_rcLine[6], true);
  const auto radio = [](shell::KCheckButton& r, const char* text, const QRect& rect) {
    SetUpRadio(r, QString::fromUtf8(text), 0, rect);
  };
  radio(m_RadioPrint, "Einzelgesprächsdaten in aktueller Sortierung drucken", gLayout.m_rcLine[1]);
  radio(m_RadioArchive, "Einzelgesprächsdaten in externer Datei archivieren", gLayout.m_rcLine[4]);
  radio(m_RadioDelete, "Gesamte Einzelgesprächsdaten in der Tk-Anlage löschen", gLayout.m_rcLine[7]);
  shell::KCheckButton* radios[] = {&m_RadioPrint, &m_RadioArchive, &m_RadioDelete};
  // The array order must match the values of Choice, as the choice is the index: kDeleteAll (2)
  // ticks m_RadioDelete.
  radios[std::clamp(m_nChoice, 0, 2)]->setChecked(true);
  return true;
}

// Hiding gives the bar back to the list page: Back, Help and Options visible, OK hidden. The list
// page then makes its own changes on top.
void DlgOptionenVerbindungsdaten::OnShowWindow(bool show) {
  SetViewMode(show ? 1 : 0);
  if (gpBtnOk != nullptr) gpBtnOk->setEnabled(true);
  if (!show) {
    if (gpBtnZurueck != nullptr) gpBtnZurueck->setVisible(true);
    if (gpBtnHilfe != nullptr) gpBtnHilfe->setVisible(true);
    if (gpBtnOk != nullptr) gpBtnOk->setVisible(false);
  }
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(!show);
}

bool DlgOptionenVerbindungsdaten::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      // Setting a tick from code emits no clicked signal, so OK reads the buttons themselves
      // instead of relying on the stored choice.
      if (m_RadioPrint.isChecked()) m_nChoice = kPrint;
      if (m_RadioArchive.isChecked()) m_nChoice = kArchive;
      if (m_RadioDelete.isChecked()) m_nChoice = kDeleteAll;
      [[fallthrough]];
    case BTN_ZURUECK:
    case BTN_HILFE:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      // The parent learns which button closed the page from wParam and the choice from lParam; the
      // choice counts there only with BTN_OK. It is posted, so the parent acts after this handler
      // has returned.
      shell::PostToWindow(parentWidget(), UM_SUBDLG_CLOSED, msg.message, m_nChoice);
      return true;
    default:
      break;
  }
  if (shell::IsMouseMessage(msg.message)) {
    bool taken = false;
    // The call stands left of the "or", so each button sees the message even after another has
    // taken it; the other way round, later buttons would miss the move that tells them the mouse
    // has left.
    for (shell::KCheckButton* r : {&m_RadioPrint, &m_RadioArchive, &m_RadioDelete})
      taken = r->PreTranslateMessage(msg) || taken;
    return taken;
  }
  return false;
}

void DlgOptionenVerbindungsdaten::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, 10);
}

// ---- DlgVerbindungsdaten ------------------------------------------------------

int DlgVerbindungsdaten::s_nSortColumn = -1;

DlgVerbindungsdaten::DlgVerbindungsdaten(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, kHeadingId),
      m_List(this, kListId),
      m_SubHeading(this, kSubHeadingId) {
  hide();
}

// Removes open sub-pages while this object is still whole; as Qt children they would otherwise go
// in the base destructor, after the members. Pages already gone read as null here, and deleting
// null does nothing.
DlgVerbindungsdaten::~DlgVerbindungsdaten() {
  delete m_pOptionen.data();
  delete m_pMeldung.data();
}

bool DlgVerbindungsdaten::OnInitDialog() {
  // The column titles are one resource string with line breaks; missing ones are filled with empty
  // titles, so five columns exist in any case.
  QStringList heads = res::String(10044).split('\n');
  while (heads.size() < 5) heads.push_back(QString());
  SetUpReportList(m_List, heads,
                  {kColumnWidths[0], kColumnWidths[1], kColumnWidths[2], kColumnWidths[3], kColumnWidths[4]},
                  [this](int c) { OnHeaderClick(c); });
  // Without tracking Qt reports moves only while a button is held, and the help for the column
  // under the mouse would not follow.
  m_List.setMouseTracking(true);
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Gesprächsdaten / Einzelgesprächsdaten",
              gLayout.m_rcTitle, false);
  PlaceStatic(m_SubHeading, "Einzelgesprächsdaten", gLayout.m_rcSubtitle, true);
  PlaceListInPanel(m_List, gLayout.m_rcLine[0].top(), 376);
  FillList();
  m_bInitialised = true;
  return true;
}

// Rebuilds all rows from the table. Without a table the list stays as it is; with an empty one it
// ends up empty.
void DlgVerbindungsdaten::FillList() {
  if (gpChargeList == nullptr) return;
  // The price must be set before the loop, because GetChargeText is asked for each row's charge
  // there.
  if (gpSettings != nullptr) gpChargeList->SetUnitPrice(gpSettings->m_Charges.m_fChargeUnit);
  m_List.clear();
  CChargeRecord rec;
  for (long n = gpChargeList->ReadFirst(rec); n > 0; n = gpChargeList->ReadNext(rec)) {
    // A call without an MSN shows its internal port instead: filter value 1 gives "NSt 2", any
    // other value "NSt 1".
    const QString msn = rec.GetMsn().empty()
                            ? QString::asprintf("NSt %d", rec.MatchesPortFilter() == 1 ? 2 : 1)
                            : Local(rec.GetMsn());
    // The filtered number is both shown and kept for sorting, so the order agrees with what the
    // user sees.
    const std::string digits = FilterNumber(rec.GetNumber(), 0);
    const int row = m_List.InsertItem(m_List.GetItemCount(), msn);
    QTreeWidgetItem* item = m_List.topLevelItem(row);
    // Leaves the loop rather than the method, so the table is still closed below.
    if (item == nullptr) break;
    m_List.SetItemText(row, 1, Local(StartText(rec.GetStartTime())));
    m_List.SetItemText(row, 2, Local(rec.FormatDuration(CSystemInfo::kDurationFormat)));
    m_List.SetItemText(row, 3, Local(digits));
    m_List.SetItemText(row, 4, Local(gpChargeList->GetChargeText(rec.GetUnits(), false)));
    item->setData(0, kRecordNo, static_cast<qlonglong>(n));
    item->setData(0, kPortValue, rec.MatchesPortFilter());
    item->setData(0, kStartTime, static_cast<qlonglong>(rec.GetStartTime()));
    item->setData(0, kDuration, static_cast<qlonglong>(rec.GetDuration()));
    item->setData(0, kNumber, QByteArray::fromStdString(digits));
    item->setData(0, kUnits, static_cast<qlonglong>(rec.GetUnits()));
  }
  gpChargeList->Close();
}

// The set-up is done here if it has not run yet, so the list is filled once and not again on each
// show.
void DlgVerbindungsdaten::OnShowWindow(bool show) {
  if (show) {
    if (!m_bInitialised) OnInitDialog();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(21030);
    if (gpBtnOptionen != nullptr) gpBtnOptionen->SetHelpId(20233);
  } else {
    CloseOptions();
  }
  // Comes after CloseOptions, since hiding the options page makes this button visible again.
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(show);
}

// The sort column is static and outlives the page, while the direction belongs to this page and
// starts out ascending. NextSortOrder works out the new direction from the clicked column, the
// last one and the current direction.
void DlgVerbindungsdaten::OnHeaderClick(int column) {
  if (column < 0 || column > 4) return;
  bool descending = m_bDescending != 0;
  descending = NextSortOrder(column, s_nSortColumn, descending);
  m_bDescending = descending ? 1 : 0;
  SortRows(m_List, column, descending, [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return GreaterFirst(column, a, b);
  });
}

void DlgVerbindungsdaten::ShowList(bool show) {
  m_Heading.setVisible(show);
  m_SubHeading.setVisible(show);
  m_List.setVisible(show);
  update();
}

void DlgVerbindungsdaten::CloseOptions() {
  if (!m_pOptionen) return;
  DlgOptionenVerbindungsdaten* o = m_pOptionen.data();
  // Cleared before the page is hidden, so a nested call of CloseOptions returns at once and no
  // later message is passed to a page on its way out.
  m_pOptionen = nullptr;
  o->ShowWindow(false);
  o->deleteLater();  // it may be reporting from inside its own handler
}

// Puts the question over the whole page and returns at once; nothing is deleted until
// UM_MELDUNG_ANSWER arrives. A panel still open is replaced.
void DlgVerbindungsdaten::AskDeleteAll() {
  delete m_pMeldung.data();
  ShowList(false);
  m_pMeldung = new shell::DlgMeldung(this, 0);
  m_pMeldung->MoveWindow(QRect(QPoint(0, 0), size()));
  m_pMeldung->SetTexts(kDeleteHeading, kDeleteTitle, kDeleteText);
  m_pMeldung->Create();
  SetViewMode(1);
  if (gpBtnOk != nullptr) gpBtnOk->setEnabled(true);
  if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(false);
}

// Runs after the options page has closed and the list is back, so the dialogs opened here appear
// over the list.
void DlgVerbindungsdaten::OnOptionResult(int choice) {
  switch (choice) {
    case DlgOptionenVerbindungsdaten::kPrint:
      Print();
      break;
    case DlgOptionenVerbindungsdaten::kArchive: {
      const std::string def = GetSpecialFolderFile(5, "Export.txt");
      CFileDialogEx dlg(false, "txt", shell::PathText(def),
                        shell::OFN_HIDEREADONLY | shell::OFN_OVERWRITEPROMPT, "Text|*.txt||", this);
      if (dlg.DoModal() == shell::IDOK && gpChargeList != nullptr)
        gpChargeList->ExportText(shell::ToPath(dlg.GetPathName()), '\t');
      break;
    }
    case DlgOptionenVerbindungsdaten::kDeleteAll:
      if (gpChargeList != nullptr) AskDeleteAll();
      break;
    default:
      break;
  }
}

// Takes the cell texts from top to bottom, which gives the print the order on screen. An empty
// list ends here, before a print target is made.
void DlgVerbindungsdaten::Print() {
  std::vector<CallDataRow> rows;
  for (int r = 0; r < m_List.GetItemCount(); ++r) {
    CallDataRow row;
    for (int c = 0; c < 5; ++c) row[static_cast<size_t>(c)] = Core(m_List.GetItemText(r, c));
    rows.push_back(row);
  }
  if (rows.empty()) return;
  shell::CPrintTarget target(this);
  PrintCallData(target, rows);
}

void DlgVerbindungsdaten::ColumnHelp(const Msg& msg) {
  if (gpInfoFenster == nullptr) return;
  if (msg.hwnd != m_List.viewport()) {
    gpInfoFenster->SetText(21030);
    return;
  }
  const int x = shell::LoWord(msg.lParam);
  // Starts left of the view by the amount scrolled, since x counts from the visible edge. With
  // widths 55 and 115 and 30 pixels scrolled, the first two columns end at 25 and 140, so x = 60
  // is column 1 and shows text 21101.
  int right = -m_List.header()->offset();
  for (int c = 0; c < 5; ++c) {
    right += m_List.GetColumnWidth(c);
    if (x < right) {
      gpInfoFenster->SetText(21100 + c);
      return;
    }
  }
  gpInfoFenster->SetText(21030);
}

// The order of the tests matters: the panel's answer comes first, then the open panel, then the
// options page, and last the page's own buttons. Otherwise OK meant for a child would close this
// page.
bool DlgVerbindungsdaten::PreTranslateMessage(const Msg& msg) {
  const bool own = IsOwnMessage(this, msg);
  if (own && msg.message == UM_MELDUNG_ANSWER) {
    // Deleted later because the panel may still be at work in its own handler; the pointer is
    // cleared at once, so bar messages no longer go to it.
    if (m_pMeldung) m_pMeldung->deleteLater();
    m_pMeldung = nullptr;
    if (msg.lParam == BTN_OK && gpChargeList != nullptr) {
      gpChargeList->DeleteAll();
      // Stays set until the page closes, where it tells the parent that the calls are gone.
      m_nResult = kResultDeleted;
      FillList();
    }
    ShowList(true);
    SetViewMode(1);
    if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(true);
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(21030);
    return true;
  }
  if (m_pMeldung && own && IsBarMessage(msg.message)) {
    m_pMeldung->PreTranslateMessage(msg);
    return true;
  }
  if (own && msg.message == BTN_OPTIONEN && msg.wParam == 1) {
    // The options page covers the same rectangle, so the list and its headings are hidden first.
    ShowList(false);
    CloseOptions();
    m_pOptionen = new DlgOptionenVerbindungsdaten(this);
    m_pOptionen->MoveWindow(QRect(QPoint(0, 0), size()));
    m_pOptionen->Create();
    return true;
  }
  if (own && msg.message == UM_SUBDLG_CLOSED) {
    CloseOptions();
    ShowList(true);
    if (msg.wParam == BTN_OK) OnOptionResult(static_cast<int>(msg.lParam));
    // If the choice was to delete all, the question panel is open by now and has set up the bar
    // itself; this step would bring back the Options button.
    if (!m_pMeldung) {
      SetViewMode(1);
      if (gpBtnOptionen != nullptr) gpBtnOptionen->setVisible(true);
    }
    update();
    return true;
  }
  if (m_pOptionen && (shell::IsMouseMessage(msg.message) || own)) {
    m_pOptionen->PreTranslateMessage(msg);
    // OK and Back end here because they closed just the options page. Its report arrives later as
    // UM_SUBDLG_CLOSED.
    if (own && (msg.message == BTN_OK || msg.message == BTN_ZURUECK)) return true;
  }
  if (msg.message == shell::WM_MOUSEMOVE) ColumnHelp(msg);
  if (own) {
    switch (msg.message) {
      case BTN_OK:
      case BTN_ZURUECK:
      case BTN_ABBRECHEN:
        ShowWindow(false);
        shell::PostToWindow(parentWidget(), UM_SUBDLG_CLOSED, 0, static_cast<shell::LPARAM>(m_nResult));
        return true;
      default:
        break;
    }
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgVerbindungsdaten::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
}

// ---- DlgTarifEinheit ----------------------------------------------------------

DlgTarifEinheit::DlgTarifEinheit(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, kHeadingId),
      m_SubHeading(this, kSubHeadingId),
      m_Label(this, 1104),
      m_Unit(this, 1105),
      m_Edit(this, kEditId) {
  hide();
  QObject::connect(&m_Edit, &QLineEdit::textChanged, this, [this] {
    // Text set by the page itself must not count as an edit, so the signal is ignored while
    // m_bLoading is set.
    if (m_bLoading == 0) SetEditMode();
  });
}

bool DlgTarifEinheit::OnInitDialog() {
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Gesprächsdaten / Tarifeinheiten-Faktor",
              gLayout.m_rcTitle, false);
  PlaceStatic(m_SubHeading, "Tarifeinheiten-Faktor", gLayout.m_rcSubtitle, true);
  const QRect row = gLayout.m_rcLine[0];
  // The label takes its text's width (100 pixels do not hold it here).
  const int label =
      std::max(100, QFontMetrics(m_Label.font()).horizontalAdvance("Tarifeinheiten-Faktor") + 8);
  PlaceStatic(m_Label, "Tarifeinheiten-Faktor", QRect(row.left(), row.top(), label, row.height()), false);
  const QRect edit(row.left() + label + 5, row.top(), 50, row.height());
  m_Edit.MoveWindow(edit);
  m_Edit.setAlignment(Qt::AlignRight);
  m_Edit.InitBorder(0);
  // QRect::right() is the last pixel inside, hence the 1 before the gap of 5.
  PlaceStatic(m_Unit, "€ je Einheit", QRect(edit.right() + 1 + 5, row.top(), 120, row.height()), false);
  return true;
}

void DlgTarifEinheit::OnShowWindow(bool show) {
  SetViewMode(show ? 1 : 0);
  if (show) {
    // setText emits textChanged before it returns, so the flag has to enclose the call. The price
    // is read afresh on each show, which drops text left from a cancelled edit.
    m_bLoading = 1;
    const double price = gpSettings != nullptr ? gpSettings->m_Charges.m_fChargeUnit : 0.0;
    m_Edit.setText(QString::fromStdString(FormatUnitPrice(price)));
    m_bLoading = 0;
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(20204);
  } else if (gpBtnHilfe != nullptr) {
    gpBtnHilfe->setVisible(true);
  }
}

bool DlgTarifEinheit::PreTranslateMessage(const Msg& msg) {
  if (IsOwnMessage(this, msg)) {
    switch (msg.message) {
      // OK stores the price even if the text was not changed and marks the settings as modified;
      // text without a number stores 0. Back and Cancel share just the closing part.
      case BTN_OK:
        if (gpSettings != nullptr) {
          gpSettings->m_Charges.m_fChargeUnit =
              static_cast<float>(ParseUnitPrice(m_Edit.text().toStdString()));
          gpSettings->SetModified(1);
        }
        [[fallthrough]];
      case BTN_ZURUECK:
      case BTN_ABBRECHEN:
        ShowWindow(false);
        shell::PostToWindow(parentWidget(), UM_SUBDLG_CLOSED, kTemplateId, 0);
        return true;
      default:
        break;
    }
  }
  if (shell::IsMouseMessage(msg.message) && m_Edit.PreTranslateMessage(msg)) return true;
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgTarifEinheit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, 3);
}

}  // namespace pages
