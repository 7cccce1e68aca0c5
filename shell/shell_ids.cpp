/*
 * Holds the constant tables that name the shell's pages, commands and messages, and the lookups
 * over them. Pages are found by index, the rest by linear search. MessageName tries the tables in
 * a fixed order that settles numbers with two meanings, and FormatMessage builds its trace line on
 * that. The tables have static storage, so the spans and pointers handed out stay valid for the
 * whole run.
 */
#include "shell/shell_ids.h"

#include <array>
#include <string>

namespace shell {
namespace {

// The position is the key: row i must carry id PAGE_FIRST + i, because FindPage indexes without
// comparing the id. A row inserted or moved would make it return the wrong page. The last row has
// empty texts but keeps slot 15 within the table.
constexpr std::array<PageInfo, PAGE_SLOTS> kPages{{
    {PAGE_ASSISTENT, "PAGE_ASSISTENT", "Assistent", 0, 10000, false},
    {PAGE_UEBERSICHT, "PAGE_UEBERSICHT", "DlgUebersicht", 243, 10001, false},
    {PAGE_ANRUFZUORDNUNG, "PAGE_ANRUFZUORDNUNG", "DlgIsdnAnrufZuordnung", 246, 10002, false},
    {PAGE_ANSCHLUSS1, "PAGE_ANSCHLUSS1", "DlgAnschluss", 244, 10003, false},
    {PAGE_ANSCHLUSS2, "PAGE_ANSCHLUSS2", "DlgAnschluss", 244, 10004, false},
    {PAGE_ANSCHLUSS3, "PAGE_ANSCHLUSS3", "", 0, 10005, true},
    {PAGE_ANSCHLUSS4, "PAGE_ANSCHLUSS4", "", 0, 10006, true},
    {PAGE_ANRUFWEITERSCHALTUNG, "PAGE_ANRUFWEITERSCHALTUNG", "DlgAnrufweiterschaltung", 205, 10007, false},
    {PAGE_WEITERE, "PAGE_WEITERE", "DlgWeitere", 206, 10008, false},
    {PAGE_SPEICHERN_LADEN, "PAGE_SPEICHERN_LADEN", "DlgSpeichernLaden", 245, 10009, false},
    {PAGE_BEENDEN, "PAGE_BEENDEN", "DlgUngesicherteDaten", 225, 10010, false},
    {PAGE_ONOFFLINE, "PAGE_ONOFFLINE", "DlgOnOffline", 208, 0, false},
    {PAGE_PROGRESS, "PAGE_PROGRESS", "DlgProgress", 209, 0, false},
    {PAGE_MELDUNG, "PAGE_MELDUNG", "DlgMeldung", 213, 0, false},
    {PAGE_REMOTE, "PAGE_REMOTE", "DlgRemote", 252, 0, false},
    {1044, "", "", 0, 0, false},
}};

// The codes have gaps, so rows are searched and their order is free. The array size must match the
// row count: a larger one would add rows with code 0 and a null name, which CommandName(0) would
// then try to turn into a string.
constexpr std::array<CommandInfo, 15> kCommands{{
    {CMD_DISCARD_EXIT, "CMD_DISCARD_EXIT", false},
    {CMD_SAVE_DEVICE, "CMD_SAVE_DEVICE", true},
    {CMD_SAVE_FILE, "CMD_SAVE_FILE", true},
    {CMD_LOAD_DEVICE, "CMD_LOAD_DEVICE", true},
    {CMD_LOAD_FILE, "CMD_LOAD_FILE", true},
    {CMD_PRINT, "CMD_PRINT", false},
    {CMD_FACTORY_RESET, "CMD_FACTORY_RESET", true},
    {CMD_OFFLINE, "CMD_OFFLINE", false},
    {CMD_FIRMWARE_UPDATE, "CMD_FIRMWARE_UPDATE", false},
    {CMD_MOH_UPDATE, "CMD_MOH_UPDATE", false},
    {CMD_READ_EXT_FORWARDING, "CMD_READ_EXT_FORWARDING", true},
    {CMD_SAVE_EXT_FORWARDING, "CMD_SAVE_EXT_FORWARDING", true},
    {CMD_SHOW_REMOTE, "CMD_SHOW_REMOTE", false},
    {CMD_LOAD_EXT_PERMISSIONS, "CMD_LOAD_EXT_PERMISSIONS", true},
    {CMD_SHOW_MODE_SELECTION, "CMD_SHOW_MODE_SELECTION", false},
}};

// Number 1060 stands here as BTN_OPTIONEN and again in kRequests as UM_OPTION_RESULT; MessageName
// tells them apart by wParam.
constexpr std::array<BarMessageInfo, 9> kBar{{
    {BTN_OK, "BTN_OK", "OK"},
    {BTN_OK_WEITER, "BTN_OK_WEITER", "OK & Weiter"},
    {BTN_ZURUECK, "BTN_ZURUECK", "Zurück"},
    {BTN_ASSISTENT_BEENDEN, "BTN_ASSISTENT_BEENDEN", "Assistent beenden"},
    {BTN_HILFE, "BTN_HILFE", ""},
    {BTN_ABBRECHEN, "BTN_ABBRECHEN", "Abbrechen"},
    {BTN_OPTIONEN, "BTN_OPTIONEN", "Optionen"},
    {BTN_LOESCHEN, "BTN_LOESCHEN", "Löschen"},
    {BTN_BEENDEN, "BTN_BEENDEN", "Konfiguration beenden"},
}};

// PAGE_PROGRESS, PAGE_MELDUNG, UM_INFOTEXT and UM_OPTION_RESULT share numbers with pages or the
// bar, so MessageName has settled them before it searches this table.
constexpr std::array<MessageInfo, 17> kRequests{{
    {PAGE_PROGRESS, "PAGE_PROGRESS"},
    {PAGE_MELDUNG, "PAGE_MELDUNG"},
    {UM_INFOTEXT, "UM_INFOTEXT"},
    {UM_REQUEST, "UM_REQUEST"},
    {UM_RELAYOUT, "UM_RELAYOUT"},
    {UM_MELDUNG, "UM_MELDUNG"},
    {UM_OPTION_RESULT, "UM_OPTION_RESULT"},
    {UM_SUBDLG_CLOSED, "UM_SUBDLG_CLOSED"},
    {UM_MELDUNG_ANSWER, "UM_MELDUNG_ANSWER"},
    {UM_PAGE_DONE, "UM_PAGE_DONE"},
    {UM_SPERRE_DETAIL_DONE, "UM_SPERRE_DETAIL_DONE"},
    {UM_MSN_DETECT_STEP, "UM_MSN_DETECT_STEP"},
    {UM_LISTEDIT_NEXT, "UM_LISTEDIT_NEXT"},
    {UM_UPDATE_STATUS, "UM_UPDATE_STATUS"},
    {UM_UPDATE_PROGRESS, "UM_UPDATE_PROGRESS"},
    {UM_UPDATE_RESULT, "UM_UPDATE_RESULT"},
    {UM_AWS_LIST_DONE, "UM_AWS_LIST_DONE"},
}};

// These are wParam values of UM_REQUEST, not message numbers, so neither MessageName nor
// IsListedMessage searches them. IsListedMessage(1049) is therefore false.
constexpr std::array<MessageInfo, 7> kSelectors{{
    {PAGE_UEBERSICHT, "PAGE_UEBERSICHT"},
    {PAGE_ANRUFWEITERSCHALTUNG, "PAGE_ANRUFWEITERSCHALTUNG"},
    {PAGE_WEITERE, "PAGE_WEITERE"},
    {PAGE_BEENDEN, "PAGE_BEENDEN"},
    {UM_INFOTEXT, "UM_INFOTEXT"},
    {UM_REQUEST, "UM_REQUEST"},
    {REQ_MOH_UPDATE, "REQ_MOH_UPDATE"},
}};

// WM_MOUSEFIRST and WM_MOUSELAST are left out because they equal WM_MOUSEMOVE and WM_MOUSEWHEEL.
// IsListedMessage does not search this table, so WM_TIMER counts as unlisted.
constexpr std::array<MessageInfo, 18> kSystem{{
    {WM_NULL, "WM_NULL"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_TIMER, "WM_TIMER"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_MOUSEHOVER, "WM_MOUSEHOVER"},
    {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
}};

// Returns the first match, or null so that the caller can go on to the next table.
const char* Lookup(std::span<const MessageInfo> table, unsigned message) {
  for (const MessageInfo& m : table)
    if (m.message == message) return m.name;
  return nullptr;
}

}  // namespace

std::span<const PageInfo> PageTable() {
  return kPages;
}
std::span<const CommandInfo> CommandTable() {
  return kCommands;
}
std::span<const BarMessageInfo> BarMessageTable() {
  return kBar;
}
std::span<const MessageInfo> RequestMessageTable() {
  return kRequests;
}
std::span<const MessageInfo> RequestSelectorTable() {
  return kSelectors;
}

const PageInfo* FindPage(unsigned id) {
  // The check must precede the unsigned subtraction, which would wrap for smaller ids. Page 1036
  // is row 7; 1044 passes too and yields the row with the empty name, not null.
  if (id < PAGE_FIRST || id >= PAGE_FIRST + PAGE_SLOTS) return nullptr;
  return &kPages[id - PAGE_FIRST];
}

const CommandInfo* FindCommand(int code) {
  for (const CommandInfo& c : kCommands)
    if (c.code == code) return &c;
  return nullptr;
}

bool IsListedMessage(unsigned message) {
  if (FindPage(message) != nullptr) return true;
  for (const BarMessageInfo& b : kBar)
    if (b.message == message) return true;
  return Lookup(RequestMessageTable(), message) != nullptr;
}

std::string MessageName(unsigned message, WPARAM wParam) {
  // Has to come before the bar search, which would answer BTN_OPTIONEN whatever wParam is.
  // Likewise 1044 is caught before FindPage, whose row for it has an empty name.
  if (message == BTN_OPTIONEN) return wParam == 1 ? "BTN_OPTIONEN" : "UM_OPTION_RESULT";
  if (message == UM_INFOTEXT) return "UM_INFOTEXT";
  if (const PageInfo* p = FindPage(message)) return p->name;
  for (const BarMessageInfo& b : kBar)
    if (b.message == message) return b.name;
  if (const char* n = Lookup(RequestMessageTable(), message)) return n;
  if (const char* n = Lookup(kSystem, message)) return n;
  return std::to_string(message);
}

std::string CommandName(int code) {
  if (const CommandInfo* c = FindCommand(code)) return c->name;
  return std::to_string(code);
}

std::string FormatMessage(const Msg& m) {
  // BTN_OK with wParam 1 and lParam 0 reads "BTN_OK(1, 0)"; the signed cast prints a wParam with
  // all bits set as -1.
  return MessageName(m.message, m.wParam) + "(" + std::to_string(static_cast<LPARAM>(m.wParam)) + ", " +
         std::to_string(m.lParam) + ")";
}

}  // namespace shell
