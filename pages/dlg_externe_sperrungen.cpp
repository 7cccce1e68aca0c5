#include "pages/dlg_externe_sperrungen.h"

#include <QPainter>
#include <algorithm>

#include "configdata/lcr_model_sync.h"
#include "pages/barring_layout.h"
#include "pages/barring_lists.h"
#include "pages/dlg_externe_sperrungen_detail.h"
#include "pages/document_access.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/gui_resources.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr int kHeadingId = 1006;
constexpr int kSubHeadingId = 1150;
constexpr int kFirstNameId = 1104;
constexpr int kFirstNumberId = 1114;
constexpr int kFirstLinkMessage = 1064;

// Row n of the list panel lies under the header band, 25 pixels per list.
int RowTop(int n) {
  return 89 + CDesign::kRowHeight * n;
}

const char* const kLinkLabels[10] = {"Notrufe",  "Sperre 1", "Sperre 2", "Sperre 3", "Sperre 4",
                                     "Sperre 5", "Sperre 6", "Sperre 7", "Sperre 8", "Sperre 9"};

}  // namespace

DlgExterneSperrungen::DlgExterneSperrungen(QWidget* parent)
    : CPageDialog(parent, kTemplateId), m_Heading(this, kHeadingId), m_SubHeading(this, kSubHeadingId) {
  hide();
  m_RowFlags.fill(1);
  m_Checks = res::Bitmap(kCheckBitmap);
  for (int n = 0; n < 10; ++n) {
    m_Name[static_cast<size_t>(n)] = std::make_unique<KStatic>(this, kFirstNameId + n);
    m_Number[static_cast<size_t>(n)] = std::make_unique<KStatic>(this, kFirstNumberId + n);
  }
}

DlgExterneSperrungen::~DlgExterneSperrungen() {
  CloseDetail();
}

bool DlgExterneSperrungen::OnInitDialog() {
  m_bInit = true;
  m_Heading.SetWindowText("Leistungsmerkmale / Weitere / Externe Sperrungen");
  m_SubHeading.SetWindowText("Externe Sperrungen");
  m_SubHeading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  // Beside the header picture, which fills the sub-heading's usual place.
  m_SubHeading.MoveWindow(kSubHeadingRect);
  for (int n = 0; n < 10; ++n) {
    const int top = RowTop(n);
    auto& link = m_Link[static_cast<size_t>(n)];
    link.Create(QString::fromUtf8(kLinkLabels[n]), Ltrb(32, top, 100, top + 19), this,
                static_cast<unsigned>(kFirstLinkMessage + n), kHelpId);
    m_Name[static_cast<size_t>(n)]->MoveWindow(Ltrb(104, top + 2, 186, top + 17));
    m_Number[static_cast<size_t>(n)]->MoveWindow(Ltrb(274, top + 2, 404, top + 17));
  }
  m_Link[0].ShowWindow(false);
  m_Name[0]->ShowWindow(false);
  m_Number[0]->ShowWindow(false);
  return true;
}

void DlgExterneSperrungen::ShowItems(bool show) {
  if (!m_bInit) OnInitDialog();
  m_bDetailShown = !show;
  m_Heading.ShowWindow(show);
  m_SubHeading.ShowWindow(show);
  for (int n = 1; n < 10; ++n) {
    m_Link[static_cast<size_t>(n)].ShowWindow(show);
    m_Name[static_cast<size_t>(n)]->ShowWindow(show);
    m_Number[static_cast<size_t>(n)]->ShowWindow(show);
  }
  if (show) {
    UpdateTexts();
    if (gpBtnHilfe != nullptr) gpBtnHilfe->Show(true);
  }
  update();
}

void DlgExterneSperrungen::UpdateTexts() {
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kHelpId);
  if (m_pBarring == nullptr) return;
  for (int n = 0; n < 10; ++n) {
    m_Name[static_cast<size_t>(n)]->SetWindowText(DocText(ListName(*m_pBarring, n)));
    m_Number[static_cast<size_t>(n)]->SetWindowText(DocText(ShortNumbers(*m_pBarring, n)));
  }
}

void DlgExterneSperrungen::OpenDetail(int list) {
  CloseDetail();
  ShowItems(false);
  m_pDetail = std::make_unique<DlgExterneSperrungenDetail>(this, list);
  m_pDetail->SetModel(m_pBarring);
  m_pDetail->OnInitDialog();
  m_pDetail->MoveWindow(GetClientRect());
  m_pDetail->ShowWindow(true);
}

void DlgExterneSperrungen::CloseDetail() {
  if (!m_pDetail) return;
  m_pDetail->ShowWindow(false);
  // Deferred: the detail may be the sender of the message that closes it.
  m_pDetail.release()->deleteLater();
}

bool DlgExterneSperrungen::PreTranslateMessage(const Msg& msg) {
  if (msg.message == UM_SPERRE_DETAIL_DONE) {
    CloseDetail();
    ShowItems(true);
    return true;
  }
  if (m_pDetail && msg.message >= BTN_OK && msg.message <= BTN_ABBRECHEN) {
    m_pDetail->PreTranslateMessage(msg);
    return true;
  }
  if (m_pDetail && (::IsMouseMessage(msg.message) || msg.message == WM_TIMER)) return false;
  switch (msg.message) {
    case UM_RELAYOUT:
      for (auto& link : m_Link) link.UpdateRects();
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_PAGE_DONE, 0, 0);
      return true;
    case BTN_OK:
      return true;
    default:
      break;
  }
  if (msg.message >= 1064 && msg.message <= 1074) {
    // Only the nine barring lists have a detail.
    OpenDetail(std::clamp(static_cast<int>(msg.message) - 1064, 1, 9));
    return true;
  }
  if (::IsMouseMessage(msg.message) && !m_bDetailShown) {
    m_rcWindow = GetWindowRect();
    if (m_rcWindow.contains(msg.pt)) {
      for (auto& link : m_Link)
        if (link.PreTranslateMessage(msg)) return true;
    }
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgExterneSperrungen::OnShowWindow(bool show) {
  if (gpBtnZurueck != nullptr) gpBtnZurueck->Show(true);
  if (show) {
    ShowItems(true);
  } else {
    CloseDetail();
  }
}

void DlgExterneSperrungen::paintEvent(QPaintEvent*) {
  m_rcClient = GetClientRect();
  QPainter p(this);
  p.fillRect(m_rcClient, look::Background());
  if (m_bDetailShown) return;
  gDesign.DrawSeparatedPanel(p, m_RowFlags, 4, gDesign.m_nPanelTop);
  if (const CPicture* header = &gGuiResources.m_picBarringHeader; !header->Image().isNull())
    p.drawImage(gDesign.m_rcHeaderBand.topLeft(), header->Image());
  if (m_pBarring == nullptr) return;
  const QImage& checks = m_Checks;
  if (checks.isNull()) return;
  const QRect images[2] = {QRect(0, 0, 16, 24), QRect(16, 0, 41, 24)};
  for (int c = 0; c < 2; ++c) {
    for (int n = 1; n < 10; ++n) {
      if (m_pBarring->GetRestriction(c + 1, n))
        p.drawImage(QPoint(gDesign.m_nTickX[static_cast<size_t>(c)], 25 * n + 87), checks, images[c]);
    }
  }
}

}  // namespace pages
