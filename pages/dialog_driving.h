// What a driver of the main dialog from outside reads of it (the tour, the
// flow tests): a page's slot, the page shown, whether a command still runs,
// a control by its object name (= control id). UI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include "shell/dlg_hauptfenster.h"
#include "shell/eingabe.h"
#include "shell/shell_ids.h"

namespace pages {

// The container's slot of the page `page_id` (PAGE_...).
constexpr int SlotOf(unsigned page_id) {
  return static_cast<int>(page_id - PAGE_FIRST);
}

inline int CurrentSlot(shell::DlgHauptfenster& dlg) {
  return dlg.GetEingabe().GetCurrent();
}
inline QWidget* PageAt(shell::DlgHauptfenster& dlg, int slot) {
  return dlg.GetEingabe().GetPage(slot);
}
// No command runs and none is armed.
inline bool IsIdle(const shell::DlgHauptfenster& dlg) {
  return !dlg.IsBusy() && !dlg.IsCommandArmed();
}

// The first control named `name` under `root`, shown or not.
template <class T = QWidget>
T* ChildNamed(QWidget* root, const QString& name) {
  return root == nullptr ? nullptr : root->findChild<T*>(name);
}
// A shown control named `name` under `root`, or null.
template <class T = QWidget>
T* ShownChildNamed(QWidget* root, const QString& name) {
  if (root == nullptr) return nullptr;
  for (T* w : root->findChildren<T*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}
template <class T = QWidget>
T* ChildById(QWidget* root, int id) {
  return ChildNamed<T>(root, QString::number(id));
}
template <class T = QWidget>
T* ShownChildById(QWidget* root, int id) {
  return ShownChildNamed<T>(root, QString::number(id));
}

}  // namespace pages
