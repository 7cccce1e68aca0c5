// KListEdit: the in-place cell editor of a KListCtrl.
//
// It opens over one cell with the cell's text. Return ends the edit; Tab,
// Shift+Tab and the arrow keys end it and name the next cell. Every end
// posts UM_LISTEDIT_NEXT to the list: (new item, new subitem) for a move,
// then (item, -1) when the editor closes; the list's owner decides what the
// numbers mean (no range check here). The text goes into the cell once.
//
// The end of an edit is the WM_KILLFOCUS the editor posts to itself (or a
// real loss of focus). The editor's own pre-translation takes that message:
// it is the first hook the posted message meets, so no window above can
// swallow it on its way. The editor is deleted soon after the edit ends.
// UI thread only.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "shell/k_controls.h"

namespace shell {

class KListEdit : public CWndT<QLineEdit> {
 public:
  static constexpr int kEditorId = 1001;

  KListEdit(KListCtrl* list, int item, int subitem);

  void SetMaxLength(int max) { m_nMaxLength = max; }
  // Writes the text into the cell and hides the editor; once only.
  void Commit();
  // Ends the edit and names the next subitem.
  void MoveNext();

  int GetItem() const { return m_nItem; }
  int GetSubItem() const { return m_nSubItem; }
  const QString& GetTextBefore() const { return m_strBefore; }

  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // Tab stays in the editor.
  bool focusNextPrevChild(bool next) override;

 private:
  void OnKeyDown(unsigned vk);
  void OnKeyUp(unsigned vk, bool shift);
  void OnKillFocus();
  void MoveTo(int item, int subitem);
  void PostToList(WPARAM item, LPARAM subitem);

  QPointer<KListCtrl> m_pList;   // forgotten by Commit
  QPointer<KListCtrl> m_pOwner;  // receives the end-of-edit messages
  int m_nMaxLength = -1;
  QString m_strText;
  QString m_strBefore;
  int m_nItem;
  int m_nSubItem;
  bool m_bShift = false;
  bool m_bEnded = false;
};

}  // namespace shell
