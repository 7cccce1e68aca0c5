/*
 * Shows and edits the settings of one telephone port: its name, incoming and outgoing numbers,
 * single options and the device type. CPortSubDialog runs the common cycle: showing a page loads
 * it from gpSettings, the first edit by the user switches to edit mode, and OK stores the values,
 * marks the settings modified, reports to the parent and hides the page. Back and cancel hide it
 * without storing. The derived pages supply Load and Store for their own fields. As a wizard step,
 * DlgEndgeraetU goes its own way through show and OK and reports nothing to the parent.
 */
#include "pages/anschluss_sub.h"

#include <configdata/config_settings.h>
#include <resources/resources.h>

#include <QButtonGroup>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "pages/dlg_isdn_anruf_zuordnung.h"
#include "pages/document_access.h"
#include "pages/page_base.h"
#include "shell/design.h"
#include "shell/gui_resources.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kTitleId = 1150;
constexpr unsigned kHeadingFormat = 21005;
constexpr unsigned kAutomatisch = 10099;
constexpr unsigned kDialtone = 10063;
constexpr int kRowStep = 25;

CCtrlGeneralSection& Ctrl() {
  return gpSettings->m_CtrlGeneral;
}
CControllerSettings& Controller() {
  return gpSettings->m_Controller;
}

}  // namespace

// ---- CPortSubDialog ----------------------------------------------------

CPortSubDialog::CPortSubDialog(QWidget* parent, int template_id, int port)
    : CPageDialog(parent, template_id), m_nPort(port), m_Heading(this, kHeadingId), m_Title(this, kTitleId) {
  hide();
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 2, 3));
  m_Title.SetBold(true);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 3));
  if (parent != nullptr) MoveWindow(parent->rect());
}

QString CPortSubDialog::Heading(const QString& title) const {
  return FormatString(kHeadingFormat, {QString::number(m_nPort + 1), title});
}

void CPortSubDialog::PlaceTitles(const QString& heading, const QString& title) {
  // One row: a heading longer than the row is drawn narrower.
  m_Heading.SetWindowText(heading);
  m_Title.SetWindowText(title);
}

// Showing a page drops what an earlier visit left in its controls and reads the settings anew.
// Load runs under m_bLoading because setting a control can fire the same signal as a user's edit,
// as QTimeEdit::timeChanged does.
void CPortSubDialog::OnShowWindow(bool show) {
  m_bShown = show;
  if (!show) return;
  m_bEdited = false;
  m_bLoading = true;
  if (gpSettings != nullptr) Load();
  m_bLoading = false;
  SetViewMode(1);
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(PageText());
  update();
}

// Only the first edit after the page is shown switches to edit mode; changes made while loading or
// hidden do not count.
void CPortSubDialog::NoteChange() {
  if (m_bLoading || !m_bShown || m_bEdited) return;
  m_bEdited = true;
  SetEditMode();
}

void CPortSubDialog::Report(unsigned notice) {
  shell::PostToWindow(parentWidget(), PAGE_ANSCHLUSS1 + static_cast<unsigned>(m_nPort), notice, 0);
}

bool CPortSubDialog::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      if (gpSettings != nullptr) {
        // Store has to run before the page is hidden: AnschlussMsnEingang asks its boxes for
        // isVisible(), which Qt answers with false for the children of a hidden widget.
        Store();
        gpSettings->SetModified(1);
      }
      Report(StoredNotice());
      ShowWindow(false);
      return true;
    case BTN_ZURUECK:
    // Cancel reaches the parent as BTN_ZURUECK too. Nothing is stored, and the next show loads the
    // old values over the discarded edits.
    case BTN_ABBRECHEN:
      Report(BTN_ZURUECK);
      ShowWindow(false);
      return true;
    case shell::WM_MOUSEMOVE:
      if (GetWindowRect().contains(msg.pt) && !OfferMouse(msg) && gpInfoFenster != nullptr)
        gpInfoFenster->RestoreDefault();
      return false;
    default:
      return false;
  }
}

void CPortSubDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, m_nPanelRows);
}

// ---- AnschlussBezeichnung ----------------------------------------------

