/*
 * Ties container slots to page makers through one table search; the factory built here tries its
 * own table first and passes unlisted slots to the next factory, so sets chain.
 */
#include "pages/page_slots.h"

#include "shell/shell_ids.h"

namespace pages {

const SlotMaker* FindSlotMaker(std::span<const SlotMaker> makers, int slot) {
  for (const SlotMaker& m : makers) {
    // Slots count from PAGE_FIRST: an entry with page id PAGE_FIRST + 2 answers slot 2.
    if (m.make != nullptr && static_cast<int>(m.page_id - PAGE_FIRST) == slot) return &m;
  }
  return nullptr;
}

QWidget* MakeSlotPage(std::span<const SlotMaker> makers, int slot, shell::Eingabe& container) {
  const SlotMaker* m = FindSlotMaker(makers, slot);
  return m == nullptr ? nullptr : m->make(container);
}

shell::Eingabe::PageFactory SlotPageFactory(std::span<const SlotMaker> makers,
                                            shell::Eingabe::PageFactory others) {
  return [makers, others = std::move(others)](int slot, shell::Eingabe& container) -> QWidget* {
    if (const SlotMaker* m = FindSlotMaker(makers, slot)) return m->make(container);
    return others ? others(slot, container) : nullptr;
  };
}

}  // namespace pages
