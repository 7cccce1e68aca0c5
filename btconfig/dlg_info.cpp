/*
 * Shows the access point's name, address and features, and lets the user change the name. The
 * values come from the sheet's m_ApData, which OnInitDialog makes reachable through m_pData, while
 * the CAPI profile is fetched anew for each build of the tree. Update codes from the sheet refresh
 * the fields and the tree; a typed name travels the other way only in OnApply.
 */
#include "btconfig/dlg_info.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "btconfig/ap_wizard.h"
#include "btconfig/bt_config_app.h"
#include "btconfig/international.h"
#include "btconfig/r7_strings.h"
#include "platform/codepage.h"

namespace r7 {
namespace {

// Device and CAPI texts are in code page 1252, so they are converted before display; OnApply does
// the reverse for the name.
QString FromDevice(const std::string& text) {
  return QString::fromStdString(platform::Cp1252ToUtf8(text));
}

// Puts the value together from its lowest byte up, so neither the host's byte order nor alignment
// matters: the bytes 2E 10 00 00 give 0x102E.
DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// The constructor hangs the item under its parent, which then owns it; callers use the result only
// to add children.
QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& text) {
  return new QTreeWidgetItem(parent, QStringList{text});
}

// One child per set bit that has a text (nullptr: the bit gives nothing).
void AddBits(QTreeWidgetItem* parent, DWORD mask, std::initializer_list<const char*> texts) {
  // A text's place in the list is its bit number, so a nullptr must stay to keep the later texts
  // in step. In the "D-Kanal" list it holds bit 6, and a mask of 0x81 gives "DSS1" and "1TR6".
  int bit = 0;
  for (const char* text : texts) {
    if (text != nullptr && (mask & (1u << bit)) != 0) Add(parent, QString::fromUtf8(text));
    ++bit;
  }
}

// Neutral names of the ISDN controller models (profile byte 45).
QString ControllerModel(BYTE model, BYTE revision) {
  // Numbers without a case, 0 and 8 among them, give an empty string, for which FillFeatureTree
  // adds no row. The revision matters for models 1 and 2 only: model 2 reads "B plus" at revision
  // 4 and "B, Revision 3" at revision 3.
  switch (model) {
    case 1:
      return QStringLiteral("ISDN-Controller Baureihe A, Revision %1").arg(revision);
    case 2:
      return revision == 4 ? QStringLiteral("ISDN-Controller Baureihe B plus")
                           : QStringLiteral("ISDN-Controller Baureihe B, Revision %1").arg(revision);
    case 3:
      return QStringLiteral("ISDN-Controller Baureihe C");
    case 4:
      return QStringLiteral("ISDN-Controller für USB");
    case 5:
      return QStringLiteral("ISDN-Controller für PC-Card");
    case 6:
      return QStringLiteral("ISDN-Controller mit zwei Anschlüssen");
    case 7:
      return QStringLiteral("ISDN-Controller für Primärmultiplex");
    case 9:
      return QStringLiteral("ISDN-Controller für Bluetooth");
    case 10:
      return QStringLiteral("ISDN-Controller der Telefonanlage");
    default:
      return {};
  }
}

}  // namespace

CDlgInfo::CDlgInfo(CApWizard* sheet) : CApPage(sheet, 308, QStringLiteral("Access Point")) {
  auto* layout = new QVBoxLayout(this);
  AddPageHeader(this, layout, 151,
                QStringLiteral("Der Access Point, mit dem Sie augenblicklich verbunden sind, hat die unten "
                               "aufgeführten Eigenschaften."));
  auto* form = new QFormLayout;
  m_pNameEdit = new QLineEdit(this);
  m_pNameEdit->setObjectName(QStringLiteral("1005"));
  auto* nameLabel = new QLabel(QStringLiteral("&Gerätename"), this);
  nameLabel->setBuddy(m_pNameEdit);
  form->addRow(nameLabel, m_pNameEdit);
  m_pAddressEdit = new QLineEdit(this);
  m_pAddressEdit->setObjectName(QStringLiteral("1003"));
  m_pAddressEdit->setReadOnly(true);
  form->addRow(new QLabel(QStringLiteral("Bluetooth-Adresse"), this), m_pAddressEdit);
  layout->addLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("Leistungsmerkmale"), this));
  m_pTree = new QTreeWidget(this);
  m_pTree->setObjectName(QStringLiteral("1013"));
  m_pTree->setHeaderHidden(true);
  m_pTree->setRootIsDecorated(true);
  layout->addWidget(m_pTree, 1);
  // textEdited fires for the user's input but not for setText, so filling the field from
  // FillControls does not mark the page as modified.
  connect(m_pNameEdit, &QLineEdit::textEdited, this, [this] {
    m_bModified = true;
    SetModified(true);
  });
}

