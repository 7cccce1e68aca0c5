// The program's configuration document (the one behind gpSettings): the
// document plus the program's state flags, the factory reset, and SaveAll,
// which writes the document to the profile, the configuration file and the
// device.
//
// The writers SaveAll drives (profile sections, configuration file, device
// transfers, LCR text file, Call Through) are virtual steps: the layers that
// own those formats provide them. Same threading as CSettings.
#pragma once

#include <cstdint>

#include "configdata/settings.h"

class IPrintDc;
class IPrintTarget;
struct PrintFont;

class CConfigSettings : public CSettings {
 public:
  CConfigSettings() = default;
  ~CConfigSettings() override = default;

  // Stores the flag; returns the previous one.
  uint8_t SetModified(uint8_t modified);
  uint8_t IsRemote() const { return m_bRemote; }
  uint8_t SetRemote(uint8_t remote);
  bool NeedsLcrLoad() const { return m_bLcrPrepared == 0; }
  // Ports 0 and 1 that forward inside the telephone system; sets m_bAwsInPbx.
  int CountPbxDiversions();

  void ResetDefaults();
  // Start-up: defaults, then the forwarding preset from "Diversion"/"AwsTk".
  void Init();
  // The factory reset after the device was reset.
  void NewConfiguration();
  // Writes everything when modified. TRUE when every write succeeded; only
  // then is the modified flag cleared. Unmodified: nothing happens, TRUE.
  bool SaveAll();

  // The printout of the document on the printer the dialog of `target`
  // chooses (UI thread): kPrinted, or kPrintCancelled, kPrintNoDevice,
  // kPrintAttachFailed, kPrintStartFailed, kPrintFirstPageFailed,
  // kPrintPageFailed, kPrintEndFailed (print_dc.h). A failure before the
  // first row prints nothing.
  int PrintConfiguration(IPrintTarget& target);
  // One page frame: rules, heading with date and page number, the date line
  // at the bottom. Before the first page (page 0) on the page already
  // started, else on a new page. `selected` is the font in use, which the
  // rules are spaced by. Moves `y` below the frame and counts `page`. 0, or
  // kPrintPageFailed when the new page cannot start.
  int PrintPageFrame(IPrintDc& dc, const PrintFont& heading, const PrintFont& selected, int64_t& page,
                     int& y);

  uint8_t m_bOnline = 0;
  uint8_t m_bWizardPending = 0;
  uint8_t m_bAwsInPbx = 0;
  uint8_t m_bExtAwsPending = 0;
  uint8_t m_bLcrChanged = 0;
  uint8_t m_bExtAwsRead = 0;
  uint8_t m_bCallThroughChanged = 0;
  uint8_t m_bPinOnlyCallThrough = 0;
  uint8_t m_bLcrPrepared = 0;
  int32_t m_nPrintWidth = 0;
  int32_t m_nPrintHeight = 0;
  uint8_t m_bRemote = 0;

  // Writes everything to the device: the settings, speed dials and commit,
  // ring lock, diversions, pending exchange forwardings, and the misc block
  // once more. TRUE when every write succeeded.
  virtual bool SendToDevice();
  // Misc, ISDN and ring-lock blocks, then the PIN (twice for PIN-only).
  virtual bool SendCallThrough();

 protected:
  // The LCR text file from the document's barring and LCR parts. The profile
  // and configuration-file steps are CSettings::SaveToProfile and
  // CSettings::Save.
  virtual bool SaveLcrTextFile();

 private:
  void NamePorts();
};

// The document of the running program (created and deleted by the
// application; null before and after).
extern CConfigSettings* gpSettings;
