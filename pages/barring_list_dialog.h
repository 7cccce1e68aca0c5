// What the list detail and the emergency page share: ten rows of a number
// edit (1124 + row) and a label edit (1134 + row), rows of built-in emergency
// numbers greyed, and the bar's buttons: "OK" stores and reports, the others
// report without storing; either way the dialog hides and posts `done` (the
// button as wParam) to its parent. UI thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "pages/barring_lists.h"
#include "shell/k_controls.h"
#include "shell/page_dialog.h"

namespace pages {

class BarringListDialog : public shell::CPageDialog {
 public:
  static constexpr int kFirstNumberId = 1124;
  static constexpr int kFirstLabelId = 1134;

  BarringListDialog(QWidget* parent, int template_id, unsigned done_message);

  virtual void SaveData() = 0;
  bool PreTranslateMessage(const shell::Msg& msg) override;

 protected:
  // A row edit changed while shown and not loading: the first switches the bar.
  void OnRowChange();
  // Row k at top + 25 k: the number left, the label right, limits and help.
  void PlaceRows(int top, int number_help, int label_help);
  void LoadRows(const std::vector<BarringRow>& rows);
  std::vector<BarringRow> ReadRows() const;

  std::array<std::unique_ptr<shell::KEdit>, kListRows> m_NumberEdit;
  std::array<std::unique_ptr<shell::KEdit>, kListRows> m_LabelEdit;
  bool m_bShown = false;
  bool m_bEdited = false;
  bool m_bLoading = false;

 private:
  unsigned m_nDoneMessage;
};

}  // namespace pages
