/* German error texts for CAPI info values, loaded by R7 from its own folder.
 *
 *   int TovixGetErrorText(int code, char* buffer, int size)
 *     copies the text (UTF-8, NUL-terminated, cut to size) and returns its
 *     length; a code without a text of its own gets a general one.
 *   int TovixShowErrorText(int code, int flags)
 *     writes the text to standard error (the library has no window of its
 *     own) and returns 1. `flags` is 0.
 */
#include <stdio.h>
#include <string.h>

#define TOVIX_EXPORT __attribute__((visibility("default")))

struct tovix_text {
  int code;
  const char* text;
};

static const struct tovix_text kTexts[] = {
    {0x1001, "Zu viele Anwendungen sind bei CAPI angemeldet."},
    {0x1002, "Die Blockgröße ist zu klein, sie muss mindestens 128 Bytes betragen."},
    {0x1003, "Der Puffer ist größer als 64 KByte."},
    {0x1004, "Der Nachrichtenpuffer ist zu klein, er muss mindestens 1024 Bytes groß sein."},
    {0x1005, "Die Anzahl logischer Verbindungen wird nicht unterstützt."},
    {0x1007, "Die Anmeldung ist wegen einer internen Überlastung nicht möglich."},
    {0x1008, "Das Betriebssystem hat nicht genug Ressourcen (Speicher)."},
    {0x1009, "CAPI ist nicht installiert."},
    {0x100A, "Der Controller unterstützt keine externen Geräte."},
    {0x100B, "Der Controller unterstützt nur externe Geräte."},
    {0x1101, "Ungültige Anwendungsnummer."},
    {0x1102, "Ungültiger Befehl oder zu kurze Nachricht."},
    {0x1103, "Die Warteschlange ist voll."},
    {0x1104, "Die Warteschlange ist leer."},
    {0x1105, "Die Warteschlange ist übergelaufen, eine Nachricht ging verloren."},
    {0x1108, "Das Betriebssystem hat nicht genug Ressourcen (Speicher)."},
    {0x1109, "CAPI ist nicht installiert."},
    {0x2001, "Die Nachricht wird im augenblicklichen Zustand nicht unterstützt."},
    {0x2002, "Ungültiger Controller, PLCI oder NCCI."},
    {0x2007, "Ungültige Kodierung eines Parameters."},
};

static const char* tovix_lookup(int code) {
  size_t i;
  for (i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i) {
    if (kTexts[i].code == (code & 0xFFFF)) return kTexts[i].text;
  }
  return "Unbekannter CAPI-Fehler.";
}

TOVIX_EXPORT int TovixGetErrorText(int code, char* buffer, int size) {
  const char* text = tovix_lookup(code);
  size_t n = strlen(text);
  if (buffer == NULL || size <= 0) return (int)n;
  if (n >= (size_t)size) n = (size_t)size - 1;
  memcpy(buffer, text, n);
  buffer[n] = '\0';
  return (int)n;
}

TOVIX_EXPORT int TovixShowErrorText(int code, int flags) {
  (void)flags;
  fprintf(stderr, "CAPI-Fehler 0x%04X: %s\n", (unsigned)(code & 0xFFFF), tovix_lookup(code));
  return 1;
}
