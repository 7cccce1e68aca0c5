/*
 * Edits one forwarding: radio buttons choose its kind, an editable combo box its target number.
 * The constructor fixes whether the dialog works on the exchange or on the telephone system.
 * Showing it fills the controls from the settings, CheckInput then follows each change and
 * switches the confirming button, and BTN_OK stores, hides and posts UM_SUBDLG_CLOSED to the
 * parent. Cancel and Back post the same message without storing. The name must be set before the
 * dialog is shown, because the titles and, at the exchange, the stored served number use it.
 */
#include "pages/dlg_aws_einstellen_detail.h"

#include <QLineEdit>
#include <QPainter>

#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "pages/document_access.h"
#include "pages/forwarding_rows.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/menu.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr int kInfoId = 20146;
constexpr int kTargetHelpId = 21060;
// Radios shown, counted from index 0: five leave out the labels from "AWS Sofort mit Klingeln" on,
// seven leave out "Direktruf" alone. All eight are created and the surplus is hidden.
constexpr int kExchangeRadios = 5;
constexpr int kPbxRadios = 7;

const char* const kRadioLabels[8] = {"AWS Deaktiviert",
                                     "AWS Sofort",
                                     "AWS Bei Besetzt",
                                     "AWS Verzögert",
                                     "AWS Bei Besetzt oder Verzögert",
                                     "AWS Sofort mit Klingeln",
                                     "AWS Sofort bei Ruhe vor dem Telefon",
                                     "Direktruf"};

bool AtExchange() {
  return gpSettings != nullptr && gpSettings->m_bAwsInPbx == 0;
}

}  // namespace

DlgAwsEinstellenDetail::DlgAwsEinstellenDetail(QWidget* parent, unsigned index)
    : CPageDialog(parent, kTemplateId),
      m_nIndex(index),
      m_Heading(this, 1006),
      m_Title(this, 1150),
      m_Target(this, kTargetId),
      m_TargetLabel(this, 1104) {
  hide();
  m_bAtExchange = AtExchange();
  for (int i = 0; i < 8; ++i) {
    auto& radio = m_Radio[static_cast<size_t>(i)];
    radio = std::make_unique<KCheckButton>(this, kFirstRadioId + i);
    radio->SetRadio(true);
    radio->setText(QString::fromUtf8(kRadioLabels[i]));
    QObject::connect(radio.get(), &QAbstractButton::clicked, this, [this, i] {
      m_nRadio = i;
      CheckInput();
    });
  }
  m_Target.setEditable(true);
  m_Target.setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(&m_Target, &QComboBox::activated, this, [this] { CheckInput(); });
  QObject::connect(&m_Target, &QComboBox::editTextChanged, this, [this] { CheckInput(); });
}

DlgAwsEinstellenDetail::~DlgAwsEinstellenDetail() = default;

bool DlgAwsEinstellenDetail::OnInitDialog() {
  const int radios = m_bAtExchange ? kExchangeRadios : kPbxRadios;
  for (int i = 0; i < 8; ++i) {
    auto& radio = *m_Radio[static_cast<size_t>(i)];
    radio.SetHelpId(20220 + i);
    radio.MoveWindow(gLayout.m_rcLine[static_cast<size_t>(i)]);
    radio.ShowWindow(i < radios);
  }
  m_Target.SetHelpId(kTargetHelpId);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 0));
  m_Title.SetBold(true);
  m_TargetLabel.SetWindowText("Zu Zielrufnummer:");
  const QRect& row = gLayout.m_rcLine[static_cast<size_t>(radios + 1)];
  m_TargetLabel.MoveWindow(Ltrb(row.x(), row.y() + 2, row.x() + 150, row.y() + 17));
  m_Target.MoveWindow(
      Ltrb(row.x() + 150, row.y(), RightOf(row) + 10, row.y() + gLayout.m_rcComboWide.height()));
  return true;
}

void DlgAwsEinstellenDetail::LoadData() {
  m_Heading.SetWindowText(res::String(m_bAtExchange ? 21017 : 21016).replace("%s", m_strName));
  QString title = res::String(21019);
  // Each indexOf finds the first %s still left, so place and name go in one after the other; a
  // plain replace would put the first text into both.
  title.replace(title.indexOf("%s"), 2, m_bAtExchange ? "am ISDN-Anschluss" : "in der Tk-Anlage");
  title.replace(title.indexOf("%s"), 2, m_strName);
  m_Title.SetWindowText(title);

  m_Target.clear();
  if (gpSettings != nullptr) {
    for (const std::string& recent : gpSettings->m_RufUmleitung.m_strRecentNumber) {
      if (recent.empty()) break;
      m_Target.addItem(DocText(recent));
    }
  }
  if (gpHotDialList != nullptr) {
    for (int i = 0; i < 100; ++i) {
      const QString number = DocText(gpHotDialList->GetNumber(i));
      if (number.isEmpty()) continue;
      bool listed = false;
      for (int e = 0; e < m_Target.count() && !listed; ++e) listed = m_Target.itemText(e).startsWith(number);
      if (!listed) m_Target.addItem(number);
    }
  }

  m_nRadio = 0;
  std::string target;
  // The row for all MSNs has no single forwarding to load, so it starts deactivated and without a
  // target.
  if (m_nIndex < static_cast<unsigned>(kAllMsnsRow) && gpSettings != nullptr) {
    const CRufUmleitung& r = gpSettings->m_RufUmleitung;
    if (m_bAtExchange) {
      const ExternalForwarding f = ReadExternalForwarding(static_cast<int>(m_nIndex));
      target = f.target;
      // Exchange types serve as the radio index directly; in the telephone system PbxTypeToRadio
      // converts, and StoreData goes back with RadioToPbxType.
      m_nRadio = f.type == kPbxTypeUnset ? 0 : static_cast<int>(f.type);
    } else if (m_nIndex < 2) {
      target = r.m_strDivertNumber[m_nIndex];
      if (!target.empty() && static_cast<unsigned char>(target[0]) == 0xFF) target.clear();
      m_nRadio = static_cast<int>(PbxTypeToRadio(r.m_nDivertType[m_nIndex]));
    }
  }
  // Filling an empty combo box makes Qt select the first item, so without this reset the first
  // listed number would look like the stored target.
  m_Target.setCurrentIndex(-1);
  m_Target.setEditText(QString());
  // A target that does not start with a digit is not shown; the field then stays empty.
  if (!target.empty() && target[0] >= '0' && target[0] <= '9') {
    const QString text = DocText(target);
    int at = m_Target.findText(text);
    if (at < 0) {
      m_Target.addItem(text);
      at = m_Target.count() - 1;
    }
    m_Target.setCurrentIndex(at);
  }
  // m_Radio has eight entries, so a stored type outside 0 to 7 is taken as deactivated before it
  // is used as an index.
  if (m_nRadio < 0 || m_nRadio > 7) m_nRadio = 0;
  m_Radio[static_cast<size_t>(m_nRadio)]->setChecked(true);
}

