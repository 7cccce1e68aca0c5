/*
 * Draws a picture of the device and lays mouse-sensitive areas over its ports, connectors, lamps
 * and ten MSN labels. The port names come from the settings, and the MSN labels are filled from
 * the MSN table at each showing. Rectangles are refreshed on demand: a nonzero entry for this page
 * in gPageRelayout makes the next paint or mouse message call Relayout, which clears it. A press
 * on an MSN label goes to the parent with the label's index, and other mouse messages are offered
 * to the areas in turn.
 */
#include "pages/dlg_uebersicht.h"

#include <configdata/config_settings.h>
#include <resources/resources.h>

#include <QPainter>

#include "pages/document_access.h"
#include "shell/design.h"
#include "shell/eingabe.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/menu.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

// This page's index in gPageRelayout, counted from PAGE_FIRST.
constexpr int kSlot = static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST);
constexpr int kPortHelp[2] = {20188, 21079};
constexpr int kConnectorHelp[4] = {20192, 20193, 20194, 20195};
constexpr int kLampHelp[5] = {20031, 20032, 20033, 20034, 20035};
constexpr int kMsnHelp = 21077;
constexpr int kPageText = 20001;
// Below the port areas, in the port colours, left and right of the sockets.
constexpr QRect kNameRect[2] = {shell::Ltrb(62, 222, 178, 242), shell::Ltrb(254, 222, 370, 242)};

}  // namespace

DlgUebersicht::DlgUebersicht(QWidget* parent)
    : CPage(parent, PAGE_UEBERSICHT),
      m_Name{shell::KEdit(this, kName1Id), shell::KEdit(this, kName2Id), shell::KEdit(this, kName3Id),
             shell::KEdit(this, kName4Id)} {
  OnInitDialog();
}

bool DlgUebersicht::OnInitDialog() {
  m_Picture.Load(kPictureId);
  // Only the first two name fields are used, for display alone: they are read-only and disabled,
  // and the other two are hidden.
  for (int p = 0; p < 2; ++p) {
    shell::KEdit& e = m_Name[static_cast<std::size_t>(p)];
    e.MoveWindow(kNameRect[p]);
    e.setAlignment(Qt::AlignCenter);
    e.setReadOnly(true);
    e.InitBorder(static_cast<unsigned>(p + 1));
    e.setEnabled(false);
  }
  m_Name[2].hide();
  m_Name[3].hide();
  LoadFromDocument();
  for (int k = 0; k < 10; ++k) {
    shell::KFlatIconButton& l = m_MsnLabel[static_cast<std::size_t>(k)];
    // Labels 0 to 4 have their icons on top, 5 to 9 do not.
    l.SetIconsOnTop(k < 5);
    l.Create(DocText(MsnText(k)), gDesign.m_rcOverviewMsn[static_cast<std::size_t>(k)], this,
             PAGE_ANRUFZUORDNUNG, kMsnHelp);
    // All ten labels are created with the same id, that of the call assignment page, and get ids
    // of their own only here.
    l.SetDlgCtrlID(kMsnLabelFirstId + k);
  }
  for (int p = 0; p < 2; ++p) {
    m_Port[static_cast<std::size_t>(p)].Create(QString(),
                                               gDesign.m_rcOverviewPort[static_cast<std::size_t>(p)], this,
                                               PAGE_ANSCHLUSS1 + static_cast<unsigned>(p), kPortHelp[p]);
  }
  for (int c = 0; c < 4; ++c) {
    // Connectors and lamps carry the id 0 instead of a page's, unlike the ports; what sets them
    // apart is their help text.
    m_Connector[static_cast<std::size_t>(c)].Create(
        QString(), gDesign.m_rcOverviewConnector[static_cast<std::size_t>(c)], this, 0, kConnectorHelp[c]);
  }
  for (int i = 0; i < 5; ++i) {
    m_Lamp[static_cast<std::size_t>(i)].Create(
        QString(), gDesign.m_rcOverviewLamp[static_cast<std::size_t>(i)], this, 0, kLampHelp[i]);
  }
  // The areas lie on the picture: only the hover frame is drawn.
  for (shell::KFlatButton* b : {&m_Port[0], &m_Port[1]}) b->SetBorder(false);
  for (shell::KFlatButton& b : m_Connector) b.SetBorder(false);
  for (shell::KFlatButton& b : m_Lamp) b.SetBorder(false);
  // Replaces the texts given at creation and sets the ringing marks, so it needs the labels to
  // exist.
  UpdateMsnLabels();
  return true;
}

void DlgUebersicht::LoadFromDocument() {
  if (gpSettings == nullptr) return;
  for (int p = 0; p < 2; ++p) {
    m_Name[static_cast<std::size_t>(p)].setText(DocText(gpSettings->m_General.m_strIntGvName[p]));
  }
}