// Has to run before OnUpdatePage or OnApply, which use m_pData without a check. The pointer stays
// valid because m_ApData is a member of the sheet.
void CDlgInfo::OnInitDialog() {
  m_pNameEdit->setMaxLength(static_cast<int>(kMaxDeviceNameChars));
  m_pData = &Sheet()->m_ApData;
  m_strName = FromDevice(m_pData->m_strName);
  m_strAddress = QString::fromStdString(m_pData->m_Address.Format());
  FillControls();
}

void CDlgInfo::FillControls() {
  m_pNameEdit->setText(m_strName);
  m_pAddressEdit->setText(m_strAddress);
}

// New supplementary services affect the tree alone; new device information also changes the name
// and address. Other codes are ignored.
LRESULT CDlgInfo::OnUpdatePage(WPARAM code, LPARAM) {
  if (code == kUpdateSupplServices) {
    FillFeatureTree();
  } else if (code == kUpdateDeviceInfo) {
    m_strName = FromDevice(m_pData->m_strName);
    m_strAddress = QString::fromStdString(m_pData->m_Address.Format());
    FillControls();
    FillFeatureTree();
  }
  return 0;
}

// Sends the name only after an edit, and clears the flag so that a second "Übernehmen" does not
// send it again. The name is put into the sheet's data first, as SendDeviceName takes no argument.
bool CDlgInfo::OnApply() {
  m_strName = m_pNameEdit->text();
  if (m_bModified) {
    // What the device holds: at most 40 characters, one byte each.
    std::string name = platform::Utf8ToCp1252(m_strName.toStdString());
    if (name.size() > kMaxDeviceNameChars) name.resize(kMaxDeviceNameChars);
    m_pData->m_strName = name;
    Sheet()->SendDeviceName();
    m_bModified = false;
  }
  return CApPage::OnApply();
}

