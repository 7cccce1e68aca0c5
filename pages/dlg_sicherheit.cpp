/*
 * Edits the Call Through settings: on or off, PIN, MSN and permitted caller. LoadData fills the
 * controls from the document with m_bLoaded false, so the change handlers ignore that filling;
 * later changes set the edited flags and go through Validate. On "OK", InputAllowed must agree
 * before SaveData decides what changed and writes it, and only then does the page hide and report
 * to its parent. The stored PIN is never put in the fields: a mask stands for it, and SaveData
 * takes an unchanged mask as "keep the PIN".
 */
#include "pages/dlg_sicherheit.h"

#include <QPainter>
#include <algorithm>
#include <vector>

#include "configdata/config_settings.h"
#include "configdata/number_filter.h"
#include "pages/document_access.h"
#include "pages/page_base.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr int kPinLength = 4;
constexpr int kKeineMsn = 10040;
constexpr int kPanelRows = 9;

// A static inside the function is created at first use, so a sink can be set at any time, even
// during static initialisation. All instances of the page share it.
DlgSicherheit::PinSink& Sink() {
  static DlgSicherheit::PinSink sink;
  return sink;
}

// Row r of the page: the label 130 pixels wide, the value 150 pixels right of it.
QRect LabelRect(int r) {
  const QRect& line = gLayout.m_rcLine[static_cast<size_t>(r)];
  return Ltrb(line.x(), line.y() + 1, line.x() + 130, line.y() + 16);
}
// For a line starting at x = 30 the value runs from 180 to 330; the PIN fields pass a width of 60
// and end at 240.
QRect ValueRect(int r, int width = 150) {
  const QRect& line = gLayout.m_rcLine[static_cast<size_t>(r)];
  return Ltrb(line.x() + 150, line.y() - 1, line.x() + 150 + width, line.y() + 18);
}

}  // namespace

void DlgSicherheit::SetPinSink(PinSink sink) {
  Sink() = std::move(sink);
}

DlgSicherheit::DlgSicherheit(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, 1006),
      m_SubHeading(this, 1150),
      m_PinOnly(this, kPinOnlyId),
      m_Active(this, kActiveId),
      m_Pin(this, kPinId),
      m_Repeat(this, kRepeatId),
      m_Caller(this, kCallerId),
      m_Msn(this, kMsnId) {
  hide();
  static const char* const kLabels[4] = {"PIN", "Wiederholung PIN", "Call Through MSN", "Rufnummer"};
  for (int i = 0; i < 4; ++i) {
    m_Label[i] = std::make_unique<KStatic>(this, 1104 + i);
    m_Label[i]->SetWindowText(QString::fromUtf8(kLabels[i]));
  }
  m_PinOnly.setChecked(true);
  for (KEdit* pin : {&m_Pin, &m_Repeat}) {
    pin->setEchoMode(QLineEdit::Password);
    pin->setMaxLength(kPinLength);
    AcceptDigitsOnly(pin);
    // textChanged also fires for setText and clear, not just for typing, which is why the handlers
    // test m_bLoaded.
    QObject::connect(pin, &QLineEdit::textChanged, this, [this] { OnPinChanged(); });
  }
  AcceptDigitsOnly(&m_Caller);
  m_Caller.setMaxLength(20);
  QObject::connect(&m_Caller, &QLineEdit::textChanged, this, [this] { OnDataChanged(); });
  // clicked and activated come from the user alone, so setChecked and setCurrentIndex in LoadData
  // do not trigger these.
  QObject::connect(&m_Active, &QAbstractButton::clicked, this, [this] { OnDataChanged(); });
  QObject::connect(&m_PinOnly, &QAbstractButton::clicked, this, [this] { OnDataChanged(); });
  QObject::connect(&m_Msn, &QComboBox::activated, this, [this] { OnDataChanged(); });
}

DlgSicherheit::~DlgSicherheit() = default;

bool DlgSicherheit::OnInitDialog() {
  m_Heading.SetWindowText("Leistungsmerkmal / Weitere / Call Through");
  m_SubHeading.SetWindowText("Call Through für die Tk-Anlage einrichten");
  m_SubHeading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_SubHeading.MoveWindow(gLayout.m_rcSubtitle);
  m_Active.setText("Call Through aktivieren");
  m_PinOnly.setText("PIN nur für Call Through abfragen");
  m_Active.MoveWindow(gLayout.m_rcLine[0]);
  m_PinOnly.MoveWindow(gLayout.m_rcLine[6]);
  // Hidden but still read: SaveData stores its checked state, which LoadData sets to true.
  m_PinOnly.ShowWindow(false);
  m_Label[0]->MoveWindow(LabelRect(1));
  m_Label[1]->MoveWindow(LabelRect(2));
  m_Label[2]->MoveWindow(LabelRect(4));
  m_Label[3]->MoveWindow(LabelRect(5));
  m_Pin.MoveWindow(ValueRect(1, 60));
  m_Repeat.MoveWindow(ValueRect(2, 60));
  m_Msn.MoveWindow(ValueRect(4));
  m_Caller.MoveWindow(ValueRect(5));
  for (KEdit* e : {&m_Pin, &m_Repeat, &m_Caller}) e->InitBorder(0);
  return true;
}

