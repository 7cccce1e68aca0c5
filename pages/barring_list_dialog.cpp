/*
 * Runs the shared grid of barring rows: the constructor creates the edits, PlaceRows lays them
 * out, LoadRows fills them from records and ReadRows hands back what stands on screen. Text
 * changes go through OnRowChange, gated by m_bShown and m_bLoading, which the derived page has to
 * set. The bar's buttons end the dialog through PreTranslateMessage.
 */
#include "pages/barring_list_dialog.h"

#include "pages/barring_layout.h"
#include "pages/document_access.h"
#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

BarringListDialog::BarringListDialog(QWidget* parent, int template_id, unsigned done_message)
    : CPageDialog(parent, template_id), m_nDoneMessage(done_message) {
  hide();
  for (int k = 0; k < kListRows; ++k) {
    auto& number = m_NumberEdit[static_cast<size_t>(k)];
    auto& label = m_LabelEdit[static_cast<size_t>(k)];
    number = std::make_unique<KEdit>(this, kFirstNumberId + k);
    label = std::make_unique<KEdit>(this, kFirstLabelId + k);
    // textChanged also fires for setText, unlike textEdited, so filling the rows reaches
    // OnRowChange too. That is what m_bLoading has to hold back.
    for (KEdit* e : {number.get(), label.get()})
      QObject::connect(e, &QLineEdit::textChanged, this, [this] { OnRowChange(); });
  }
}

void BarringListDialog::OnRowChange() {
  if (!m_bShown || m_bLoading || m_bEdited) return;
  m_bEdited = true;
  SetEditMode();
}

void BarringListDialog::PlaceRows(int top, int number_help, int label_help) {
  for (size_t k = 0; k < kListRows; ++k) {
    const int y = top + CDesign::kRowHeight * static_cast<int>(k);
    m_NumberEdit[k]->MoveWindow(Ltrb(32, y, 180, y + 19));
    m_LabelEdit[k]->MoveWindow(Ltrb(190, y, 402, y + 19));
    // QLineEdit applies the limit to setText as well as to typing, so longer stored text is cut
    // when it is loaded.
    m_NumberEdit[k]->setMaxLength(20);
    m_LabelEdit[k]->setMaxLength(60);
    m_NumberEdit[k]->SetHelpId(number_help);
    m_LabelEdit[k]->SetHelpId(label_help);
    m_NumberEdit[k]->InitBorder(0);
    m_LabelEdit[k]->InitBorder(0);
  }
}

void BarringListDialog::LoadRows(const std::vector<BarringRow>& rows) {
  for (size_t k = 0; k < kListRows; ++k) {
    // Rows past the end of the list are blanked, so a shorter list leaves no text of a longer one
    // behind.
    const bool has = k < rows.size();
    m_NumberEdit[k]->setText(has ? DocText(rows[k].number) : QString());
    m_LabelEdit[k]->setText(has ? DocText(rows[k].label) : QString());
    if (has && IsBuiltInEmergency(rows[k].number)) {
      GreyOut(*m_NumberEdit[k]);
      GreyOut(*m_LabelEdit[k]);
    }
  }
}

// Returns all kListRows rows, blank ones included. StoreList takes the default label's number from
// the index, so don't close the gaps here.
std::vector<BarringRow> BarringListDialog::ReadRows() const {
  std::vector<BarringRow> rows;
  for (size_t k = 0; k < kListRows; ++k)
    rows.push_back({ToDocText(m_LabelEdit[k]->text()), ToDocText(m_NumberEdit[k]->text())});
  return rows;
}

bool BarringListDialog::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      // Store before posting: the parent may read the model as soon as the message arrives.
      SaveData();
      ShowWindow(false);
      PostToWindow(parentWidget(), m_nDoneMessage, BTN_OK, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_HILFE:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), m_nDoneMessage, msg.message, 0);
      return true;
    default:
      break;
  }
  if (::IsMouseMessage(msg.message)) {
    for (size_t k = 0; k < kListRows; ++k) {
      if (m_NumberEdit[k]->PreTranslateMessage(msg) || m_LabelEdit[k]->PreTranslateMessage(msg)) return true;
    }
  }
  return CPageDialog::PreTranslateMessage(msg);
}

}  // namespace pages
