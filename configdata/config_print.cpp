// The configuration printout: the MSN assignment, the settings of ports 0
// and 1, the forwardings, a few features and versions and the barring lists,
// on pages framed by a dated heading with the page number.
//
// A line that would run off the bottom of the page starts a new page first,
// so a page shorter than the fixed break positions loses no rows; on a page
// of A4 size the fixed positions come first.
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "configdata/print_dc.h"
#include "platform/clock.h"
#include "platform/system_info.h"

namespace {

constexpr const char* kJobName = "Konfiguration der Tk-Anlage";
constexpr const char* kJa = "Ja";
constexpr const char* kNein = "Nein";
constexpr const char* kAutomatisch = "Automatisch";
constexpr const char* kRufnummer = "Rufnummer";
constexpr const char* kNebenstelle = "Nebenstelle";
constexpr const char* kStatus = "Status";
constexpr const char* kDeviceTypes =
    "Telefon,Anrufbeantworter,Telefax,Kombiger\xE4t, Modem/EC/Terminal,Doorline,Kein Endger\xE4t";
constexpr const char* kLineSeizure = "Automatisch\nMit Kennziffer 0\n";
constexpr const char* kDivertTypes =
    "Deaktiviert\nSofort\nBei Besetzt\nVerz\xF6gert\nBei Besetzt oder Verz\xF6gert\nSofort mit Klingeln\n"
    "Sofort bei Ruhe vor dem Telefon";
constexpr const char* kBarringTitle = "Leistungsmerkmale / Weitere / Externe Sperrungen / %s";

constexpr int kX = 250;
constexpr int kRightMargin = 50;
constexpr int kFirstY = -100;
constexpr int kSectionBreakY = -2400;
constexpr int kBarringBreakY = -2600;
constexpr int kPorts = 2;
constexpr int kBarringLists = 10;

// Entry `n` of a list separated by `separator`; "" when there is none.
std::string ListEntry(const char* list, char separator, int64_t n) {
  const std::string text = list;
  size_t start = 0;
  for (int64_t i = 0; i < n; ++i) {
    start = text.find(separator, start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  const size_t end = text.find(separator, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool HasEntry(const char* list, char separator, int64_t n) {
  if (n < 0) return false;
  const std::string text = list;
  size_t start = 0;
  for (int64_t i = 0; i < n; ++i) {
    start = text.find(separator, start);
    if (start == std::string::npos) return false;
    ++start;
  }
  return start < text.size();
}

std::string PortName(int64_t number) {
  char text[48];
  std::snprintf(text, sizeof(text), "Anschluss %lld", static_cast<long long>(number));
  return text;
}

std::string Count(int64_t n) {
  char text[48];
  if (n == 1)
    std::snprintf(text, sizeof(text), "%lld Eintrag", static_cast<long long>(n));
  else
    std::snprintf(text, sizeof(text), "%lld Eintr\xE4ge", static_cast<long long>(n));
  return text;
}

const char* YesNo(bool yes) {
  return yes ? kJa : kNein;
}

// One run of the printout. Failures of later pages stop the drawing and are
// kept for the result.
class ConfigPrintout {
 public:
  ConfigPrintout(CConfigSettings& doc, IPrintDc& dc) : doc_(doc), dc_(dc) {}

  int Run();

 private:
  using Align = IPrintDc::Align;

  // `text` at `x` in a column that ends at `end` (where the next one begins,
  // or the right margin): a longer text is narrowed to fit.
  void Draw(int x, int end, const std::string& text, const PrintFont& font) {
    dc_.TextIn(x, end, y_, font, text);
  }
  void Draw(int x, int end, const std::string& text) { Draw(x, end, text, selected_); }
  // A text reaching to the right margin.
  void Draw(int x, const std::string& text) { Draw(x, right_, text, selected_); }
  void Select(const PrintFont& font) { selected_ = font; }
  // Ends the page and frames the next one.
  void NextPage();
  // The break between sections: a gap of two lines, or a new page once the
  // page is filled down to -2400.
  void SectionBreak();
  // A new page first when the next line would not fit on the page; true
  // when it began one.
  bool Room();

  // A section's title and its column header in the heading font; the rows
  // that follow are in the normal font.
  void SectionHead(const char* title, std::initializer_list<std::pair<int, std::string>> columns);
  // A forwarding row: who forwards, how, and to where.
  void ForwardingRow(const std::string& who, uint32_t type, const std::string& target);

  void MsnAssignment();
  void PortSettings();
  void ExchangeForwarding();
  void PbxForwarding();
  void Features();
  void BarringLists();
  void BarringHeader();

  CConfigSettings& doc_;
  IPrintDc& dc_;
  PrintFont normal_ = PrintFont::Arial(12);
  PrintFont heading_ = PrintFont::Device(40, true);
  PrintFont selected_ = PrintFont::Initial();
  int h_ = 0;
  int y_ = 0;
  int frame_bottom_ = 0;  // y right below the frame of the current page
  int lowest_ = 0;        // the bottom of the page
  int right_ = 0;         // the right margin, that of the date line
  int64_t page_ = 0;
  bool failed_ = false;
};

int ConfigPrintout::Run() {
  if (!dc_.StartDoc(kJobName)) return kPrintStartFailed;
  if (!dc_.StartPage()) {
    dc_.AbortDoc();
    return kPrintFirstPageFailed;
  }
  doc_.m_nPrintWidth = dc_.PageWidth();
  doc_.m_nPrintHeight = dc_.PageHeight();
  h_ = dc_.TextHeight(PrintFont::Initial(), "Test") + 1;
  lowest_ = -doc_.m_nPrintHeight;
  right_ = doc_.m_nPrintWidth - kRightMargin;
  page_ = 0;
  doc_.PrintPageFrame(dc_, heading_, selected_, page_, y_);
  frame_bottom_ = y_;

  MsnAssignment();
  PortSettings();
  ExchangeForwarding();
  PbxForwarding();
  Features();
  BarringLists();

  if (failed_) {
    dc_.EndDoc();
    return kPrintPageFailed;
  }
  const bool page_ended = dc_.EndPage();
  if (!dc_.EndDoc()) return kPrintEndFailed;
  return page_ended ? kPrinted : kPrintPageFailed;
}

void ConfigPrintout::NextPage() {
  if (failed_) return;
  if (!dc_.EndPage() || doc_.PrintPageFrame(dc_, heading_, selected_, page_, y_) != 0) {
    failed_ = true;
    return;
  }
  frame_bottom_ = y_;
}

void ConfigPrintout::SectionBreak() {
  if (y_ >= kSectionBreakY)
    y_ -= 2 * h_;
  else
    NextPage();
}

bool ConfigPrintout::Room() {
  // A page too short for even one line takes it as it comes.
  if (y_ >= frame_bottom_ || static_cast<int64_t>(y_) - h_ >= lowest_) return false;
  NextPage();
  return true;
}

void ConfigPrintout::MsnAssignment() {
  // A copy: the device reader may change the MSN texts while the page is laid out.
  const CMsnSettings msn_copy = doc_.MsnCopy();
  const CMsnTable& table = msn_copy.m_Table;
  Room();
  Select(heading_);
  Draw(kX, "ISDN Rufnummern und Anrufzuordnung");
  y_ -= h_ + 20;
  Room();
  Draw(kX, kX + 500, kRufnummer);
  Draw(kX + 500, kNebenstelle);
  y_ -= h_;
  Room();
  Draw(kX + 500, kX + 600, "1");
  Draw(kX + 600, "2");
  y_ -= h_;
  Select(normal_);
  for (int k = 0; k < CMsnTable::kMsns && !failed_; ++k) {
    const std::string msn = table.GetMsn(k);
    if (msn.empty()) continue;
    Room();
    char text[64];
    std::snprintf(text, sizeof(text), "MSN %lld:   %s", static_cast<long long>(k + 1), msn.c_str());
    Draw(kX, kX + 500, text);
    for (int p = 0; p < kPorts; ++p) {
      if (table.IsRinging(p, k)) Draw(kX + 500 + 100 * p, kX + 600 + 100 * p, "X");
    }
    y_ -= h_;
  }
}

void ConfigPrintout::PortSettings() {
  const CCtrlGeneralSection& ctrl = doc_.m_CtrlGeneral;
  const CControllerSettings& misc = doc_.m_Controller;
  y_ -= 2 * h_;
  SectionHead("Anschlussbezogene Einstellungen",
              {{kX, "Einstellung"}, {kX + 480, PortName(1)}, {kX + 770, PortName(2)}});

  struct Row {
    const char* label;
    std::string value[kPorts];
  };
  Row rows[] = {{"Rufnummer gehend", {}},
                {"Anschlussbezeichnung", {}},
                {"Anzeige der Rufnummer", {}},
                {"Amtsbelegung", {}},
                {"Tarifimpuls verwenden", {}},
                {"Endger\xE4tetyp", {}},
                {"Anklopfen", {}},
                {"SMS/MMS-Empfang", {}},
                {"Sammelruf", {}},
                {"COLR", {}},
                {"Ruhe vor dem Telefon", {}}};
  for (int p = 0; p < kPorts; ++p) {
    std::string outgoing;
    doc_.Msn()->m_Table.GetOutgoingMsnText(p, outgoing, true);
    rows[0].value[p] = outgoing.empty() ? kAutomatisch : outgoing;
    const std::string& name = doc_.m_General.m_strIntGvName[p];
    rows[1].value[p] = name.empty() ? PortName(p + 1) : name;
    rows[2].value[p] = YesNo(ctrl.m_nClip[p] != 0);
    rows[3].value[p] = ListEntry(kLineSeizure, '\n', ctrl.m_nPreferedDialtone[p] != 0 ? 0 : 1);
    rows[4].value[p] = YesNo(misc.m_bChargePulse16k[p] != 0);
    const int64_t type =
        HasEntry(kDeviceTypes, ',', ctrl.m_nGeraeteTyp[p]) ? ctrl.m_nGeraeteTyp[p] : ctrl.m_nGeraeteTypN[p];
    rows[5].value[p] = ListEntry(kDeviceTypes, ',', type);
    rows[6].value[p] = YesNo(ctrl.m_nCallWaitingTone[p] == 0);
    rows[7].value[p] = YesNo(misc.m_bSms[p] != 0);
    rows[8].value[p] = YesNo(ctrl.m_nRingCircuit[p] != 0);
    rows[9].value[p] = YesNo(ctrl.m_nColr[p] != 0);
    if (misc.m_bRingAllowed[p] == 0) {
      rows[10].value[p] = kJa;
    } else if (misc.m_nRingLockTime[p] != 0) {
      int begin_hour = 0, begin_minute = 0, end_hour = 0, end_minute = 0;
      misc.GetRingLockTime(p, begin_hour, begin_minute, end_hour, end_minute);
      char window[64];
      std::snprintf(window, sizeof(window), "%02ld:%02ld - %02ld:%02ld", static_cast<long>(begin_hour),
                    static_cast<long>(begin_minute), static_cast<long>(end_hour),
                    static_cast<long>(end_minute));
      rows[10].value[p] = window;
    } else {
      rows[10].value[p] = kNein;
    }
  }
  for (size_t r = 0; r < std::size(rows) && !failed_; ++r) {
    Room();
    Draw(kX, kX + 480, rows[r].label);
    Draw(kX + 480, kX + 770, rows[r].value[0]);
    Draw(kX + 770, rows[r].value[1]);
    y_ -= r + 1 < std::size(rows) ? h_ : 2 * h_;
  }
}

void ConfigPrintout::SectionHead(const char* title,
                                 std::initializer_list<std::pair<int, std::string>> columns) {
  Room();
  Select(heading_);
  Draw(kX, title);
  y_ -= h_;
  Room();
  for (auto c = columns.begin(); c != columns.end(); ++c)
    Draw(c->first, std::next(c) != columns.end() ? std::next(c)->first : right_, c->second);
  Select(normal_);
  y_ -= h_;
}

void ConfigPrintout::ForwardingRow(const std::string& who, uint32_t type, const std::string& target) {
  Room();
  Draw(kX, kX + 350, who);
  Draw(kX + 350, kX + 1050, ListEntry(kDivertTypes, '\n', type));
  Draw(kX + 1050, target);
  y_ -= h_;
}

void ConfigPrintout::ExchangeForwarding() {
  const CRufUmleitung& div = doc_.m_RufUmleitung;
  SectionHead("Anrufweiterschaltung am ISDN-Anschluss",
              {{kX, kRufnummer}, {kX + 350, kStatus}, {kX + 1050, "Ziel"}});
  for (int i = 0; i < CRufUmleitung::kExtSlots && !failed_; ++i) {
    if (!div.m_strExtServedNumber[i].empty())
      ForwardingRow(div.m_strExtServedNumber[i], div.m_nExtDivertType[i], div.m_strExtDivertNumber[i]);
  }
  SectionBreak();
}

void ConfigPrintout::PbxForwarding() {
  const CRufUmleitung& div = doc_.m_RufUmleitung;
  SectionHead("Anrufweiterschaltung in der Tk-Anlage",
              {{kX, kRufnummer}, {kX + 350, kStatus}, {kX + 1050, "Ziel"}});
  for (int p = 0; p < kPorts && !failed_; ++p) {
    if (div.IsPortDiverting(p))
      ForwardingRow(PortName(p + 1), div.m_nDivertType[p], div.m_strDivertNumber[p]);
  }
  SectionBreak();
}

void ConfigPrintout::Features() {
  const CControllerSettings& misc = doc_.m_Controller;
  SectionHead("Leistungsmerkmale / Weitere", {{kX, "Leistungsmerkmal"}, {kX + 700, kStatus}});

  std::string call_through;
  // A caller of no characters is no caller either: no " , CID: " before nothing.
  if (!misc.IsCallThroughCallerEmpty() && !misc.GetCallThroughCaller().empty())
    call_through = " , CID: " + misc.GetCallThroughCaller();
  const auto msn_first = static_cast<unsigned char>(misc.m_szCallThroughMsn[0]);
  if (msn_first != 0 && msn_first != 0xFF) call_through = "MSN: " + misc.GetCallThroughMsn() + call_through;
  const std::pair<const char*, std::string> rows[] = {
      {"Kurzwahl", Count(gpHotDialList != nullptr ? gpHotDialList->GetCount() : 0)},
      {"Besetzt bei Besetzt", YesNo(doc_.m_CtrlGeneral.m_nBusyOnBusy[0] != 0)},
      {"Version Firmware", doc_.m_Version.m_strVersion},
      {"Version Praxel", gpSystemInfo != nullptr ? gpSystemInfo->GetVersionText() : std::string()},
      {"Call Through", call_through},
  };
  for (const auto& [label, value] : rows) {
    if (failed_) break;
    Room();
    Draw(kX, kX + 700, label);
    Draw(kX + 700, value);
    y_ -= h_;
  }
  SectionBreak();
}

void ConfigPrintout::BarringHeader() {
  Room();
  Draw(kX, kX + 350, "Name");
  Draw(kX + 350, kX + 700, kRufnummer);
  Draw(kX + 700, kNebenstelle);
  y_ -= h_;
  Room();
  Draw(kX + 700, kX + 800, "1");
  Draw(kX + 800, "2");
}

void ConfigPrintout::BarringLists() {
  const CZonen& zones = doc_.m_Zonen;
  std::string title = kBarringTitle;
  title.erase(title.rfind('/'));
  Room();
  Select(heading_);
  Draw(kX, title);
  y_ -= h_;
  bool header_due = true;
  for (int i = 0; i < kBarringLists && !failed_; ++i) {
    const auto& numbers = zones.m_lstNumbers[i];
    const auto& labels = zones.m_lstLabels[i];
    const int64_t n = static_cast<int64_t>(numbers.size());
    if (n == 0) continue;
    if (static_cast<int64_t>(doc_.m_nPrintHeight) + y_ < n * h_) header_due = true;
    if (header_due) {
      BarringHeader();
      header_due = false;
    }
    y_ -= h_;
    Room();
    Draw(kX, right_, zones.m_strName[i], heading_);
    Select(normal_);
    y_ -= h_;
    auto label = labels.begin();
    int64_t j = 0;
    for (auto number = numbers.begin(); number != numbers.end() && !failed_; ++number, ++j) {
      if (Room()) header_due = true;
      if (header_due && y_ == frame_bottom_) {
        // A list that goes on over the page break gets its column header again.
        BarringHeader();
        y_ -= h_;
        header_due = false;
      }
      Draw(kX, kX + 350, label != labels.end() ? *label : std::string());
      Draw(kX + 350, kX + 700, *number);
      for (int p = 0; p < kPorts; ++p) {
        if ((zones.m_nPortMask[p] >> i & 1U) != 0) Draw(kX + 700 + 100 * p, kX + 800 + 100 * p, "X");
      }
      if (label != labels.end()) ++label;
      if (y_ >= kBarringBreakY || j + 1 == n) {
        y_ -= h_;
      } else {
        NextPage();
        header_due = true;
      }
    }
  }
}

}  // namespace

int CConfigSettings::PrintConfiguration(IPrintTarget& target) {
  std::unique_ptr<IPrintDc> dc;
  const int chosen = OpenPrinter(target, kJobName, dc);
  if (chosen != kPrinted) return chosen;
  return ConfigPrintout(*this, *dc).Run();
}

int CConfigSettings::PrintPageFrame(IPrintDc& dc, const PrintFont& heading, const PrintFont& selected,
                                    int64_t& page, int& y) {
  if (page > 0 && !dc.StartPage()) return kPrintPageFailed;
  y = kFirstY;
  const int c = dc.TextHeight(selected, "Test");
  dc.Rule(250, m_nPrintWidth - 500, y);
  dc.Rule(250, m_nPrintWidth - 500, y - (c + 20));
  y -= 10;

  ++page;
  std::string now;
  if (gpSystemInfo != nullptr) {
    now = gpSystemInfo->FormatTime(platform::Clock::Default().WallTime(), false);
  } else {
    now = CSystemInfo().FormatTime(platform::Clock::Default().WallTime(), false);
  }
  char heading_text[160];
  std::snprintf(heading_text, sizeof(heading_text), "Aktuelle Konfiguration der Tk-Anlage am %s (Seite %lld)",
                now.c_str(), static_cast<long long>(page));
  dc.TextIn(250, m_nPrintWidth - kRightMargin, y, heading, heading_text);

  const std::string date_line = PrintDateLine();
  const int w = dc.TextWidth(heading, date_line);
  const int c2 = dc.TextHeight(heading, date_line);
  dc.Text(m_nPrintWidth - w - 50, -m_nPrintHeight + c2 + 100, heading, IPrintDc::Align::kLeft, date_line);
  y -= 2 * c2;
  return 0;
}