void DlgSicherheit::LoadData() {
  // Stays false when there are no settings, so the change handlers then do nothing.
  m_bLoaded = false;
  m_bPinEdited = false;
  m_bDataEdited = false;
  if (gpSettings == nullptr) return;
  const CControllerSettings& ctrl = gpSettings->m_Controller;
  // There is no separate flag for "active": a caller that is not empty stands for it, and SaveData
  // switches off by clearing the caller.
  const bool active = !ctrl.IsCallThroughCallerEmpty();
  m_Active.setChecked(active);
  m_Caller.setText(active ? DocText(ctrl.GetCallThroughCaller()) : QString());

  // MSNs that ring a port are not offered: a call to them would ring there.
  std::vector<std::string> msns;
  ReadMsnTable([&msns](const CMsnTable& table) {
    for (int i = 0; i < CMsnTable::kMsns; ++i) {
      if (table.IsAssigned(0, i) || table.IsAssigned(1, i)) continue;
      const std::string text = table.GetMsnName(i);
      if (!text.empty() && std::find(msns.begin(), msns.end(), text) == msns.end()) msns.push_back(text);
    }
  });
  // The order is that of text, not of numeric value: "10" comes before "9".
  std::sort(msns.begin(), msns.end());
  m_Msn.clear();
  // Added after the sort so that it keeps index 0; InputAllowed and SaveData take index 1 and up
  // as a real MSN.
  m_Msn.addItem(res::String(kKeineMsn));
  for (const auto& text : msns) m_Msn.addItem(DocText(text));
  // Index 0 remains when no MSN is stored or the stored one is no longer offered.
  int selected = 0;
  const std::string msn = ctrl.GetCallThroughMsn();
  if (ctrl.IsCallThroughMsnSet() && !msn.empty()) {
    // The stored MSN is the digits of its entry: the same digits, not a prefix.
    for (int i = 1; i < m_Msn.count(); ++i) {
      if (FilterNumber(ToDocText(m_Msn.itemText(i)), 0) == msn) {
        selected = i;
        break;
      }
    }
  }
  m_Msn.setCurrentIndex(selected);

  const bool pin_set = gpSettings->m_bCallThroughChanged != 0 &&
                       gpSettings->m_General.GetCallThroughPin().size() == static_cast<size_t>(kPinLength);
  // The mask must be exactly kPinLength characters long, or InputAllowed would refuse an active
  // page whose PIN was left alone.
  m_Pin.setText(pin_set ? m_strMask : QString());
  m_Repeat.setText(pin_set ? m_strMask : QString());
  m_PinOnly.setChecked(true);
  m_bLoaded = true;
}

// Switched off, any input passes. Switched on, both PIN fields must match at four characters and
// an MSN must be chosen: "1234" with "123" is refused, and so is "1234" twice with entry 0
// selected.
bool DlgSicherheit::InputAllowed() const {
  if (!m_Active.isChecked()) return true;
  return m_Pin.text() == m_Repeat.text() && m_Pin.text().size() == kPinLength && m_Msn.currentIndex() >= 1;
}

bool DlgSicherheit::Validate() {
  const bool allowed = InputAllowed();
  if (allowed) {
    // Set for a PIN change as well, so SaveData then writes the MSN and caller together with the
    // new PIN.
    m_bDataEdited = true;
    m_bEdited = true;
    SetEditMode();
  } else if (gpBtnOk != nullptr) {
    gpBtnOk->Disable();
  }
  return allowed;
}

void DlgSicherheit::OnPinChanged() {
  if (!m_bLoaded) return;
  m_bPinEdited = true;
  Validate();
}

void DlgSicherheit::OnDataChanged() {
  if (!m_bLoaded) return;
  m_bDataEdited = true;
  Validate();
}