// A slot without a number shows its position instead, from MSN01 for k = 0 to MSN10 for k = 9.
void DlgUebersicht::UpdateMsnLabels() {
  ReadMsnTable([this](const CMsnTable& table) {
    for (int k = 0; k < 10; ++k) {
      const std::string text = table.GetMsn(k);
      auto& marks = m_Marks[static_cast<std::size_t>(k)];
      // Cleared first, so a slot whose number was removed loses its old marks as well.
      marks = {0, 0};
      shell::KFlatIconButton& l = m_MsnLabel[static_cast<std::size_t>(k)];
      if (text.empty()) {
        l.SetText(QString::asprintf("MSN%02ld", static_cast<long>(k + 1)));
      } else {
        l.SetText(DocText(text));
        marks = {static_cast<unsigned char>(table.IsRinging(0, k) ? 1 : 0),
                 static_cast<unsigned char>(table.IsRinging(1, k) ? 1 : 0)};
      }
      l.SetIndicators(marks[0] != 0, marks[1] != 0);
    }
  });
}

// Showing also enables the areas, while hiding leaves their enabled state as it is.
void DlgUebersicht::ShowAreas(bool show) {
  auto apply = [show](shell::KFlatButton& b) {
    b.Show(show);
    if (show) b.Enable();
  };
  for (auto& b : m_Port) apply(b);
  for (auto& b : m_Connector) apply(b);
  for (auto& b : m_Lamp) apply(b);
  for (auto& b : m_MsnLabel) apply(b);
}

void DlgUebersicht::OnShown(bool show) {
  ShowAreas(show);
  if (!show) return;
  Relayout();
  update();
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageText);
  if (gpMenu != nullptr) {
    gpMenu->Select(-2);
    gpMenu->update();
  }
  if (gpSteuerung != nullptr) gpSteuerung->ShowButtons(false, false, false, false, false, false, false);
  UpdateMsnLabels();
  // Set although Relayout has just run, so the rectangles are taken once more at the next paint or
  // mouse message.
  gPageRelayout[kSlot] = 1;
}

void DlgUebersicht::Relayout() {
  m_rcPage = GetWindowRect();
  m_rcClient = GetClientRect();
  const QSize pic = gDesign.m_szOverviewPicture;
  // Centres the picture across the page: 500 pixels of width and a picture of 432 give x = 34. A
  // picture wider than the page gets a negative x and is cut on both sides.
  m_ptPicture = QPoint((m_rcClient.width() - pic.width()) / 2, 0);
  m_rcPicture = QRect(m_ptPicture, pic);
  for (auto& b : m_Port) b.UpdateRect();
  for (auto& b : m_Connector) b.UpdateRect();
  for (auto& b : m_Lamp) b.UpdateRect();
  for (auto& b : m_MsnLabel) b.Refresh();
  gPageRelayout[kSlot] = 0;
}

// The first area to take the message ends the search, so where areas overlap, ports come before
// connectors, lamps and labels. The default help text returns only when none took it.
bool DlgUebersicht::HandMouse(const shell::Msg& msg) {
  if (gPageRelayout[kSlot] != 0) Relayout();
  for (auto& b : m_Port)
    if (b.PreTranslateMessage(msg)) return true;
  for (auto& b : m_Connector)
    if (b.PreTranslateMessage(msg)) return true;
  for (auto& b : m_Lamp)
    if (b.PreTranslateMessage(msg)) return true;
  for (auto& b : m_MsnLabel)
    if (b.PreTranslateMessage(msg)) return true;
  if (gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
  return false;
}

bool DlgUebersicht::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    // Claimed without any work, since the rectangles are renewed through gPageRelayout.
    case UM_RELAYOUT:
      return true;
    case UM_INFOTEXT:
    case UM_REQUEST:
      PostToParent(msg.message, msg.wParam, msg.lParam);
      return true;
    default:
      break;
  }
  // The labels share one id, so the message cannot tell which was meant; the label in the hover
  // state decides, and its index goes along as lParam. With no label hovered the message continues
  // below.
  if (msg.message == shell::WM_LBUTTONDOWN || msg.message == PAGE_ANRUFZUORDNUNG) {
    for (int k = 0; k < 10; ++k) {
      if (m_MsnLabel[static_cast<std::size_t>(k)].GetState() == shell::KFlatButton::kHover) {
        PostToParent(PAGE_ANRUFZUORDNUNG, 1, k);
        return true;
      }
    }
  }
  switch (msg.message) {
    // "OK" and "Zurück" are claimed but do nothing here, which keeps them from the base class.
    case BTN_OK:
    case BTN_ZURUECK:
      return true;
    case BTN_ABBRECHEN:
      PostToParent(PAGE_BEENDEN, 1, 0);
      return true;
    default:
      break;
  }
  if (::IsMouseMessage(msg.message) && GetWindowRect().contains(msg.pt)) {
    if (HandMouse(msg)) return true;
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgUebersicht::paintEvent(QPaintEvent*) {
  // Has to come before the drawing, because Render uses the m_rcPicture that Relayout computes.
  if (gPageRelayout[kSlot] != 0) Relayout();
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  m_Picture.Render(p, m_rcPicture);
}

void DlgUebersicht::moveEvent(QMoveEvent* e) {
  if (auto* c = parentWidget()) c->update();
  CPage::moveEvent(e);
}

}  // namespace pages
