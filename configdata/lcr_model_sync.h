// The LCR model tied to the configuration document: it copies itself from and
// to the document's zones (barring lists) and LCR parts, takes its emergency
// areas from the emergency table and its name from the device type.
#pragma once

#include <functional>
#include <string>

#include "configdata/lcr_file.h"

class CDeviceVersion;
class CLcrSettings;
class CZonen;

// The parts of the configuration an LCR model reads and writes.
struct LcrDocumentParts {
  CZonen& zones;
  CLcrSettings& lcr;
  const CDeviceVersion& version;
  std::string lcr_file;                 // the configuration's LCR text file
  std::function<void()> mark_modified;  // marks the configuration modified
};

class CLcrModelSync : public CLcrFile {
 public:
  bool SetAreaName(const std::string& number, const std::string& name) override;
  void AddEmergencyAreas() override;
  void AddDefaultProvider() override;

  void SetNameFromDevice(const CDeviceVersion& version);
  void LoadFromSettings(const CZonen& zones, const CLcrSettings& lcr);
  // Writes the model into the document; does nothing and returns true when
  // the model is not modified. False when a step failed (a model without a
  // provider leaves the provider lists empty).
  bool SaveToSettings(CZonen& zones, CLcrSettings& lcr, const std::function<void()>& mark_modified);
};

// Decodes the LCR part's device image and writes the result into the
// document; installed as the LCR part's image applier by the document.
bool ApplyLcrDeviceImage(const LcrDocumentParts& parts);

// Loads the image's reference model from an LCR text file: 0 when it loaded.
int LoadLcrReference(CLcrFile& reference, const CDeviceVersion& version, const std::string& path);
