// The shell's message numbers, page ids and command codes, under the names
// every window uses, with tables of names for traces and test output.
//
// A page id is also the number of the message that shows the page; the page
// container's slot of a page is id - PAGE_FIRST. A command code is the lParam
// of UM_REQUEST (wParam UM_REQUEST or PAGE_BEENDEN) and runs 50 ms later.
// Some numbers have two meanings: 1041/1042 are pages and progress/message
// requests, 1044 is the unused slot 15 and UM_INFOTEXT, 1039 is a page and a
// request selector, and 1060 is the bar's BTN_OPTIONEN (wParam 1) as well as
// the option panel's UM_OPTION_RESULT (wParam = the panel's button).
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "shell/message.h"

// Page ids.
inline constexpr unsigned PAGE_ASSISTENT = 1029;
inline constexpr unsigned PAGE_UEBERSICHT = 1030;
inline constexpr unsigned PAGE_ANRUFZUORDNUNG = 1031;
inline constexpr unsigned PAGE_ANSCHLUSS1 = 1032;
inline constexpr unsigned PAGE_ANSCHLUSS2 = 1033;
inline constexpr unsigned PAGE_ANSCHLUSS3 = 1034;
inline constexpr unsigned PAGE_ANSCHLUSS4 = 1035;
inline constexpr unsigned PAGE_ANRUFWEITERSCHALTUNG = 1036;
inline constexpr unsigned PAGE_WEITERE = 1037;
inline constexpr unsigned PAGE_SPEICHERN_LADEN = 1038;
inline constexpr unsigned PAGE_BEENDEN = 1039;
inline constexpr unsigned PAGE_ONOFFLINE = 1040;
inline constexpr unsigned PAGE_PROGRESS = 1041;
inline constexpr unsigned PAGE_MELDUNG = 1042;
inline constexpr unsigned PAGE_REMOTE = 1043;
inline constexpr unsigned PAGE_FIRST = PAGE_ASSISTENT;
inline constexpr unsigned PAGE_SLOTS = 16;  // ids 1029 to 1044

// Command codes.
inline constexpr int CMD_DISCARD_EXIT = 2;
inline constexpr int CMD_SAVE_DEVICE = 3;
inline constexpr int CMD_SAVE_FILE = 4;
inline constexpr int CMD_LOAD_DEVICE = 5;
inline constexpr int CMD_LOAD_FILE = 6;
inline constexpr int CMD_PRINT = 7;
inline constexpr int CMD_FACTORY_RESET = 8;
inline constexpr int CMD_OFFLINE = 9;
inline constexpr int CMD_FIRMWARE_UPDATE = 11;
inline constexpr int CMD_MOH_UPDATE = 12;
inline constexpr int CMD_READ_EXT_FORWARDING = 14;
inline constexpr int CMD_SAVE_EXT_FORWARDING = 15;
inline constexpr int CMD_SHOW_REMOTE = 17;
inline constexpr int CMD_LOAD_EXT_PERMISSIONS = 18;
inline constexpr int CMD_SHOW_MODE_SELECTION = 1040;

// Command-bar messages (posted by the bar with wParam 1).
inline constexpr unsigned BTN_OK = 1054;
inline constexpr unsigned BTN_OK_WEITER = 1055;
inline constexpr unsigned BTN_ZURUECK = 1056;
inline constexpr unsigned BTN_ASSISTENT_BEENDEN = 1057;
inline constexpr unsigned BTN_HILFE = 1058;
inline constexpr unsigned BTN_ABBRECHEN = 1059;
inline constexpr unsigned BTN_OPTIONEN = 1060;
inline constexpr unsigned BTN_LOESCHEN = 1061;
inline constexpr unsigned BTN_BEENDEN = 1062;

// Request and notification messages.
inline constexpr unsigned UM_AWS_LIST_DONE = 214;
inline constexpr unsigned UM_INFOTEXT = 1044;
inline constexpr unsigned UM_REQUEST = 1046;
inline constexpr unsigned UM_RELAYOUT = 1047;
inline constexpr unsigned UM_MELDUNG = 1048;
inline constexpr unsigned UM_OPTION_RESULT = 1060;
inline constexpr unsigned UM_SUBDLG_CLOSED = 1084;
inline constexpr unsigned UM_MELDUNG_ANSWER = 1085;
inline constexpr unsigned UM_PAGE_DONE = 1086;
inline constexpr unsigned UM_SPERRE_DETAIL_DONE = 1087;
inline constexpr unsigned UM_MSN_DETECT_STEP = 1088;
inline constexpr unsigned UM_LISTEDIT_NEXT = 1089;
inline constexpr unsigned UM_UPDATE_STATUS = 1124;
inline constexpr unsigned UM_UPDATE_PROGRESS = 1125;
inline constexpr unsigned UM_UPDATE_RESULT = 1126;

// UM_REQUEST selectors (wParam) that have no name of their own: the
// music-on-hold transfer with lParam = the slot.
inline constexpr unsigned REQ_MOH_UPDATE = 1049;

namespace shell {

struct PageInfo {
  unsigned id;
  const char* name;
  const char* page_class;  // "" when the slot has no page
  unsigned template_id;    // 0: none
  unsigned menu_string;    // 0: no menu entry
  bool menu_item_hidden;
};

struct CommandInfo {
  int code;
  const char* name;
  bool worker;  // runs on a worker thread (else on the UI thread)
};

struct BarMessageInfo {
  unsigned message;
  const char* name;
  const char* text;  // UTF-8 button text; "" for the icon button
};

struct MessageInfo {
  unsigned message;
  const char* name;
};

// The sixteen page slots in slot order (slot 15 is unnamed: "").
std::span<const PageInfo> PageTable();
std::span<const CommandInfo> CommandTable();
std::span<const BarMessageInfo> BarMessageTable();
// The request and notification messages, PAGE_PROGRESS and PAGE_MELDUNG
// included in their meaning as messages.
std::span<const MessageInfo> RequestMessageTable();
// The UM_REQUEST selectors the main dialog executes, with their names.
std::span<const MessageInfo> RequestSelectorTable();

// Null when not a page id / command code.
const PageInfo* FindPage(unsigned id);
const CommandInfo* FindCommand(int code);

// True for every message number some table above lists.
bool IsListedMessage(unsigned message);
// UM_OPTION_RESULT and BTN_OPTIONEN share 1060: the bar (and the main dialog
// and the container handing it on) post it with wParam 1, the option panel
// with the button it ended with.
constexpr bool IsOptionResult(const Msg& m) {
  return m.message == UM_OPTION_RESULT && m.wParam != 1;
}

// The name of a message for traces: the shell's names (1060 told apart by
// wParam as above, 1041/1042 as pages), the system messages of message.h, or
// the number in decimal.
std::string MessageName(unsigned message, WPARAM wParam = 1);
// "CMD_..." or the number in decimal.
std::string CommandName(int code);
// One trace line: "NAME(wParam, lParam)" with wParam signed.
std::string FormatMessage(const Msg& m);

}  // namespace shell