void CDlgInfo::FillFeatureTree() {
  m_pTree->setUpdatesEnabled(false);
  m_pTree->clear();
  // Zeroed so that without an access point every mask is 0: the fixed headings still appear, but
  // no feature rows from the profile.
  BYTE profile[64] = {};
  if (Sheet()->m_pAccessPoint) Sheet()->m_pAccessPoint->CAPI_GET_PROFILE(profile, 1);
  // The CAPI 2.0 profile holds the global options at offset 4 and the B1, B2 and B3 protocol masks
  // at 8, 12 and 16, each as a little-endian DWORD.
  const DWORD options = Dword(profile + 4), b1 = Dword(profile + 8), b2 = Dword(profile + 12),
              b3 = Dword(profile + 16);
  const CBtConfigApp& app = Sheet()->App();
  const CAccessPointData& data = Sheet()->m_ApData;

  auto* capi = new QTreeWidgetItem(m_pTree, QStringList{QStringLiteral("CAPI-Informationen")});
  Add(capi, QStringLiteral("Hersteller: %1").arg(FromDevice(app.m_strCapiManufacturer)));
  Add(capi, QStringLiteral("Version: %1").arg(FromDevice(app.m_strCapiVersion)));
  Add(capi, QStringLiteral("Seriennummer: %1").arg(FromDevice(app.m_strCapiSerial)));

  // A firmware version of 0 leaves out the whole Bluetooth branch.
  if (data.m_nFirmwareVersion != 0) {
    auto* bt = new QTreeWidgetItem(m_pTree, QStringList{QStringLiteral("Bluetooth")});
    Add(bt, QStringLiteral("Link Management Protocol Version: %1.%2")
                .arg(static_cast<int>(data.m_nLmpVersion))
                .arg(static_cast<int>(data.m_nLmpSubversion)));
    // Only the values 0 and 1 have a text; a higher one gets no row.
    if (data.m_nHciVersion <= 1)
      Add(bt, QStringLiteral("Host Controller Interface Version: %1")
                  .arg(data.m_nHciVersion == 0 ? QStringLiteral("1.0") : QStringLiteral("1.1")));
    Add(bt, QStringLiteral("Host Controller Interface Revision: %1")
                .arg(QString::fromStdString(FormatFirmwareVersion(data.m_nFirmwareVersion))));
    auto* profiles = Add(bt, QStringLiteral("unterstützte Profile"));
    Add(profiles, QStringLiteral("Common ISDN Access Profile"));
    Add(profiles, QStringLiteral("General Access Profile"));
    // Only the low 16 bits are compared, and each threshold includes the ones below it. A version
    // of 0x0003111B becomes 0x111B, which lists the serial and dial-up profiles and
    // IDS_PROFILE_500, but not IDS_PROFILE_501, which needs 0x1128.
    const DWORD fw = data.m_nFirmwareVersion & 0xFFFF;
    if (fw >= 0x102E) {
      Add(profiles, QStringLiteral("Serial Port Profile"));
      Add(profiles, QStringLiteral("Dial Up Networking Profile"));
    }
    if (fw >= 0x111B) Add(profiles, LoadString(IDS_PROFILE_500));
    if (fw >= 0x1128) Add(profiles, LoadString(IDS_PROFILE_501));
    Add(bt, QStringLiteral("Datenverschlüsselung"));
    Add(bt, QStringLiteral("Master/Slave Switch"));
    Add(bt, QStringLiteral("Power Control"));
  }

  auto* isdn = new QTreeWidgetItem(m_pTree, QStringList{QStringLiteral("ISDN-Protokolle")});
  AddBits(isdn, options, {"Unterstützung für interne Controller", "Unterstützung für externe Controller"});
  AddBits(Add(isdn, QStringLiteral("Ebene-1-Protokolle")), b1,
          {"64 kbit/s mit HDLC Framing", "64 kbit/s transparent", "Asynchrones V.110",
           "Synchrones V.110 mit HDLC Framing", "T.30-Modem für Fax Gruppe 3",
           "64 KBit/s (invertiert) mit HDLC Framing", "56 KBit/s transparent",
           "Modem mit vollständiger Aushandlung", "Asynchrones Modem mit Start-/Stop-Framing",
           "Synchrones Modem mit HDLC-Framing"});
  AddBits(Add(isdn, QStringLiteral("Ebene-2-Protokolle")), b2,
          {"ISO 7776 (X.75 SLP)", "Transparent", "SDLC", "LAPD nach Q.921 für D-Kanal",
           "T.30-Modem für Fax Gruppe 3", "Point-to-Point-Protokoll (PPP)",
           "Transparent (Framing-Fehler werden ignoriert)",
           "Modem Error Correction and Compression (V.42bis or MNP5)",
           "Erweitertes ISO 7776 (X.75 SLP) mit V.42bis-Kompression", "V.120 asynchroner Modus",
           "V.120 asynchroner Modus mit V.42bis-Unterstützung", "V.120 bit-transparenter Modus ",
           "LAPD in Anlehnung an Q.921 mit freier SAPI-Auswahl"});
  AddBits(Add(isdn, QStringLiteral("Ebene-3-Protokolle")), b3,
          {"Transparent", "T.90 NL", "ISO 8208 (X.25 DTE-DTE)", "X.25 DCE", "T.30-Modem für Fax Gruppe 3",
           "T.30-Modem für Fax Gruppe 3 mit Erweiterungen", nullptr, "Modem"});
  const QString model = ControllerModel(profile[45], profile[46]);
  if (!model.isEmpty()) Add(isdn, model);
  AddBits(Add(isdn, QStringLiteral("D-Kanal")), profile[47],
          {"DSS1", "CT1", "VN3", "NI1", "AUSTEL", "ESS", nullptr, "1TR6"});
  AddBits(Add(isdn, QStringLiteral("Leitungsart")), profile[49],
          {"Punkt-zu-Punkt", "Punkt-zu-Mehrpunkt", "FV ohne DKanal", "FV mit DKanal"});

  auto* ss = new QTreeWidgetItem(m_pTree, QStringList{QStringLiteral("Supplementary Services")});
  // The shift brings option bits 2 and 3 down to the places 0 and 1 that AddBits starts from, so
  // options of 0x08 give only the DTMF row.
  AddBits(ss, options >> 2, {"Unterstützung für Hörer", "Unterstützung der Tonwahl (DTMF)"});
  // Needs option bit 4 as well as a mask in the sheet. The mask starts at 0, so these rows can
  // appear only once it has been filled, and kUpdateSupplServices then rebuilds the tree.
  if ((options & 0x10) != 0 && Sheet()->m_dwSupplServices != 0) {
    AddBits(ss, Sheet()->m_dwSupplServices,
            {"Hold / Retrieve", "Terminal Portability", "Explicit Call Transfer", "Three Party Conference",
             "Call-Forwarding", "Call-Deflection", "Malicious Call Identification",
             "Completion of Calls to Busy Subscriber"});
  }
  // Needs option bit 5 and one of the two "FV" bits of the line type byte: with options 0x20, a
  // byte of 0x04 adds a row and 0x03 adds none.
  if ((options & 0x20) != 0) {
    for (int bit : {2, 3}) {
      if ((profile[49] & (1u << bit)) != 0) Add(ss, QStringLiteral("Channel Allocation"));
    }
  }
  // New items start collapsed, so each rebuild has to expand the tree again.
  m_pTree->expandAll();
  m_pTree->setUpdatesEnabled(true);
}

}  // namespace r7
