/*
 * Binds the first set's page ids to their makers in one constant table, which the slot test, the
 * single creation and the chaining factory share.
 */
#include "pages/pages_i.h"

#include "pages/dlg_anschluss.h"
#include "pages/dlg_isdn_anruf_zuordnung.h"
#include "pages/dlg_on_offline.h"
#include "pages/dlg_remote.h"
#include "pages/dlg_speichern_laden.h"
#include "pages/dlg_uebersicht.h"
#include "pages/dlg_ungesicherte_daten.h"
#include "pages/page_slots.h"
#include "shell/shell_ids.h"

namespace pages {
namespace {

// SlotMaker holds a plain function pointer that takes just the container, so the port index is
// fixed as a template argument.
template <int Port>
QWidget* MakePort(shell::Eingabe& container) {
  return new DlgAnschluss(&container, Port);
}

// Filled as the pages land; a slot not listed stays with `others`.
constexpr SlotMaker kMakers[] = {
    {PAGE_UEBERSICHT, &MakePage<DlgUebersicht>},
    {PAGE_ANRUFZUORDNUNG, &MakePage<DlgIsdnAnrufZuordnung>},
    {PAGE_ANSCHLUSS1, &MakePort<0>},
    {PAGE_ANSCHLUSS2, &MakePort<1>},
    {PAGE_SPEICHERN_LADEN, &MakePage<DlgSpeichernLaden>},
    {PAGE_BEENDEN, &MakePage<DlgUngesicherteDaten>},
    {PAGE_ONOFFLINE, &MakePage<DlgOnOffline>},
    {PAGE_REMOTE, &MakePage<DlgRemote>},
};

}  // namespace

bool IsPageISlot(int slot) {
  return FindSlotMaker(kMakers, slot) != nullptr;
}

QWidget* CreatePageI(int slot, shell::Eingabe& container) {
  return MakeSlotPage(kMakers, slot, container);
}

// The factory keeps a view of kMakers, not a copy; the table has static storage and so outlives
// it.
shell::Eingabe::PageFactory PagesIFactory(shell::Eingabe::PageFactory others) {
  return SlotPageFactory(kMakers, std::move(others));
}

}  // namespace pages