AnschlussBezeichnung::AnschlussBezeichnung(QWidget* parent, int port)
    : CPortSubDialog(parent, kTemplateId, port), m_Name(this, kNameId) {
  PlaceTitles(Heading(QStringLiteral("Anschlussbezeichnung")), QStringLiteral("Anschlussbezeichnung"));
  m_Name.MoveWindow(gLayout.m_rcLine[0].adjusted(0, -1, 0, 1));
  m_Name.InitBorder(0);
  // textEdited fires for the user's typing only, not for the setText in Load.
  QObject::connect(&m_Name, &QLineEdit::textEdited, this, [this] { NoteChange(); });
}

void AnschlussBezeichnung::Load() {
  m_Name.setText(DocText(gpSettings->m_General.m_strIntGvName[m_nPort]));
}

void AnschlussBezeichnung::Store() {
  gpSettings->m_General.m_strIntGvName[m_nPort] = ToDocText(m_Name.text());
}

// ---- AnschlussMsnEingang -----------------------------------------------

void PlaceMsnBoxes(QWidget* parent, MsnBoxes& boxes, int first_id, int first_line) {
  for (int k = 0; k < 10; ++k) {
    shell::KCheckButton& b = boxes[static_cast<std::size_t>(k)];
    b.setParent(parent);
    b.SetDlgCtrlID(first_id + k);
    b.SetColourIndex(4);
    b.MoveWindow(gLayout.m_rcLine[static_cast<std::size_t>(first_line + k)]);
  }
}

// Goes from the highest entry down, so that only the empty entries above the last used one are
// hidden; a gap below it keeps its box. With MSNs at 0 and 2, boxes 9 to 3 are hidden with mark
// 255, boxes 2, 1 and 0 are shown with mark 1, and the result is 3.
int LoadMsnBoxes(MsnBoxes& boxes, std::array<unsigned char, 10>& marks, int port) {
  int shown = 0;
  ReadMsnTable([&](const CMsnTable& table) {
    bool above_highest = true;
    for (int k = 9; k >= 0; --k) {
      const std::string text = table.GetMsn(k);
      if (!text.empty()) above_highest = false;
      shell::KCheckButton& b = boxes[static_cast<std::size_t>(k)];
      marks[static_cast<std::size_t>(k)] = above_highest ? 255 : 1;
      b.setVisible(!above_highest);
      // A hidden box keeps its old text and tick, which is why Store also asks for isVisible().
      if (above_highest) continue;
      ++shown;
      b.setText(DocText(text));
      b.setChecked(table.IsRinging(port, k));
    }
  });
  return shown;
}

AnschlussMsnEingang::AnschlussMsnEingang(QWidget* parent, int port)
    : CPortSubDialog(parent, kTemplateId, port) {
  PlaceTitles(Heading(QStringLiteral("Carrex-ISDN Rufnummern kommend")),
              QStringLiteral("Carrex-ISDN Rufnummern kommend"));
  PlaceMsnBoxes(this, m_Box, kFirstBoxId, 0);
  for (shell::KCheckButton& b : m_Box)
    QObject::connect(&b, &QAbstractButton::clicked, this, [this] { NoteChange(); });
}

void AnschlussMsnEingang::Load() {
  // The panel has two rows more than there are boxes shown: three boxes give 5 rows, and a table
  // without MSNs gives 2.
  m_nPanelRows = std::max(2, LoadMsnBoxes(m_Box, m_RowMark, m_nPort) + 2);
}

void AnschlussMsnEingang::Store() {
  std::array<std::string, 10> msn;
  std::array<bool, 10> ticked{};
  for (int k = 0; k < 10; ++k) {
    msn[static_cast<std::size_t>(k)] = MsnText(k);
    ticked[static_cast<std::size_t>(k)] = Box(k).isVisible() && Box(k).isChecked();
  }
  bool ring_on_all = true;
  EditMsnTable([&](CMsnTable& table) { ring_on_all = StorePortAssignment(table, m_nPort, msn, ticked); });
  Ctrl().SetRingOnAllMsn(m_nPort, ring_on_all);
  gpSettings->m_bExtAwsRead = 0;
}

