// R7's string table: the message texts, the list column headers, the language
// code and the sheet's caption. Texts are UTF-8 as the windows show them.
// Any thread may call.
#pragma once

#include <QString>

namespace r7 {

enum StringId : unsigned {
  IDS_CLIENT = 488,
  IDS_BT_ADDRESS = 489,
  IDS_DURATION = 491,
  IDS_TX_POWER = 492,
  IDS_FIELD_STRENGTH = 493,
  IDS_SNR = 494,
  IDS_QUALITY = 495,
  IDS_ERRORS = 496,
  IDS_PACKETS = 497,
  IDS_BYTES = 498,
  IDS_LANGUAGE = 499,
  IDS_PROFILE_500 = 500,
  IDS_PROFILE_501 = 501,
  IDS_BT_CAPI_ERROR = 601,
  IDS_BT_CAPI_INFO = 602,
  IDS_ASK_DELETE_CLIENTS = 603,
  IDS_CONFIRM_MISMATCH = 605,
  IDS_NEW_PASSWORD_INVALID = 606,
  IDS_OLD_PASSWORD_WRONG = 608,
  IDS_CAPI_UNKNOWN_CLASS = 610,
  IDS_CAPI_UNKNOWN_FUNCTION = 611,
  IDS_ERRTEXT_LIBRARY = 614,
  IDS_NO_CLIENT_MARKED = 615,
  IDS_PASSWORD_CHANGED = 616,
  IDS_CLIENT_LIST_EMPTY = 617,
  IDS_SHEET_CAPTION = 0xE000,
};

// The text of `id`; an empty string when the table has none.
QString LoadString(unsigned id);

// Replaces "%1" and "%2" in one pass: inserted texts are never scanned again.
QString FormatString2(const QString& format, const QString& arg1, const QString& arg2 = {});

}  // namespace r7
