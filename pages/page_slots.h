// What the page sets' factories share: a set lists its pages by page id,
// and its factory makes them for their slots and hands every other slot to
// the next set's factory. UI thread only.
#pragma once

#include <span>

#include "shell/eingabe.h"

namespace pages {

struct SlotMaker {
  unsigned page_id;
  QWidget* (*make)(shell::Eingabe& container);
};

template <class T>
QWidget* MakePage(shell::Eingabe& container) {
  return new T(&container);
}

// The maker listed for `slot`, or null.
const SlotMaker* FindSlotMaker(std::span<const SlotMaker> makers, int slot);
// The page listed for `slot`, a child of `container`, or null.
QWidget* MakeSlotPage(std::span<const SlotMaker> makers, int slot, shell::Eingabe& container);
// The listed pages for their slots, `others` (if any) for the rest. `makers`
// must outlive the factory (the sets keep theirs in static tables).
shell::Eingabe::PageFactory SlotPageFactory(std::span<const SlotMaker> makers,
                                            shell::Eingabe::PageFactory others);

}  // namespace pages