void AnschlussMsnEingang::paintEvent(QPaintEvent* e) {
  CPortSubDialog::paintEvent(e);
  // A white line under every shown row.
  QPainter p(this);
  p.setPen(QPen(Qt::white));
  for (int k = 0; k < 10; ++k) {
    if (m_RowMark[static_cast<std::size_t>(k)] != 1) continue;
    const QRect r = gLayout.m_rcLine[static_cast<std::size_t>(k)];
    p.drawLine(gDesign.m_nPanelLeft + 1, r.y() + r.height() + 2,
               gDesign.m_nPanelLeft + gDesign.m_nPanelWidth - 2, r.y() + r.height() + 2);
  }
}

// ---- AnschlussMsnAbgang ------------------------------------------------

AnschlussMsnAbgang::AnschlussMsnAbgang(QWidget* parent, int port)
    : CPortSubDialog(parent, kTemplateId, port),
      m_strAutomatisch(res::String(kAutomatisch)),
      m_Combo(this, kComboId),
      m_Caption(this, kCaptionId),
      m_Send(this, kSendId),
      m_Suppress(this, kSuppressId) {
  PlaceTitles(Heading(QStringLiteral("Carrex-ISDN Rufnummern gehend")),
              QStringLiteral("Carrex-ISDN Rufnummer gehend"));
  m_Caption.SetWindowText(QStringLiteral("Die abgehende Verbindung soll mit folgender Rufnummer erfolgen."));
  m_Caption.MoveWindow(shell::Ltrb(32, 66, 392, 100));
  m_Combo.MoveWindow(shell::Ltrb(32, 110, 225, 131));
  m_Combo.SetHelpId(20213);
  SetUpRadio(m_Send, QStringLiteral("Die Rufnummer soll übermittelt werden."), 20214, gLayout.m_rcLine[3]);
  SetUpRadio(m_Suppress, QStringLiteral("Die Rufnummer soll unterdrückt werden."), 20215,
             gLayout.m_rcLine[4]);
  m_nPanelRows = 7;
  // activated fires only when the user picks an item, so filling the combo box in Load does not
  // count as a change.
  QObject::connect(&m_Combo, &QComboBox::activated, this, [this] { NoteChange(); });
  QObject::connect(&m_Send, &QAbstractButton::clicked, this, [this] {
    m_nRadio = 0;
    NoteChange();
  });
  QObject::connect(&m_Suppress, &QAbstractButton::clicked, this, [this] {
    m_nRadio = 1;
    NoteChange();
  });
}

void AnschlussMsnAbgang::Load() {
  m_Combo.clear();
  QStringList texts;
  std::string outgoing;
  ReadMsnTable([&](const CMsnTable& table) {
    for (int k = 0; k < 10; ++k) {
      const std::string t = table.GetMsn(k);
      if (!t.empty()) texts << DocText(t);
    }
    // The outgoing MSN wherever the port keeps it.
    const int k0 = table.GetOutgoingMsn(m_nPort);
    // A port without an outgoing MSN, or with an index outside 0 to 9, leaves the text empty,
    // which selects the automatic entry below.
    if (k0 >= 0 && k0 < 10) outgoing = table.GetMsn(k0);
  });
  // A trailing '#' is dropped, so 123# is searched for as 123, and the prefix comparison below
  // still finds the item 123#. As the list is sorted, 123 comes before a longer 1234 that starts
  // the same way.
  if (!outgoing.empty() && outgoing.back() == '#') outgoing.pop_back();
  texts.sort();
  m_Combo.addItems(texts);
  // Inserted after the sort so that the automatic entry stays first.
  m_Combo.insertItem(0, m_strAutomatisch);
  const QString wanted = outgoing.empty() ? m_strAutomatisch : DocText(outgoing);
  int sel = -1;
  for (int i = 0; i < m_Combo.count() && sel < 0; ++i)
    if (m_Combo.itemText(i).startsWith(wanted)) sel = i;
  m_Combo.setCurrentIndex(sel);
  m_nRadio = Ctrl().m_nClir[m_nPort] != 0 ? 1 : 0;
  (m_nRadio == 1 ? m_Suppress : m_Send).setChecked(true);
}

