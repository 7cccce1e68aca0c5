/*
 * Runs one cell edit from opening to deletion. Keys arrive either as window messages or as Qt
 * events, and both routes meet in OnKeyDown and OnKeyUp. A move posts its target and commits at
 * once; Return only posts WM_KILLFOCUS. Each ending passes through OnKillFocus, which reports the
 * close, commits if that is still to be done and queues the deletion.
 */
#include "shell/k_list_edit.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "shell/shell_ids.h"

namespace shell {

KListEdit::KListEdit(KListCtrl* list, int item, int subitem)
    : CWndT<QLineEdit>(list->viewport(), kEditorId),
      m_pList(list),
      m_pOwner(list),
      m_nItem(item),
      m_nSubItem(subitem) {
  QRect cell = list->GetItemBounds(item);
  int left = 0;
  for (int c = 0; c < subitem; ++c) left += list->GetColumnWidth(c);
  // The editor is a child of the viewport, so the horizontal scroll is taken off. With columns of
  // 80, 60 and 100 scrolled by 30, subitem 2 starts at 140 - 30 = 110. The width is set afterwards
  // because setLeft keeps the right edge and so changes it.
  cell.setLeft(left - list->header()->offset());
  cell.setWidth(list->GetColumnWidth(subitem));
  m_strText = m_strBefore = list->GetItemText(item, subitem);
  setFont(list->font());
  setText(m_strText);
  MoveWindow(cell);
  ShowWindow(true);
  setFocus();
  selectAll();
}

void KListEdit::PostToList(WPARAM item, LPARAM subitem) {
  if (m_pOwner) PostToWindow(m_pOwner, UM_LISTEDIT_NEXT, item, subitem);
}

bool KListEdit::PreTranslateMessage(const Msg& msg) {
  // Only the press is swallowed; the move to the next cell happens on the key's release, in
  // OnKeyUp.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) return true;
  // Enter ends the edit here, before the page's dialog takes it as its OK.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    OnKeyDown(VK_RETURN);
    return true;
  }
  if (msg.message == WM_KILLFOCUS) {
    OnKillFocus();
    return true;
  }
  return false;
}

LRESULT KListEdit::WindowProc(const Msg& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
      OnKeyDown(static_cast<unsigned>(msg.wParam));
      return 0;
    case WM_KEYUP:
      OnKeyUp(static_cast<unsigned>(msg.wParam), m_bShift);
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    default:
      return CWndT<QLineEdit>::WindowProc(msg);
  }
}

void KListEdit::OnKeyDown(unsigned vk) {
  if (vk == VK_RETURN) {
    // Posted rather than called, so the edit ends after the handling of this key has returned.
    PostMessage(WM_KILLFOCUS);
  } else if (vk == VK_SHIFT) {
    m_bShift = true;
  }
}

void KListEdit::keyPressEvent(QKeyEvent* e) {
  const unsigned vk = VirtualKeyOf(e->key());
  if (vk == VK_RETURN || e->key() == Qt::Key_Enter || vk == VK_SHIFT) {
    OnKeyDown(vk == 0 ? VK_RETURN : vk);
    return;
  }
  CWndT<QLineEdit>::keyPressEvent(e);
  // Trimmed after the base class has inserted the character; a negative limit means none.
  if (m_nMaxLength >= 0 && text().size() > m_nMaxLength) setText(text().left(m_nMaxLength));
}

void KListEdit::keyReleaseEvent(QKeyEvent* e) {
  CWndT<QLineEdit>::keyReleaseEvent(e);
  // Qt reports Shift+Tab as its own key, Backtab, so it is turned back into Tab with shift.
  if (e->key() == Qt::Key_Backtab) {
    OnKeyUp(VK_TAB, true);
  } else {
    OnKeyUp(VirtualKeyOf(e->key()), m_bShift || (e->modifiers() & Qt::ShiftModifier));
  }
}

void KListEdit::OnKeyUp(unsigned vk, bool shift) {
  switch (vk) {
    case VK_TAB:
      MoveTo(m_nItem, shift ? m_nSubItem - 1 : m_nSubItem + 1);
      break;
    case VK_LEFT:
      MoveTo(m_nItem, m_nSubItem - 1);
      break;
    case VK_RIGHT:
      MoveTo(m_nItem, m_nSubItem + 1);
      break;
    case VK_UP:
      MoveTo(m_nItem - 1, m_nSubItem);
      break;
    case VK_DOWN:
      MoveTo(m_nItem + 1, m_nSubItem);
      break;
    case VK_SHIFT:
      m_bShift = false;
      break;
    default:
      break;
  }
}

void KListEdit::MoveTo(int item, int subitem) {
  // Posted before anything that can close the editor, so the list hears the target first: Tab in
  // item 3, subitem 1 gives (3, 2), then (3, -1).
  PostToList(static_cast<WPARAM>(item), subitem);
  PostMessage(WM_KILLFOCUS);
  Commit();
}

void KListEdit::MoveNext() {
  MoveTo(m_nItem, m_nSubItem + 1);
}

void KListEdit::focusOutEvent(QFocusEvent* e) {
  CWndT<QLineEdit>::focusOutEvent(e);
  OnKillFocus();
}

bool KListEdit::focusNextPrevChild(bool) {
  return true;
}

void KListEdit::OnKillFocus() {
  if (m_bEnded) return;
  // Set before Commit, because hiding the focused editor brings focusOutEvent back into this
  // method.
  m_bEnded = true;
  PostToList(static_cast<WPARAM>(m_nItem), -1);
  Commit();
  // Deleted from the list's viewport, not by deleteLater: the window's own
  // event handling still runs after a deferred delete of itself.
  QPointer<KListEdit> self = this;
  QMetaObject::invokeMethod(
      parentWidget(), [self] { delete self.data(); }, Qt::QueuedConnection);
}

void KListEdit::Commit() {
  if (!m_pList) return;
  KListCtrl* list = m_pList;
  m_pList = nullptr;  // once only
  m_strText = text();
  list->SetItemText(m_nItem, m_nSubItem, m_strText);
  ShowWindow(false);
}

}  // namespace shell
