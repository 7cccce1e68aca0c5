/*
 * Looks up texts by id in a constant map and fills in their placeholders. A message with arguments
 * passes through LoadString first and FormatString2 second; an unknown id yields an empty format
 * and so an empty result.
 */
#include "btconfig/r7_strings.h"

#include <map>

namespace r7 {
namespace {

const std::map<unsigned, const char*>& Table() {
  // Built on the first call, which C++ guards against concurrent callers, and never changed
  // afterwards, so lookups need no lock.
  static const std::map<unsigned, const char*> table = {
      {IDS_CLIENT, "Client"},
      {IDS_BT_ADDRESS, "Bluetooth-Adresse"},
      {IDS_DURATION, "Dauer"},
      {IDS_TX_POWER, "Sendeleistung"},
      {IDS_FIELD_STRENGTH, "Feldstärke"},
      {IDS_SNR, "Rauschabstand"},
      {IDS_QUALITY, "Qualität"},
      {IDS_ERRORS, "Fehler (Rx/Tx)"},
      {IDS_PACKETS, "Pakete (Rx/Tx)"},
      {IDS_BYTES, "Bytes (Rx/Tx)"},
      {IDS_LANGUAGE, "deu"},
      {IDS_PROFILE_500, "Headset Profile"},
      {IDS_PROFILE_501, "Hands-Free Profile"},
      {IDS_BT_CAPI_ERROR, "Bluetooth Capi Fehler: %1, %2"},
      {IDS_BT_CAPI_INFO, "Bluetooth Capi Info: %1, %2"},
      {IDS_ASK_DELETE_CLIENTS, "Sollen die markierten Clients gelöscht werden ?"},
      {IDS_CONFIRM_MISMATCH, "Die Bestätigung stimmt nicht mit dem neuen Kennwort überein."},
      {IDS_NEW_PASSWORD_INVALID, "Das neue Kennwort ist ungültig."},
      {IDS_OLD_PASSWORD_WRONG, "Das alte Kennwort ist nicht korrekt."},
      {IDS_CAPI_UNKNOWN_CLASS, "CAPI-Fehlermeldung:\nUnbekannte Klasse"},
      {IDS_CAPI_UNKNOWN_FUNCTION, "CAPI-Fehlermeldung:\nUnbekannte Funktion"},
      // The library's file name as this system spells it.
      {IDS_ERRTEXT_LIBRARY, "Bibliothek libTovix%1.so kann nicht geladen werden\n\n%2"},
      {IDS_NO_CLIENT_MARKED, "Es ist kein Client markiert."},
      {IDS_PASSWORD_CHANGED, "Das Kennwort wurde geändert."},
      {IDS_CLIENT_LIST_EMPTY, "Bei eingeschränkter Akzeptanz darf die Liste der Clients nicht leer sein."},
      {IDS_SHEET_CAPTION, "Quarn R 7 Bluetooth-Konfiguration"},
  };
  return table;
}

}  // namespace

QString LoadString(unsigned id) {
  auto it = Table().find(id);
  // The literals hold UTF-8 bytes, so they are decoded explicitly for umlauts to survive.
  return it == Table().end() ? QString() : QString::fromUtf8(it->second);
}

QString FormatString2(const QString& format, const QString& arg1, const QString& arg2) {
  QString out;
  // Enough when each placeholder occurs at most once; with repeats the string simply grows.
  out.reserve(format.size() + arg1.size() + arg2.size());
  for (qsizetype i = 0; i < format.size(); ++i) {
    // With arg1 "a%2" and arg2 "b", "%1, %2" becomes "a%2, b". A '%' at the end or before another
    // character is copied unchanged, and "%12" gives arg1 followed by "2".
    if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'1' || format[i + 1] == u'2')) {
      out += format[i + 1] == u'1' ? arg1 : arg2;
      // Skips the digit, which belongs to the placeholder.
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace r7