// A slot of the port holds the MSN's index plus 1 when the port rings on that MSN, the bitwise
// complement of the index when the MSN is only the outgoing one, and 0 when it is empty; index 2
// is thus 3 or -3. Slot 0 is the place of the outgoing MSN. A new choice goes there, and an MSN
// that rang from slot 0 is moved to another slot if one can take it.
void AnschlussMsnAbgang::Store() {
  const int p = m_nPort;
  // Without a selection the assignment stays as it is and only the CLIR flag is written.
  if (m_Combo.currentIndex() >= 0) {
    const QString text = m_Combo.currentText();
    const bool automatisch = text == m_strAutomatisch;
    bool ring_on_all = false;
    EditMsnTable([&](CMsnTable& table) {
      const int chosen = automatisch ? -1 : table.FindMsn(ToDocText(text));
      const int8_t v0 = table.GetAssign(p, 0);
      const int old = v0 > 0 ? v0 - 1 : -1;
      int free_slot = -1;
      bool found = false;
      for (int s = 0; s < CMsnTable::kSlots; ++s) {
        const int8_t v = table.GetAssign(p, s);
        if (v <= 0) {
          if (free_slot < 0 && s > 0 && old >= 0) free_slot = s;
          continue;
        }
        // Example with slots 1, 2, 0 and index 1 chosen: slot 1 holds 2 and matches, so it gets
        // the old value 1, and slot 0 becomes 2 further down.
        if (chosen >= 0 && v - 1 == chosen) {
          found = true;
          // The two MSNs change places.
          if (old >= 0) table.SetAssign(p, s, static_cast<int8_t>(old + 1));
          break;
        }
      }
      // Reached without a swap when the port did not ring on the chosen MSN. With slots 1, 2, 0
      // and index 4 chosen, the old MSN moves to slot 2 and slot 0 becomes ~4, which gives -5, 2,
      // 1.
      if (free_slot >= 0 && !found) table.SetAssign(p, free_slot, static_cast<int8_t>(old + 1));
      if (chosen >= 0) {
        // One outgoing mark per port: an older one elsewhere goes.
        for (int s = 1; s < CMsnTable::kSlots; ++s)
          if (table.GetAssign(p, s) < 0) table.SetAssign(p, s, 0);
        // Positive when the port already rang on this MSN, negative when it did not, so that
        // choosing an outgoing number does not make the port ring on it.
        table.SetAssign(p, 0, static_cast<int8_t>(found ? chosen + 1 : ~chosen));
      } else if (automatisch) {
        // With no free slot the old MSN stays in slot 0, as the port would otherwise stop ringing
        // on it. If it was moved above, slot 0 is cleared: 1, 2, 0 becomes 0, 2, 1.
        const bool keeps_ringing = old >= 0 && free_slot < 0;
        if (!keeps_ringing) table.SetAssign(p, 0, 0);
        for (int s = 1; s < CMsnTable::kSlots; ++s)
          if (table.GetAssign(p, s) < 0) table.SetAssign(p, s, 0);
        // With no ringing MSN left in its slots, the port is set to ring on all of them.
        bool any_ringing = false;
        for (int s = 0; s < CMsnTable::kSlots; ++s) any_ringing = any_ringing || table.GetAssign(p, s) > 0;
        ring_on_all = !any_ringing;
      }
    });
    Ctrl().SetRingOnAllMsn(p, ring_on_all);
  }
  Ctrl().m_nClir[p] = m_nRadio == 1 ? 1 : 0;
}

bool AnschlussMsnAbgang::OfferMouse(const shell::Msg& msg) {
  // Called first and kept in a variable, so that the combo box gets the mouse message even when a
  // radio button claims it.
  const bool combo = m_Combo.PreTranslateMessage(msg);
  return OfferToRadios({&m_Send, &m_Suppress}, msg) || combo;
}

// ---- AnschlussOption ---------------------------------------------------

