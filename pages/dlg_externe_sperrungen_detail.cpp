#include "pages/dlg_externe_sperrungen_detail.h"

#include <QPainter>
#include <vector>

#include "configdata/lcr_model_sync.h"
#include "pages/barring_layout.h"
#include "pages/barring_lists.h"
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
constexpr int kFirstStaticId = 1104;
constexpr int kInfoId = 20018;
constexpr int kRowsTop = 187;  // first number row, under the column headings
constexpr std::uint8_t kPanelRows[18] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF};

const char* const kStaticTexts[4] = {"Zuordnung der Sperre", "Name der Sperre", "Gesperrte Rufnummer",
                                     "Bezeichnung"};

QString ListTitle(unsigned list) {
  return res::String(20199).replace("%ld", QString::number(list));
}

}  // namespace

DlgExterneSperrungenDetail::DlgExterneSperrungenDetail(QWidget* parent, int list)
    : BarringListDialog(parent, kTemplateId, UM_SPERRE_DETAIL_DONE),
      m_nList(static_cast<unsigned>(list)),
      m_Heading(this, kHeadingId),
      m_SubHeading(this, kSubHeadingId),
      m_NameEdit(this, kNameEditId) {
  hide();
  for (int i = 0; i < 4; ++i) {
    m_Label[static_cast<size_t>(i)] = std::make_unique<KStatic>(this, kFirstStaticId + i);
    m_Label[static_cast<size_t>(i)]->SetWindowText(QString::fromUtf8(kStaticTexts[i]));
    auto& box = m_Port[static_cast<size_t>(i)];
    box = std::make_unique<KCheckButton>(this, kFirstPortId + i);
    QObject::connect(box.get(), &QAbstractButton::clicked, this, [this, i](bool checked) {
      m_bPort[static_cast<size_t>(i)] = checked;
      OnRowChange();
    });
  }
  QObject::connect(&m_NameEdit, &QLineEdit::textChanged, this, [this] { OnRowChange(); });
}

DlgExterneSperrungenDetail::~DlgExterneSperrungenDetail() = default;

bool DlgExterneSperrungenDetail::OnInitDialog() {
  const QString title = ListTitle(m_nList);
  m_SubHeading.SetWindowText(title);
  m_SubHeading.SetBold(true);
  m_Heading.SetWindowText(res::String(21023).replace("%s", title));
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  // Beside the header picture, which fills the sub-heading's usual place.
  m_SubHeading.MoveWindow(kSubHeadingRect);
  // The two port boxes sit under the port columns of the header picture.
  m_Label[0]->MoveWindow(Ltrb(32, 116, 186, 131));
  m_Port[0]->MoveWindow(Ltrb(gDesign.m_nTickX[0], 114, gDesign.m_nTickX[0] + 16, 133));
  m_Port[1]->MoveWindow(Ltrb(gDesign.m_nTickX[1] + 12, 114, gDesign.m_nTickX[1] + 28, 133));
  m_Port[2]->ShowWindow(false);
  m_Port[3]->ShowWindow(false);
  m_Label[1]->MoveWindow(Ltrb(32, 141, 186, 156));
  m_NameEdit.MoveWindow(Ltrb(190, 138, 402, 157));
  m_Label[2]->MoveWindow(Ltrb(32, 166, 186, 181));
  m_Label[3]->MoveWindow(Ltrb(190, 166, 402, 181));
  PlaceRows(kRowsTop, 21082, 21083);
  m_Port[0]->SetHelpId(21081);
  m_Port[1]->SetHelpId(21081);
  m_NameEdit.SetHelpId(21080);
  m_NameEdit.InitBorder(0);
  return true;
}

void DlgExterneSperrungenDetail::LoadData() {
  if (m_pBarring == nullptr) return;
  m_bLoading = true;
  const int n = static_cast<int>(m_nList);
  std::string name = ListName(*m_pBarring, n);
  m_NameEdit.setText(name.empty() ? ListTitle(m_nList) : DocText(name));
  const std::vector<BarringRow> rows = ListRows(*m_pBarring, n);
  LoadRows(rows);
  for (size_t p = 0; p < 4; ++p) {
    m_bPort[p] = m_pBarring->GetRestriction(static_cast<int>(p) + 1, n);
    m_Port[p]->setChecked(m_bPort[p]);
  }
  m_bLoading = false;
}

void DlgExterneSperrungenDetail::SaveData() {
  if (m_pBarring == nullptr) return;
  const int n = static_cast<int>(m_nList);
  std::string name = ToDocText(m_NameEdit.text());
  if (name.empty()) name = ToDocText(ListTitle(m_nList));
  SetListName(*m_pBarring, n, name);
  StoreList(*m_pBarring, n, ReadRows());
  for (size_t p = 0; p < 4; ++p) m_pBarring->SetRestriction(static_cast<int>(p) + 1, n, m_bPort[p]);
  WriteBarringModel(*m_pBarring);
}

void DlgExterneSperrungenDetail::OnShowWindow(bool show) {
  m_bShown = false;
  if (show) {
    LoadData();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kInfoId);
  }
  SetViewMode(show ? 1 : 0);
  m_bEdited = false;
  m_bShown = show;
}

bool DlgExterneSperrungenDetail::PreTranslateMessage(const Msg& msg) {
  if (::IsMouseMessage(msg.message)) {
    if (m_NameEdit.PreTranslateMessage(msg)) return true;
    if (m_Port[0]->PreTranslateMessage(msg) || m_Port[1]->PreTranslateMessage(msg)) return true;
  }
  return BarringListDialog::PreTranslateMessage(msg);
}

void DlgExterneSperrungenDetail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  gDesign.DrawSeparatedPanel(p, kPanelRows, 4, gDesign.m_nPanelTop);
  const QImage& header = gGuiResources.m_picBarringHeader.Image();
  if (!header.isNull()) p.drawImage(gDesign.m_rcHeaderBand.topLeft(), header);
}

}  // namespace pages