std::string DlgAwsEinstellenDetail::Target() const {
  return ToDocText(m_Target.currentText().trimmed());
}

// Invalid means a forwarding without a number: radio 1 with nothing but blanks fails, as Target
// trims them, while radio 0 passes with an empty field. Until m_bShown is set the answer is given
// without touching the buttons, since LoadData leads here too through editTextChanged.
bool DlgAwsEinstellenDetail::CheckInput() {
  const bool valid = !(Target().empty() && m_nRadio != 0);
  if (!m_bShown) return valid;
  if (m_bAtExchange) {
    if (gpBtnAwsAendern != nullptr) valid ? gpBtnAwsAendern->Enable() : gpBtnAwsAendern->Disable();
  } else if (valid) {
    SetEditMode();
  } else if (gpBtnOk != nullptr) {
    gpBtnOk->Disable();
  }
  return valid;
}

void DlgAwsEinstellenDetail::StoreData() {
  if (gpSettings == nullptr) return;
  const std::string target = Target();
  const uint32_t radio = static_cast<uint32_t>(m_nRadio);
  CRufUmleitung& r = gpSettings->m_RufUmleitung;
  if (m_bAtExchange) {
    if (m_nIndex < static_cast<unsigned>(kAllMsnsRow)) {
      StoreExternalForwarding(static_cast<int>(m_nIndex), radio, target, ToDocText(m_strName));
    } else {
      // For all MSNs each slot is written: one with an MSN gets the chosen kind and target, one
      // without is set to type 0 and keeps its number.
      for (int k = 0; k < CRufUmleitung::kExtSlots; ++k) {
        const std::string msn = MsnText(k);
        if (msn.empty()) {
          StoreExternalForwarding(k, 0, r.m_strExtDivertNumber[k], msn);
        } else {
          StoreExternalForwarding(k, radio, target, msn);
        }
      }
    }
    gpSettings->m_bExtAwsPending = 1;
    PostToWindow(parentWidget(), UM_REQUEST, UM_REQUEST, CMD_SAVE_EXT_FORWARDING);
  } else if (m_nIndex < 2) {
    r.m_nDivertType[m_nIndex] = RadioToPbxType(radio);
    r.m_strDivertNumber[m_nIndex] = target;
    gpSettings->SetModified(1);
  }
  if (!target.empty()) r.AddRecentNumber(target);
}

void DlgAwsEinstellenDetail::OnShowWindow(bool show) {
  // False while loading and set to its final value last, so that the signals LoadData causes leave
  // the buttons alone. At the exchange the change button thus starts disabled and is enabled by
  // the first valid change.
  m_bShown = false;
  if (show) {
    LoadData();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kInfoId);
    if (gpMenu != nullptr) gpMenu->Lock(-2);
  }
  if (m_bAtExchange) {
    if (gpBtnOk != nullptr) {
      gpBtnOk->Show(false);
      gpBtnAwsAendern->Show(show);
      gpBtnAwsAendern->Disable();
      gpBtnAbbrechen->Show(show);
      gpBtnZurueck->Show(!show);
    }
    if (gpSteuerung != nullptr) gpSteuerung->ShiftButton(show);
  } else {
    SetViewMode(show ? 1 : 0);
  }
  m_bShown = show;
}

bool DlgAwsEinstellenDetail::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      // Enter comes here too: it obeys the rule that keeps the button disabled.
      if (!CheckInput()) return true;
      // Stored while the controls still hold the input; the list drops this dialog when it handles
      // the message posted below.
      StoreData();
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_SUBDLG_CLOSED, 214, BTN_OK);
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_SUBDLG_CLOSED, 214, static_cast<LPARAM>(msg.message));
      return true;
    case UM_RELAYOUT:
      return true;
    case WM_MOUSEHOVER:
      return true;
    default:
      break;
  }
  if (msg.message == WM_MOUSEMOVE) {
    for (auto& radio : m_Radio)
      if (radio->isVisible() && radio->PreTranslateMessage(msg)) return true;
    if (m_Target.PreTranslateMessage(msg)) return true;
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgAwsEinstellenDetail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  const int radios = m_bAtExchange ? kExchangeRadios : kPbxRadios;
  gDesign.DrawPagePanel(p, radios + 5);
}

}  // namespace pages