namespace {

struct OptionTexts {
  const char* title;   // UTF-8, or empty to take title_id
  unsigned title_id;   // string id when the title is a string
  const char* first;   // radio 1162
  const char* second;  // radio 1163
  int help[3];         // page, 1162, 1163
};

// Indexed by m_nOption, in the order of the cases in OptionValue and SetOptionValue. Entry 7 has
// no field there, because its times are loaded and stored separately.
const OptionTexts kOptions[8] = {
    {"Anzeige der Rufnummer - CLIP", 0, "Nein", "Ja", {20150, 20152, 20153}},
    {"", 10062, "", "", {20154, 20155, 20156}},
    {"Tarifimpuls 16kHz verwenden", 0, "Nein", "Ja", {20157, 20159, 20158}},
    {"", 10066, "Nicht zugelassen", "Zugelassen", {20160, 20161, 20162}},
    {"", 10067, "Nein", "Ja", {20163, 20165, 20166}},
    {"", 10068, "Nein", "Ja", {20167, 20168, 20169}},
    {"", 10077, "Nein", "Ja", {20170, 20171, 20172}},
    {"", 10070, "Aus", "Ruhe vor dem Telefon von", {20173, 20173, 20173}},
};

constexpr int kDoNotDisturb = 7;
constexpr int kCallWaiting = 3;
constexpr int kLineSeizure = 1;

// The option's field of port p (options 0 to 6).
uint32_t OptionValue(int option, int p) {
  switch (option) {
    case 0:
      return Ctrl().m_nClip[p];
    case 1:
      return Ctrl().m_nPreferedDialtone[p];
    case 2:
      return Controller().m_bChargePulse16k[p];
    case 3:
      return Ctrl().m_nCallWaitingTone[p];
    case 4:
      return Controller().m_bSms[p];
    case 5:
      return Ctrl().m_nRingCircuit[p];
    default:
      return Ctrl().m_nColr[p];
  }
}

void SetOptionValue(int option, int p, uint32_t v) {
  switch (option) {
    case 0:
      Ctrl().m_nClip[p] = v;
      break;
    case 1:
      Ctrl().m_nPreferedDialtone[p] = v;
      break;
    case 2:
      Controller().m_bChargePulse16k[p] = static_cast<uint8_t>(v);
      break;
    case 3:
      Ctrl().m_nCallWaitingTone[p] = v;
      break;
    case 4:
      Controller().m_bSms[p] = static_cast<uint8_t>(v);
      break;
    case 5:
      Ctrl().m_nRingCircuit[p] = v;
      break;
    default:
      Ctrl().m_nColr[p] = v;
      break;
  }
}

}  // namespace

