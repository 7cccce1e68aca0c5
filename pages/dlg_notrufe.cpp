/*
 * Carries up to ten number and label pairs between the barring model and the rows on screen.
 * Showing the page reads the list and fills the rows; SaveData takes the rows back, stores them
 * and then writes the model out. SetModel has to supply the model first: without one, loading and
 * saving both return at once.
 */
#include "pages/dlg_notrufe.h"

#include <QPainter>
#include <vector>

#include "configdata/lcr_model_sync.h"
#include "pages/barring_lists.h"
#include "shell/design.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr int kRowsTop = 91;  // first row, under the column headings
constexpr std::uint8_t kPanelRows[14] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF};

}  // namespace

DlgNotrufe::DlgNotrufe(QWidget* parent)
    : BarringListDialog(parent, kTemplateId, UM_PAGE_DONE),
      m_Heading(this, 1006),
      m_NumberHead(this, 1104),
      m_LabelHead(this, 1105) {}

DlgNotrufe::~DlgNotrufe() = default;

bool DlgNotrufe::OnInitDialog() {
  m_Heading.SetWindowText("Leistungsmerkmale / Weitere / Notrufnummern");
  m_NumberHead.SetWindowText("Notrufnummer");
  m_LabelHead.SetWindowText("Bezeichnung");
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_NumberHead.MoveWindow(Ltrb(32, 66, 180, 81));
  m_LabelHead.MoveWindow(Ltrb(190, 66, 402, 81));
  PlaceRows(kRowsTop, 21084, 20234);
  return true;
}

void DlgNotrufe::LoadData() {
  if (m_pBarring == nullptr) return;
  m_bLoading = true;
  const std::vector<BarringRow> rows = ListRows(*m_pBarring, 0);
  // A short list leaves the remaining copies empty: with 3 entries, indices 3 to 9 become empty
  // strings.
  for (size_t k = 0; k < 10; ++k) {
    m_strNumber[k] = k < rows.size() ? rows[k].number : std::string();
    m_strLabel[k] = k < rows.size() ? rows[k].label : std::string();
  }
  LoadRows(rows);
  m_bLoading = false;
}

void DlgNotrufe::SaveData() {
  if (m_pBarring == nullptr) return;
  const std::vector<BarringRow> rows = ReadRows();
  // There is no size check here, so ReadRows has to return at least ten rows, blank ones included.
  for (size_t k = 0; k < 10; ++k) {
    m_strNumber[k] = rows[k].number;
    m_strLabel[k] = rows[k].label;
  }
  StoreList(*m_pBarring, 0, rows, "Notruf %ld");
  WriteBarringModel(*m_pBarring);
}

void DlgNotrufe::OnShowWindow(bool show) {
  m_bShown = false;
  if (show) {
    m_bEdited = false;
    // Each show reads the model again, so text typed before a hide without saving is replaced.
    LoadData();
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kInfoId);
  }
  SetViewMode(show ? 1 : 0);
  m_bShown = show;
}

void DlgNotrufe::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  gDesign.DrawSeparatedPanel(p, kPanelRows, 4, gDesign.m_nPanelTop);
}

}  // namespace pages
