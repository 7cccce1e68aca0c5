#include "pages/dlg_notrufe.h"

#include <QPainter>
#include <vector>

#include "configdata/lcr_model_sync.h"
#include "pages/barring_layout.h"
#include "pages/barring_lists.h"
#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr int kHeadingId = 1006;
constexpr int kRowsTop = 91;  // first row, under the column headings
constexpr std::uint8_t kPanelRows[14] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF};

}  // namespace

DlgNotrufe::DlgNotrufe(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, kHeadingId),
      m_NumberHead(this, 1104),
      m_LabelHead(this, 1105) {
  hide();
  for (int k = 0; k < 10; ++k) {
    auto& number = m_NumberEdit[static_cast<size_t>(k)];
    auto& label = m_LabelEdit[static_cast<size_t>(k)];
    number = std::make_unique<KEdit>(this, kFirstNumberId + k);
    label = std::make_unique<KEdit>(this, kFirstLabelId + k);
    for (KEdit* e : {number.get(), label.get()})
      QObject::connect(e, &QLineEdit::textChanged, this, [this] {
        if (!m_bShown || m_bLoading || m_bEdited) return;
        m_bEdited = true;
        SetEditMode();
      });
  }
}

DlgNotrufe::~DlgNotrufe() = default;

bool DlgNotrufe::OnInitDialog() {
  m_Heading.SetWindowText("Leistungsmerkmale / Weitere / Notrufnummern");
  m_NumberHead.SetWindowText("Notrufnummer");
  m_LabelHead.SetWindowText("Bezeichnung");
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_NumberHead.MoveWindow(Ltrb(32, 66, 180, 81));
  m_LabelHead.MoveWindow(Ltrb(190, 66, 402, 81));
  for (size_t k = 0; k < 10; ++k) {
    const int top = kRowsTop + CDesign::kRowHeight * static_cast<int>(k);
    m_NumberEdit[k]->MoveWindow(Ltrb(32, top, 180, top + 19));
    m_LabelEdit[k]->MoveWindow(Ltrb(190, top, 402, top + 19));
    m_NumberEdit[k]->setMaxLength(20);
    m_LabelEdit[k]->setMaxLength(60);
    m_NumberEdit[k]->SetHelpId(21084);
    m_LabelEdit[k]->SetHelpId(20234);
    m_NumberEdit[k]->InitBorder(0);
    m_LabelEdit[k]->InitBorder(0);
  }
  return true;
}

void DlgNotrufe::LoadData() {
  if (m_pBarring == nullptr) return;
  m_bLoading = true;
  const std::vector<BarringRow> rows = ListRows(*m_pBarring, 0);
  for (size_t k = 0; k < 10; ++k) {
    const bool has = k < rows.size();
    m_strNumber[k] = has ? rows[k].number : std::string();
    m_strLabel[k] = has ? rows[k].label : std::string();
    m_NumberEdit[k]->setText(QString::fromStdString(m_strNumber[k]));
    m_LabelEdit[k]->setText(QString::fromStdString(m_strLabel[k]));
    if (has && IsBuiltInEmergency(m_strNumber[k])) {
      GreyOut(*m_NumberEdit[k]);
      GreyOut(*m_LabelEdit[k]);
    }
  }
  m_bLoading = false;
}

void DlgNotrufe::SaveData() {
  if (m_pBarring == nullptr) return;
  std::vector<BarringRow> rows;
  for (size_t k = 0; k < 10; ++k) {
    m_strNumber[k] = m_NumberEdit[k]->text().toStdString();
    m_strLabel[k] = m_LabelEdit[k]->text().toStdString();
    rows.push_back({m_strLabel[k], m_strNumber[k]});
  }
  StoreList(*m_pBarring, 0, rows, "Notruf %ld");
  WriteBarringModel(*m_pBarring);
}

void DlgNotrufe::OnShowWindow(bool show) {
  m_bShown = false;
  if (show) {
    m_bEdited = false;
    LoadData();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kInfoId);
  }
  SetViewMode(show ? 1 : 0);
  m_bShown = show;
}

bool DlgNotrufe::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      SaveData();
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_PAGE_DONE, BTN_OK, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_HILFE:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_PAGE_DONE, msg.message, 0);
      return true;
    default:
      break;
  }
  if (::IsMouseMessage(msg.message)) {
    for (size_t k = 0; k < 10; ++k) {
      if (m_NumberEdit[k]->PreTranslateMessage(msg) || m_LabelEdit[k]->PreTranslateMessage(msg)) return true;
    }
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgNotrufe::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  gDesign.DrawSeparatedPanel(p, kPanelRows, 4, gDesign.m_nPanelTop);
}

}  // namespace pages