AnschlussOption::AnschlussOption(QWidget* parent, int port, int option)
    : CPortSubDialog(parent, kTemplateId, port),
      m_nOption(std::clamp(option, 0, 7)),
      m_First(this, kFirstId),
      m_Second(this, kSecondId),
      m_UhrBis(this, 1104),
      m_Uhr(this, 1105) {
  m_Start.setParent(this);
  m_Start.setObjectName(QString::number(kStartId));
  m_End.setParent(this);
  m_End.setObjectName(QString::number(kEndId));
  const OptionTexts& o = kOptions[m_nOption];
  const QString title = o.title_id != 0 ? res::String(o.title_id) : QString::fromUtf8(o.title);
  PlaceTitles(Heading(title), title);
  QString first = QString::fromUtf8(o.first);
  QString second = QString::fromUtf8(o.second);
  if (m_nOption == kLineSeizure) {
    first = res::StringLine(kDialtone, 1);
    second = res::StringLine(kDialtone, 0);
  }
  SetUpRadio(m_First, first, o.help[1], gLayout.m_rcLine[0]);
  SetUpRadio(m_Second, second, o.help[2], gLayout.m_rcLine[1]);
  const bool times = m_nOption == kDoNotDisturb;
  if (times) {
    // One row behind the second radio: start, "Uhr bis", end, "Uhr".
    const QRect row = gLayout.m_rcLine[1];
    const int w = QFontMetrics(m_Second.font()).horizontalAdvance(m_Second.text()) + 24;
    m_Second.MoveWindow(QRect(row.x(), row.y(), w, row.height()));
    int x = row.x() + w + 4;
    for (QWidget* wdg : {static_cast<QWidget*>(&m_Start), static_cast<QWidget*>(&m_UhrBis),
                         static_cast<QWidget*>(&m_End), static_cast<QWidget*>(&m_Uhr)}) {
      // Widths of 48, 46, 48 and 26 with gaps of 4 put the four widgets at x, x + 52, x + 102 and
      // x + 154.
      const int width = wdg == &m_UhrBis ? 46 : wdg == &m_Uhr ? 26 : 48;
      wdg->setGeometry(x, row.y() - 1, width, row.height() + 2);
      x += width + 4;
    }
    m_UhrBis.SetWindowText(QStringLiteral("Uhr bis"));
    m_Uhr.SetWindowText(QStringLiteral("Uhr"));
    m_UhrBis.move(m_UhrBis.x(), row.y() + 2);
    m_Uhr.move(m_Uhr.x(), row.y() + 2);
    for (QTimeEdit* t : {&m_Start, &m_End}) {
      t->setDisplayFormat(QStringLiteral("HH:mm"));
      t->setButtonSymbols(QAbstractSpinBox::NoButtons);
      t->setAlignment(Qt::AlignCenter);
      // timeChanged also fires for the setTime calls in Load; NoteChange ignores those because
      // m_bLoading is set then.
      QObject::connect(t, &QTimeEdit::timeChanged, this, [this] { NoteChange(); });
    }
  }
  m_Start.setVisible(times);
  m_End.setVisible(times);
  m_UhrBis.setVisible(times);
  m_Uhr.setVisible(times);
  m_nPanelRows = 4;
  QObject::connect(&m_First, &QAbstractButton::clicked, this, [this] { Choose(0); });
  QObject::connect(&m_Second, &QAbstractButton::clicked, this, [this] { Choose(1); });
}

int AnschlussOption::PageText() const {
  return kOptions[m_nOption].help[0];
}

void AnschlussOption::Choose(int index) {
  m_nRadio = index;
  m_Start.setEnabled(index == 1);
  m_End.setEnabled(index == 1);
  NoteChange();
}

void AnschlussOption::Load() {
  const int p = m_nPort;
  if (m_nOption == kDoNotDisturb) {
    // While m_bRingAllowed is 0 these presets stay, 00:00 to 23:59, and since they are not all 0
    // the second radio is selected.
    int bh = 0, bm = 0, eh = 23, em = 59;
    if (Controller().m_bRingAllowed[p] != 0) Controller().GetRingLockTime(p, bh, bm, eh, em);
    // The modulo keeps the QTime valid: an hour of 24 would make it invalid and becomes 0.
    m_Start.setTime(QTime(bh % 24, bm % 60));
    m_End.setTime(QTime(eh % 24, em % 60));
    // Four zeros mean off; Store passes the same four for the first radio.
    m_nRadio = bh == 0 && bm == 0 && eh == 0 && em == 0 ? 0 : 1;
  } else {
    const uint32_t v = OptionValue(m_nOption, p);
    if (m_nOption == kCallWaiting) {
      // Call waiting is allowed exactly while the device's value is 0 (the
      // summary reads it the same way): any other value is "not allowed".
      m_nRadio = v == 0 ? 1 : 0;
    } else {
      // A value above 1 selects neither radio, and Store then leaves the field alone, so that
      // confirming the page without a choice does not change it.
      m_nRadio = v <= 1 ? static_cast<int>(v) : -1;
    }
  }
  // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted while
  // both are cleared. Without this, an m_nRadio of -1 would still show the previous choice.
  for (shell::KCheckButton* b : {&m_First, &m_Second}) {
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
  }
  if (m_nRadio == 0) m_First.setChecked(true);
  if (m_nRadio == 1) m_Second.setChecked(true);
  m_Start.setEnabled(m_nRadio == 1);
  m_End.setEnabled(m_nRadio == 1);
}

