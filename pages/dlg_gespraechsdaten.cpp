#include "pages/dlg_gespraechsdaten.h"

#include <configdata/charge_list.h>
#include <configdata/config_settings.h>
#include <platform/codepage.h>
#include <platform/system_info.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <cstring>
#include <string>

#include "pages/dlg_verbindungsdaten.h"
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

namespace pages {

using shell::Msg;

namespace {

constexpr int kHeadingId = 1006;
constexpr int kSubHeadingId = 1150;
constexpr unsigned kInvalidDate = 21524;  // a year or month byte out of range
// Offsets in the charge-score block.
constexpr size_t kCurrentUnits[2] = {17, 21};
constexpr size_t kYear = 33, kMonth = 34;
constexpr size_t kMonthUnits[2] = {35, 83};

std::function<bool(DlgStatistik::ScoreBlock&)>& ScoreReader() {
  static std::function<bool(DlgStatistik::ScoreBlock&)> reader;
  return reader;
}

std::function<bool()>& BusyQuery() {
  static std::function<bool()> busy;
  return busy;
}

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

QString Local(const std::string& text) {
  return DocText(text);
}

const CSystemInfo& SystemInfo() {
  if (gpSystemInfo != nullptr) return *gpSystemInfo;
  static const CSystemInfo fallback;
  return fallback;
}

}  // namespace

// ---- DlgStatistik -------------------------------------------------------------

void DlgStatistik::SetScoreReader(std::function<bool(ScoreBlock& block)> reader) {
  ScoreReader() = std::move(reader);
}

void DlgStatistik::SetBusyQuery(std::function<bool()> busy) {
  BusyQuery() = std::move(busy);
}

DlgStatistik::DlgStatistik(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_List(this, kListId),
      m_Heading(this, kHeadingId),
      m_SubHeading(this, kSubHeadingId) {
  hide();
  if (gpChargeList == nullptr) m_pOwnBlock = std::make_unique<ScoreBlock>();
}

static_assert(DlgStatistik::kBlockSize == CChargeList::kScoreBlockSize);

DlgStatistik::ScoreBlock DlgStatistik::ReadBlock() const {
  return m_pOwnBlock ? *m_pOwnBlock : gpChargeList->GetScoreBlock();
}

void DlgStatistik::WriteBlock(const ScoreBlock& block) {
  if (m_pOwnBlock) {
    *m_pOwnBlock = block;
  } else {
    gpChargeList->SetScoreBlock(block);
  }
}

bool DlgStatistik::OnInitDialog() {
  // The read waits on the UI thread for the device; never beside a command.
  m_bRead = false;
  const bool busy = BusyQuery() && BusyQuery()();
  if (!busy && ScoreReader()) {
    ScoreBlock block = ReadBlock();
    if (ScoreReader()(block)) {
      WriteBlock(block);
      m_bRead = true;
    }
  }
  const QFontMetrics fm(m_List.header()->font());
  const QString month_year = res::String(10084);
  const QString as = res::String(10018);
  const int units = fm.horizontalAdvance("999,99") + 12;
  SetUpReportList(
      m_List, {month_year, QString("%1 %2").arg(as).arg(1), QString("%1 %2").arg(as).arg(2), "Summe"},
      {fm.horizontalAdvance(month_year) + 12, units, units, fm.horizontalAdvance("Summe") + 12 + 12}, {});
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Gesprächsdaten / Summenauswertung", gLayout.m_rcTitle,
              false);
  PlaceStatic(m_SubHeading, "Summenauswertung", gLayout.m_rcSubtitle, true);
  FillList();
  PlaceListInPanel(m_List, gLayout.m_rcLine[0].top(), 13 * 15 + 30);
  return true;
}

void DlgStatistik::FillList() {
  m_List.clear();
  const ScoreBlock block = ReadBlock();
  const uint8_t year_byte = block[kYear];
  const uint8_t month_byte = block[kMonth];
  // The device's year and month bytes are checked before they name a month.
  bool valid = month_byte <= 12;
  int year = 0;
  if (gpChargeList != nullptr) {
    year = gpChargeList->GetScoreYear();
  } else {
    valid = valid && year_byte <= 99;
    year = 2000 + year_byte;
  }
  m_nYear = static_cast<uint32_t>(year);
  const int m = month_byte == 0 ? 0 : month_byte - 1;
  const CSystemInfo& info = SystemInfo();
  const auto label = [&](int mi, int y) {
    return valid ? Local(info.GetMonthAbbrev(mi)) + QString::asprintf(" %d", y) : res::String(kInvalidDate);
  };
  const auto add = [&](const QString& text, uint32_t a, uint32_t b) {
    const int row = m_List.InsertItem(m_List.GetItemCount(), text);
    m_List.SetItemText(row, 1, QString::number(a));
    m_List.SetItemText(row, 2, QString::number(b));
    m_List.SetItemText(row, 3, QString::number(static_cast<uint64_t>(a) + b));
  };
  add(label(m, year), U32(block.data() + kCurrentUnits[0]), U32(block.data() + kCurrentUnits[1]));
  if (valid) {
    for (int k = 12; k >= 1; --k) {
      const int mi = (k + m + 11) % 12;
      const int y = mi >= m ? year - 1 : year;
      add(label(mi, y), U32(block.data() + kMonthUnits[0] + 4 * static_cast<size_t>(mi)),
          U32(block.data() + kMonthUnits[1] + 4 * static_cast<size_t>(mi)));
    }
  }
  const QFontMetrics fm(m_List.font());
  int widest = m_List.GetColumnWidth(0);
  for (int r = 0; r < m_List.GetItemCount(); ++r)
    widest = std::max(widest, fm.horizontalAdvance(m_List.GetItemText(r, 0)) + 12);
  m_List.setColumnWidth(0, widest);
}

void DlgStatistik::OnShowWindow(bool show) {
  if (show && gpInfoFenster != nullptr) gpInfoFenster->SetText(20202);
}

bool DlgStatistik::PreTranslateMessage(const Msg& msg) {
  if (IsOwnMessage(this, msg)) {
    switch (msg.message) {
      case BTN_OK:
      case BTN_ZURUECK:
      case BTN_HILFE:
      case BTN_ABBRECHEN:
        ShowWindow(false);
        shell::PostToWindow(parentWidget(), UM_SUBDLG_CLOSED, msg.message, 0);
        return true;
      default:
        break;
    }
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgStatistik::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
}

// ---- DlgGespraechsdaten -------------------------------------------------------

DlgGespraechsdaten::DlgGespraechsdaten(QWidget* parent, uint32_t charge_count)
    : CPageDialog(parent, kTemplateId),
      m_nChargeCount(charge_count),
      m_Heading(this, kHeadingId),
      m_SubHeading(this, kSubHeadingId) {
  hide();
  for (int i = 0; i < 3; ++i)
    m_Values[static_cast<size_t>(i)] = std::make_unique<shell::KStatic>(this, 1104 + i);
}

DlgGespraechsdaten::~DlgGespraechsdaten() {
  delete m_pSubDialog.data();
}

bool DlgGespraechsdaten::OnInitDialog() {
  static const char* const kLinks[3] = {"Summenauswertung", "Einzelgesprächsdaten", "Tarifeinheiten-Faktor"};
  for (int i = 0; i < 3; ++i) {
    const size_t k = static_cast<size_t>(i);
    m_Links[k].Create(QString::fromUtf8(kLinks[i]), gLayout.m_rcLabel[k + 1], this, kFirstLink + k,
                      20202 + i);
    PlaceStatic(*m_Values[k], i == 0 ? QString("Summen") : QString(), gLayout.m_rcValue[k + 1], false);
  }
  PlaceStatic(m_Heading, "Leistungsmerkmale / Weitere / Gesprächsdaten", gLayout.m_rcTitle, true);
  PlaceStatic(m_SubHeading, "Gesprächsdaten", gLayout.m_rcSubtitle, true);
  return true;
}

void DlgGespraechsdaten::UpdateSummary(bool show) {
  m_bItemsHidden = show ? 0 : 1;
  m_Heading.setVisible(show);
  m_SubHeading.setVisible(show);
  for (size_t i = 0; i < 3; ++i) {
    m_Links[i].setVisible(show);
    m_Values[i]->setVisible(show);
  }
  if (show) {
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(20200);
    if (m_nChargeCount == 0 && gpChargeList != nullptr)
      m_nChargeCount = static_cast<uint32_t>(std::max(0L, gpChargeList->GetRecordCount()));
    m_Values[1]->SetWindowText(
        res::String(m_nChargeCount == 1 ? 10042 : 10043).replace("%ld", QString::number(m_nChargeCount)));
    const double price = gpSettings != nullptr ? gpSettings->m_Charges.m_fChargeUnit : 0.06;
    m_Values[2]->SetWindowText(Local(SystemInfo().FormatMoney(price)));
    SetViewMode(0);
  }
  update();
  if (gpSteuerung != nullptr) gpSteuerung->update();
}

void DlgGespraechsdaten::OnShowWindow(bool show) {
  if (show) UpdateSummary(true);
}

void DlgGespraechsdaten::Open(unsigned link) {
  CloseSubDialog();
  shell::CDialog* dlg = nullptr;
  if (link == kFirstLink) dlg = new DlgStatistik(this);
  if (link == kFirstLink + 1) dlg = new DlgVerbindungsdaten(this);
  if (link == kFirstLink + 2) dlg = new DlgTarifEinheit(this);
  if (dlg == nullptr) return;
  m_pSubDialog = dlg;
  UpdateSummary(false);
  dlg->MoveWindow(QRect(QPoint(0, 0), size()));
  dlg->Create();
}

void DlgGespraechsdaten::CloseSubDialog() {
  QWidget* dlg = m_pSubDialog.data();
  if (dlg == nullptr) return;
  m_pSubDialog = nullptr;
  dlg->hide();
  dlg->deleteLater();  // it may be reporting from inside its own handler
}

bool DlgGespraechsdaten::PreTranslateMessage(const Msg& msg) {
  const bool own = IsOwnMessage(this, msg);
  // A sub-dialog takes the bar's messages first.
  if (auto* sub = dynamic_cast<shell::MessageTarget*>(m_pSubDialog.data()); sub != nullptr && own) {
    if (msg.message != UM_SUBDLG_CLOSED && msg.message != UM_MELDUNG_ANSWER) {
      sub->PreTranslateMessage(Msg{msg.message, msg.wParam, msg.lParam, msg.pt, m_pSubDialog.data()});
      if (msg.message == shell::WM_TIMER || msg.message == BTN_ZURUECK) return true;
    }
  }
  if (own) {
    switch (msg.message) {
      case BTN_ZURUECK:
      case BTN_ABBRECHEN:
        CloseSubDialog();
        ShowWindow(false);
        shell::PostToWindow(parentWidget(), UM_OPTION_RESULT, kTemplateId,
                            static_cast<shell::LPARAM>(m_nChargeCount));
        return true;
      case UM_SUBDLG_CLOSED:
        if (msg.lParam == DlgVerbindungsdaten::kResultDeleted) m_nChargeCount = 0;
        CloseSubDialog();
        UpdateSummary(true);
        return true;
      case kFirstLink:
      case kFirstLink + 1:
      case kFirstLink + 2:
        Open(msg.message);
        return true;
      case UM_RELAYOUT:
        for (auto& link : m_Links) link.UpdateRects();
        return true;
      default:
        break;
    }
  }
  if (!m_pSubDialog && shell::IsMouseMessage(msg.message)) {
    bool taken = false;
    for (auto& link : m_Links) taken = link.PreTranslateMessage(msg) || taken;
    if (taken) return true;
    if (msg.message == shell::WM_MOUSEMOVE && gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgGespraechsdaten::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  static constexpr std::uint8_t kPanelRows[] = {1, 0, 1, 1, 1, 0xFF};
  if (m_bItemsHidden == 0) gDesign.DrawSeparatedPanel(p, kPanelRows, 4, gDesign.m_nPanelTop);
}

}  // namespace pages
