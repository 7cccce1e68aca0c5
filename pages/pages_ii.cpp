#include "pages/pages_ii.h"

#include "pages/dlg_anrufweiterschaltung.h"
#include "pages/dlg_weitere.h"
#include "shell/shell_ids.h"

namespace pages {
namespace {

using Maker = QWidget* (*)(shell::Eingabe&);

template <class T>
QWidget* Make(shell::Eingabe& container) {
  return new T(&container);
}

struct SlotMaker {
  unsigned page_id;
  Maker make;
};

constexpr SlotMaker kMakers[] = {
    {PAGE_ANRUFWEITERSCHALTUNG, &Make<DlgAnrufweiterschaltung>},
    {PAGE_WEITERE, &Make<DlgWeitere>},
};

const SlotMaker* FindMaker(int slot) {
  for (const SlotMaker& m : kMakers) {
    if (static_cast<int>(m.page_id - PAGE_FIRST) == slot) return &m;
  }
  return nullptr;
}

}  // namespace

bool IsPageIISlot(int slot) {
  return FindMaker(slot) != nullptr;
}

QWidget* CreatePageII(int slot, shell::Eingabe& container) {
  const SlotMaker* m = FindMaker(slot);
  return m == nullptr ? nullptr : m->make(container);
}

shell::Eingabe::PageFactory PagesIIFactory(shell::Eingabe::PageFactory others) {
  return [others = std::move(others)](int slot, shell::Eingabe& container) -> QWidget* {
    if (IsPageIISlot(slot)) return CreatePageII(slot, container);
    return others ? others(slot, container) : nullptr;
  };
}

}  // namespace pages