void AnschlussOption::Store() {
  const int p = m_nPort;
  if (m_nOption == kDoNotDisturb) {
    int bh = 0, bm = 0, eh = 0, em = 0;
    if (m_nRadio == 1) {
      bh = m_Start.time().hour();
      bm = m_Start.time().minute();
      eh = m_End.time().hour();
      em = m_End.time().minute();
    }
    Controller().m_bRingAllowed[p] = 1;
    Controller().SetRingLockTime(p, eh, em, bh, bm);
    return;
  }
  if (m_nRadio < 0) return;
  const auto index = static_cast<uint32_t>(m_nRadio);
  // Call waiting is stored inverted, to match Load: the second radio, index 1, becomes 0 and the
  // first becomes 1. A device value of 2 therefore comes back as 1 after OK.
  SetOptionValue(m_nOption, p, m_nOption == kCallWaiting ? 1 - index : index);
}

void AnschlussOption::OnShowWindow(bool show) {
  CPortSubDialog::OnShowWindow(show);
  if (!show && gpBtnAbbrechen != nullptr) {
    gpBtnAbbrechen->Show(false);
    gpBtnZurueck->Show(true);
  }
}

bool AnschlussOption::OfferMouse(const shell::Msg& msg) {
  return OfferToRadios({&m_First, &m_Second}, msg);
}

// ---- DlgEndgeraetU -----------------------------------------------------

namespace {
constexpr int kRowsTop = 86;  // each row between two of the panel's lines
constexpr int kTypeHelp = 20178;
}  // namespace

DlgEndgeraetU::DlgEndgeraetU(QWidget* parent, int port, bool wizard)
    : CPortSubDialog(parent, kTemplateId, port),
      m_pMainGroup(new QButtonGroup(this)),
      m_pSecondGroup(new QButtonGroup(this)),
      m_bWizard(wizard),
      m_bTwoSockets(port == 1) {
  PlaceTitles(Heading(QStringLiteral("Endgerätetyp")), QStringLiteral("Endgerätetyp"));
  const int main_x = 200;
  const int second_x = main_x + 22;
  // Row r starts at 86 + 25 * r, so row 6 starts at 236. r is also the stored device type, the
  // button's id in its group and the offset of its help text.
  for (int r = 0; r < 7; ++r) {
    const auto i = static_cast<std::size_t>(r);
    const int y = kRowsTop + kRowStep * r;
    m_Label[i].setParent(this);
    m_Label[i].SetDlgCtrlID(kFirstLabelId + r);
    m_Label[i].SetWindowText(gGuiResources.GetDeviceTypeName(r).trimmed());
    m_Label[i].MoveWindow(shell::Ltrb(32, y + 4, main_x - 4, y + 21));
    for (auto [b, id, x, group] : {std::tuple{&m_Main[i], kFirstMainId, main_x, m_pMainGroup},
                                   std::tuple{&m_Second[i], kFirstSecondId, second_x, m_pSecondGroup}}) {
      b->setParent(this);
      b->SetDlgCtrlID(id + r);
      b->SetRadio(true);
      // All the radios share this dialog as parent, so auto-exclusion would allow a single tick
      // among both columns; the two button groups make each column exclusive for itself.
      b->setAutoExclusive(false);
      b->SetColourIndex(4);
      b->SetHelpId(kTypeHelp + r);
      b->MoveWindow(shell::Ltrb(x, y + 3, x + 18, y + 22));
      group->addButton(b, r);
    }
    QObject::connect(&m_Main[i], &QAbstractButton::clicked, this, [this, r] {
      m_nMain = r;
      if (!m_bWizard) NoteChange();
    });
    QObject::connect(&m_Second[i], &QAbstractButton::clicked, this, [this, r] {
      m_nSecondType = r;
      if (!m_bWizard) NoteChange();
    });
  }
  // Two sockets: N offers every type but "Telefon", F only "Telefon" and
  // "Kein Endgerät".
  m_Main[0].setVisible(!m_bTwoSockets);
  for (int r = 0; r < 7; ++r)
    m_Second[static_cast<std::size_t>(r)].setVisible(m_bTwoSockets && (r == 0 || r == 6));
  m_nPanelRows = 11;
}

