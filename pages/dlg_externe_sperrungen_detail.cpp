#include "pages/dlg_externe_sperrungen_detail.h"

#include <QPainter>
#include <vector>

#include "configdata/lcr_model_sync.h"
#include "pages/barring_layout.h"
#include "pages/barring_lists.h"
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
    : CPageDialog(parent, kTemplateId),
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
      OnChange();
    });
  }
  for (int k = 0; k < 10; ++k) {
    auto& number = m_NumberEdit[static_cast<size_t>(k)];
    auto& label = m_LabelEdit[static_cast<size_t>(k)];
    number = std::make_unique<KEdit>(this, kFirstNumberId + k);
    label = std::make_unique<KEdit>(this, kFirstLabelId + k);
    for (KEdit* e : {number.get(), label.get()})
      QObject::connect(e, &QLineEdit::textChanged, this, [this] { OnChange(); });
  }
  QObject::connect(&m_NameEdit, &QLineEdit::textChanged, this, [this] { OnChange(); });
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
  for (int k = 0; k < 10; ++k) {
    const int top = kRowsTop + CDesign::kRowHeight * k;
    m_NumberEdit[static_cast<size_t>(k)]->MoveWindow(Ltrb(32, top, 180, top + 19));
    m_LabelEdit[static_cast<size_t>(k)]->MoveWindow(Ltrb(190, top, 402, top + 19));
    m_NumberEdit[static_cast<size_t>(k)]->setMaxLength(20);
    m_LabelEdit[static_cast<size_t>(k)]->setMaxLength(60);
    m_NumberEdit[static_cast<size_t>(k)]->SetHelpId(21082);
    m_LabelEdit[static_cast<size_t>(k)]->SetHelpId(21083);
    m_NumberEdit[static_cast<size_t>(k)]->InitBorder(0);
    m_LabelEdit[static_cast<size_t>(k)]->InitBorder(0);
  }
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
  m_NameEdit.setText(name.empty() ? ListTitle(m_nList) : QString::fromStdString(name));
  const std::vector<BarringRow> rows = ListRows(*m_pBarring, n);
  for (size_t k = 0; k < 10; ++k) {
    const bool has = k < rows.size();
    m_LabelEdit[k]->setText(has ? QString::fromStdString(rows[k].label) : QString());
    m_NumberEdit[k]->setText(has ? QString::fromStdString(rows[k].number) : QString());
    if (has && IsBuiltInEmergency(rows[k].number)) {
      GreyOut(*m_LabelEdit[k]);
      GreyOut(*m_NumberEdit[k]);
    }
  }
  for (size_t p = 0; p < 4; ++p) {
    m_bPort[p] = m_pBarring->GetRestriction(static_cast<int>(p) + 1, n);
    m_Port[p]->setChecked(m_bPort[p]);
  }
  m_bLoading = false;
}

void DlgExterneSperrungenDetail::SaveData() {
  if (m_pBarring == nullptr) return;
  const int n = static_cast<int>(m_nList);
  std::string name = m_NameEdit.text().toStdString();
  if (name.empty()) name = ListTitle(m_nList).toStdString();
  SetListName(*m_pBarring, n, name);
  std::vector<BarringRow> rows;
  for (size_t k = 0; k < 10; ++k)
    rows.push_back({m_LabelEdit[k]->text().toStdString(), m_NumberEdit[k]->text().toStdString()});
  StoreList(*m_pBarring, n, rows);
  for (size_t p = 0; p < 4; ++p) m_pBarring->SetRestriction(static_cast<int>(p) + 1, n, m_bPort[p]);
  WriteBarringModel(*m_pBarring);
}

void DlgExterneSperrungenDetail::OnChange() {
  if (!m_bShown || m_bLoading || m_bEdited) return;
  m_bEdited = true;
  SetEditMode();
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
  switch (msg.message) {
    case BTN_OK:
      SaveData();
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_SPERRE_DETAIL_DONE, BTN_OK, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_HILFE:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_SPERRE_DETAIL_DONE, msg.message, 0);
      return true;
    default:
      break;
  }
  if (::IsMouseMessage(msg.message)) {
    if (m_NameEdit.PreTranslateMessage(msg)) return true;
    for (size_t k = 0; k < 10; ++k) {
      if (m_NumberEdit[k]->PreTranslateMessage(msg) || m_LabelEdit[k]->PreTranslateMessage(msg)) return true;
    }
    if (m_Port[0]->PreTranslateMessage(msg) || m_Port[1]->PreTranslateMessage(msg)) return true;
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgExterneSperrungenDetail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  gDesign.DrawSeparatedPanel(p, kPanelRows, 4, gDesign.m_nPanelTop);
  const QImage& header = gGuiResources.m_picBarringHeader.Image();
  if (!header.isNull()) p.drawImage(gDesign.m_rcHeaderBand.topLeft(), header);
}

}  // namespace pages