bool DlgSicherheit::SaveData() {
  if (gpSettings == nullptr) return false;
  const QString pin = m_Pin.text();
  if (pin != m_Repeat.text()) {
    // Clearing a filled field calls OnPinChanged at once, so m_bPinEdited can become true before
    // the next test. An empty PIN passes on from here, but is too short to replace the stored one.
    m_Repeat.clear();
    if (!pin.isEmpty() && m_bPinEdited) {
      m_Repeat.setFocus();
      return false;
    }
  }
  // Decided first, written only when the page closes: a page left open keeps
  // the document as it was.
  bool changed = false;
  bool call_through_changed = false;
  std::string msn;
  std::string caller;
  if (m_bDataEdited) {
    msn = FilterNumber(m_Msn.currentIndex() >= 1 ? ToDocText(m_Msn.currentText()) : std::string(), 0);
    caller = ToDocText(m_Caller.text());
    // With Call Through on, an edit of the data is not enough by itself: the PIN check below must
    // also find either the untouched mask or a complete new PIN.
    if (!m_Active.isChecked()) changed = true;
    call_through_changed = true;
  }
  bool set_pin = false;
  if (!m_bPinEdited) {
    if (pin == m_strMask) changed = true;
  } else if (pin != m_strMask && pin.size() == kPinLength && pin == m_Repeat.text()) {
    // Only a complete PIN entered twice replaces the PIN.
    set_pin = true;
    changed = true;
    call_through_changed = true;
  }
  // The caller treats false as "stay open", and nothing has been written up to this point.
  if (!changed) return false;

  if (m_bDataEdited) {
    CControllerSettings& ctrl = gpSettings->m_Controller;
    // Each text is cut to kCallThroughChars; a shorter one is taken whole.
    ctrl.SetCallThrough(msn.substr(0, CControllerSettings::kCallThroughChars),
                        caller.substr(0, CControllerSettings::kCallThroughChars));
    if (!gpSettings->IsRemote()) gpSettings->m_General.SetRemoteLink(m_bCallAtStart);
    // Must follow SetCallThrough, which has just written the caller from the field; the other
    // order would leave Call Through on.
    if (!m_Active.isChecked()) ctrl.ClearCallThroughCaller();
  }
  if (set_pin) {
    const std::string digits = ToDocText(pin);
    // The test is needed because calling an empty std::function throws.
    if (Sink()) Sink()(digits);
    gpSettings->m_General.SetCallThroughPin(digits);
  }
  // Only ever raised here, not cleared; LoadData needs it set before it shows the mask for a
  // stored PIN.
  if (call_through_changed) gpSettings->m_bCallThroughChanged = 1;
  gpSettings->m_bPinOnlyCallThrough = m_PinOnly.isChecked() ? 1 : 0;
  m_bDataEdited = false;
  m_bPinEdited = false;
  gpSettings->SetModified(1);
  return true;
}

void DlgSicherheit::OnShowWindow(bool show) {
  if (show) {
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kInfoId);
    LoadData();
  }
  SetViewMode(show ? 1 : 0);
  if (show) m_Pin.setFocus();
  m_bEdited = false;
}

void DlgSicherheit::ShowRowHelp(const Msg& msg) {
  if (gpInfoFenster == nullptr) return;
  const QRect window = GetWindowRect();
  if (!window.contains(msg.pt)) return;
  const int y = msg.pt.y() - window.top() - 11;
  // Three row heights lie above r = 0: y = 3 * kRowHeight gives 0, and one pixel higher gives -1,
  // which falls to the pending text.
  const int r = y < 0 ? -1 : y / CDesign::kRowHeight - 3;
  if (r == 0 || r == 1) {
    gpInfoFenster->ShowIfChanged(20051);
  } else if (r == 3) {
    gpInfoFenster->ShowIfChanged(20052);
  } else if (r == 4) {
    gpInfoFenster->ShowIfChanged(20053);
  } else {
    gpInfoFenster->ShowPending();
  }
}

bool DlgSicherheit::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      // Enter arrives here as well as the bar's "OK": both obey the rule
      // that keeps "OK" disabled.
      if (!InputAllowed() || !SaveData()) return true;
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_OPTION_RESULT, kTemplateId, BTN_OK);
      return true;
    case BTN_ZURUECK:
    case BTN_HILFE:
    case BTN_ABBRECHEN:
      // Leaves without SaveData, so the document stays as it was; the parent learns from lParam
      // which button ended the page.
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_OPTION_RESULT, 207, static_cast<LPARAM>(msg.message));
      return true;
    case UM_REQUEST:
      PostToWindow(parentWidget(), msg.message, msg.wParam, msg.lParam);
      return true;
    default:
      break;
  }
  // Done before the controls are offered the message, so the row help also follows the mouse when
  // one of them takes it.
  if (msg.message == WM_MOUSEMOVE) ShowRowHelp(msg);
  if (::IsMouseMessage(msg.message)) {
    if (m_Active.PreTranslateMessage(msg) || m_PinOnly.PreTranslateMessage(msg) ||
        m_Msn.PreTranslateMessage(msg))
      return true;
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgSicherheit::paintEvent(QPaintEvent*) {
  m_rcClient = GetClientRect();
  QPainter p(this);
  p.fillRect(m_rcClient, look::Background());
  gDesign.DrawPagePanel(p, kPanelRows);
}

}  // namespace pages
