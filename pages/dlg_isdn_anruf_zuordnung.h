// DlgIsdnAnrufZuordnung: the page "ISDN & Anrufzuordnung" (1031). The ten
// MSNs of the ISDN connection, the names of ports 1 and 2, and a grid of
// boxes saying which MSN rings which port. "OK" stores all of it into the
// MSN table and the port parts of the document. UI thread only.
#pragma once

#include <array>
#include <string>

#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/picture.h"

class CMsnTable;

namespace pages {

class DlgIsdnAnrufZuordnung : public CPage {
 public:
  static constexpr int kTemplateId = 246;
  static constexpr int kFirstMsnEditId = 1030;
  static constexpr int kFirstNameEditId = 1100;
  static constexpr int kFirstRowLabelId = 1104;
  static constexpr int kFirstBoxId = 1040;  // box (p, k): 1040 + 10p + k
  static constexpr int kMsnChars = 20;

  explicit DlgIsdnAnrufZuordnung(QWidget* parent);

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  shell::KEdit& MsnEdit(int k) { return m_MsnEdit[static_cast<std::size_t>(k)]; }
  shell::KEdit& NameEdit(int p) { return m_NameEdit[static_cast<std::size_t>(p)]; }
  shell::KCheckButton& Box(int p, int k) { return m_Box[static_cast<std::size_t>(p * 10 + k)]; }
  // The MSN edit that takes the keyboard focus when the page shows (-1: none).
  int PendingFocus() const { return m_nFocusRow; }

  // A row's boxes are usable only while it holds a number.
  void UpdateEnable();

 protected:
  void LoadFromDocument() override;
  void StoreToDocument() override;
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void FocusRow(int k);

  shell::KStatic m_Heading;
  shell::KStatic m_SubHeading;
  std::array<shell::KStatic, 10> m_RowLabel;
  std::array<shell::KEdit, 10> m_MsnEdit;
  std::array<shell::KEdit, 4> m_NameEdit;
  std::array<shell::KCheckButton, 40> m_Box;
  CPicture m_Picture;
  int m_nFocusRow = -1;
};

// The port assignment the page stores, computed from the MSN texts as the
// user left them (`msn`), the boxes of the port (`ticked`) and the table
// before the change. Writes the port's ten slots of `table` and returns
// whether the port rings on every MSN. Slots name MSNs by index, so no MSN
// text is rewritten; of equal MSN texts the first one is assigned. An
// outgoing MSN whose number was cleared leaves the port without one.
bool StorePortAssignment(CMsnTable& table, int port, const std::array<std::string, 10>& msn,
                         const std::array<bool, 10>& ticked);

}  // namespace pages