void DlgEndgeraetU::SetWizardStep(int step, int total) {
  m_Title.SetWindowText(FormatString(21002, {static_cast<long>(m_nPort + 1)}));
  m_Heading.SetWindowText(FormatString(
      21003, {static_cast<long>(step), static_cast<long>(total), static_cast<long>(m_nPort + 1)}));
}

void DlgEndgeraetU::Load() {
  // A stored type above 6 is shown as the last row, and OK then stores 6 for it. The limit also
  // keeps the array indexes below in range.
  m_nMain = static_cast<int>(std::min<uint32_t>(Ctrl().m_nGeraeteTyp[m_nPort], 6));
  m_nSecondType = static_cast<int>(std::min<uint32_t>(Ctrl().m_nGeraeteTypN[m_nPort], 6));
  m_Main[static_cast<std::size_t>(m_nMain)].setChecked(true);
  m_Second[static_cast<std::size_t>(m_nSecondType)].setChecked(true);
}

void DlgEndgeraetU::Store() {
  Ctrl().SetGeraeteTyp(m_nPort, static_cast<uint32_t>(m_nMain));
  // For a port with one socket the second column is hidden, so this writes back what Load read,
  // limited to 6.
  Ctrl().m_nGeraeteTypN[m_nPort] = static_cast<uint32_t>(m_nSecondType);
}

void DlgEndgeraetU::OnShowWindow(bool show) {
  if (!m_bWizard) {
    CPortSubDialog::OnShowWindow(show);
    return;
  }
  m_bShown = show;
  if (!show) return;
  m_bLoading = true;
  if (gpSettings != nullptr) Load();
  m_bLoading = false;
  if (gpBtnZurueck != nullptr) gpBtnZurueck->Show(true);
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(PageText());
}

bool DlgEndgeraetU::PreTranslateMessage(const shell::Msg& msg) {
  if (msg.message == BTN_OK_WEITER) {
    shell::Msg ok = msg;
    ok.message = BTN_OK;
    return PreTranslateMessage(ok);
  }
  if (m_bWizard && (msg.message == BTN_OK || msg.message == BTN_ZURUECK || msg.message == BTN_ABBRECHEN)) {
    // The wizard host owns this step; it stores through the same path.
    if (msg.message == BTN_OK && gpSettings != nullptr) {
      Store();
      gpSettings->SetModified(1);
    }
    // Unlike in the base class nothing is reported to the parent; back and cancel come here too
    // and close the step without storing.
    ShowWindow(false);
    return true;
  }
  if (msg.message == shell::WM_MOUSEHOVER) {
    OfferMouse(msg);
    return true;
  }
  return CPortSubDialog::PreTranslateMessage(msg);
}

bool DlgEndgeraetU::OfferMouse(const shell::Msg& msg) {
  const QPoint local = mapFromGlobal(msg.pt);
  const int row = (local.y() - kRowsTop) / kRowStep;
  // The test of y is needed besides the one of row: integer division rounds toward zero, so y = 70
  // gives -16 / 25 = 0 and would pass for row 0. Inside the rows, y = 140 gives 54 / 25, row 2.
  if (local.y() >= kRowsTop && row >= 0 && row < 7) {
    if (gpInfoFenster != nullptr) gpInfoFenster->ShowIfChanged(kTypeHelp + row);
    return true;
  }
  return false;
}

void DlgEndgeraetU::paintEvent(QPaintEvent* e) {
  CPortSubDialog::paintEvent(e);
  QPainter p(this);
  p.setFont(shell::look::Font(shell::look::kFontBold));
  p.setPen(Qt::black);
  // The letters stand over the radio columns and must follow main_x and second_x of the
  // constructor, 200 and 222. Their boxes run from y 64 to 82, just above the first row at 86.
  p.drawText(QRect(200, kRowsTop - 22, 18, 18), Qt::AlignCenter,
             m_bTwoSockets ? QStringLiteral("N") : QStringLiteral("U"));
  if (m_bTwoSockets) p.drawText(QRect(222, kRowsTop - 22, 18, 18), Qt::AlignCenter, QStringLiteral("F"));
}

}  // namespace pages
