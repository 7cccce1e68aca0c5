#include "pages/pages_i.h"

#include "pages/dlg_anschluss.h"
#include "pages/dlg_isdn_anruf_zuordnung.h"
#include "pages/dlg_on_offline.h"
#include "pages/dlg_remote.h"
#include "pages/dlg_speichern_laden.h"
#include "pages/dlg_uebersicht.h"
#include "pages/dlg_ungesicherte_daten.h"
#include "shell/shell_ids.h"

namespace pages {
namespace {

using Maker = QWidget* (*)(shell::Eingabe&);

template <class T>
QWidget* Make(shell::Eingabe& container) {
  return new T(&container);
}
template <int Port>
QWidget* MakePort(shell::Eingabe& container) {
  return new DlgAnschluss(&container, Port);
}

struct SlotMaker {
  unsigned page_id;
  Maker make;
};

// Filled as the pages land; a slot not listed stays with `others`.
constexpr SlotMaker kMakers[] = {
    {PAGE_UEBERSICHT, &Make<DlgUebersicht>},
    {PAGE_ANRUFZUORDNUNG, &Make<DlgIsdnAnrufZuordnung>},
    {PAGE_ANSCHLUSS1, &MakePort<0>},
    {PAGE_ANSCHLUSS2, &MakePort<1>},
    {PAGE_SPEICHERN_LADEN, &Make<DlgSpeichernLaden>},
    {PAGE_BEENDEN, &Make<DlgUngesicherteDaten>},
    {PAGE_ONOFFLINE, &Make<DlgOnOffline>},
    {PAGE_REMOTE, &Make<DlgRemote>},
};

const SlotMaker* FindMaker(int slot) {
  for (const SlotMaker& m : kMakers) {
    if (m.make != nullptr && static_cast<int>(m.page_id - PAGE_FIRST) == slot) return &m;
  }
  return nullptr;
}

}  // namespace

bool IsPageISlot(int slot) {
  return FindMaker(slot) != nullptr;
}

QWidget* CreatePageI(int slot, shell::Eingabe& container) {
  const SlotMaker* m = FindMaker(slot);
  return m == nullptr ? nullptr : m->make(container);
}

shell::Eingabe::PageFactory PagesIFactory(shell::Eingabe::PageFactory others) {
  return [others = std::move(others)](int slot, shell::Eingabe& container) -> QWidget* {
    if (IsPageISlot(slot)) return CreatePageI(slot, container);
    return others ? others(slot, container) : nullptr;
  };
}

}  // namespace pages
