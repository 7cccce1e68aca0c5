/*
 * Checks how the LCR model moves between a document's settings, an LCR file and a device image.
 * One path loads a model from settings and writes it back; the longer one saves the model,
 * compiles the file to a table, places that in another document's image and applies it there.
 * Saving to settings depends on the model's modified flag. Loading an image depends on its read
 * state and on an applier set through a free function, which has to be cleared again after use.
 */
#include "configdata/lcr_model_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "configdata/device_version.h"
#include "configdata/lcr_compiler.h"
#include "configdata/lcr_settings.h"
#include "configdata/zonen.h"

namespace {

namespace fs = std::filesystem;

fs::path Dir() {
  return fs::path(getenv("HOME"));
}

// Bundles the settings that one conversion works on and counts in modified how often the code
// under test reports a change, so a test can tell one write from none or several.
struct Document {
  CZonen zones;
  CLcrSettings lcr;
  CDeviceVersion version;
  int modified = 0;

  Document() {
    zones.Reset();
    version.m_strController = "ZEVRIN4";
  }
  // The tests read the applied result back from zones and lcr, so the parts have to refer to these
  // members, and the callback captures this. The Document must therefore outlive whatever uses its
  // parts.
  LcrDocumentParts Parts(const std::string& lcr_file = "") {
    return {zones, lcr, version, lcr_file, [this] { ++modified; }};
  }
};

TEST(LcrModelSyncTest, EmergencyAreasAndDefaultProvider) {
  Document doc;
  CLcrModelSync model;
  model.LoadFromSettings(doc.zones, doc.lcr);
  // List 0 holds the emergency numbers after a reset; the model names them.
  std::string name;
  ASSERT_TRUE(model.FindAreaName("110", name));
  EXPECT_EQ(name, "Polizei");
  ASSERT_TRUE(model.FindAreaName("19222", name));
  EXPECT_EQ(name, "Rettungsdienst");
  // No provider lists: the default provider takes slot 0.
  ASSERT_EQ(model.GetProviderList().size(), 1u);
  EXPECT_EQ(GetField(model.GetProviderList()[0].szName), "  ");
  EXPECT_EQ(GetField(model.GetProviderList()[0].szSlot), "0");
  EXPECT_FALSE(model.IsModified());

  // An emergency number missing from the lists is added as area 0.
  CLcrModelSync empty;
  empty.AddEmergencyAreas();
  EXPECT_EQ(empty.GetAreaList().size(), 3u);
  // 1-1-0 finds the area of 110, so the dashes play no part in the match. A number that has no
  // area gives false.
  EXPECT_TRUE(empty.SetAreaName("1-1-0", "Notruf"));
  ASSERT_TRUE(empty.FindAreaName("110", name));
  EXPECT_EQ(name, "Notruf");
  EXPECT_FALSE(empty.SetAreaName("999", "x"));
}

TEST(LcrModelSyncTest, SettingsRoundTrip) {
  Document doc;
  doc.zones.m_strName[3] = "Ausland";
  doc.zones.m_lstNumbers[3] = {"00", "0190"};
  doc.zones.m_lstLabels[3] = {"International", "Sonder"};
  // Mask index 1 belongs to port 2 of GetRestriction, and bit 3 to area 3. Area 35 falls on bit 35
  // - 32 = 3, so it reads as restricted along with area 3.
  doc.zones.m_nPortMask[1] = (1u << 3) | (1u << 0);
  doc.lcr.m_lstProviderName = {"  ", "Spar"};
  doc.lcr.m_lstProviderPrefix = {"", "01013"};
  doc.lcr.m_lstProviderNumber = {"0", "2"};
  SetField(doc.lcr.m_TimeTable[3].szWeekday[9], "2");
  doc.lcr.m_FlagsTimer.Set(3, 4);

  CLcrModelSync model;
  model.LoadFromSettings(doc.zones, doc.lcr);
  EXPECT_TRUE(model.GetRestriction(2, 3));
  EXPECT_TRUE(model.GetRestriction(2, 35));  // areas 32-63 share the bits of 0-31
  EXPECT_EQ(GetField(model.Row(3).szName), "Ausland");
  EXPECT_EQ(GetField(model.Row(3).szWeekday[9]), "2");
  EXPECT_EQ(model.GetFlagsTimer(3), 4u);

  // Not modified: nothing is written.
  Document other;
  // Loading leaves the modified flag clear, so this save has nothing to do; it still returns true.
  EXPECT_TRUE(model.SaveToSettings(other.zones, other.lcr, [&] { ++other.modified; }));
  EXPECT_EQ(other.modified, 0);

  // Sets the flag by hand because no edit was made. A successful save calls the callback once and
  // clears the flag again.
  model.SetModified(true);
  ASSERT_TRUE(model.SaveToSettings(other.zones, other.lcr, [&] { ++other.modified; }));
  EXPECT_EQ(other.modified, 1);
  EXPECT_FALSE(model.IsModified());
  EXPECT_EQ(other.zones.m_strName[3], "Ausland");
  EXPECT_EQ(other.zones.m_lstNumbers[3], doc.zones.m_lstNumbers[3]);
  EXPECT_EQ(other.zones.m_lstLabels[3], doc.zones.m_lstLabels[3]);
  EXPECT_EQ(other.zones.m_nPortMask[1], doc.zones.m_nPortMask[1]);
  EXPECT_EQ(other.lcr.m_lstProviderPrefix, doc.lcr.m_lstProviderPrefix);
  EXPECT_EQ(other.lcr.m_lstProviderNumber, doc.lcr.m_lstProviderNumber);
  EXPECT_EQ(GetField(other.lcr.m_TimeTable[3].szWeekday[9]), "2");
  EXPECT_EQ(GetField(other.lcr.m_TimeTable[3].szId), "3");
  EXPECT_EQ(other.lcr.m_FlagsTimer.Get(3), 4u);

  // A model without providers leaves the provider lists empty and fails.
  CLcrModelSync none;
  none.SetModified(true);
  // The target still holds the two providers of the save above, so the empty list shows that they
  // are removed even though the save fails.
  EXPECT_FALSE(none.SaveToSettings(other.zones, other.lcr, nullptr));
  EXPECT_TRUE(other.lcr.m_lstProviderName.empty());
}

TEST(LcrModelSyncTest, DeviceImageIsAppliedToTheDocument) {
  // The device holds a table compiled from this model.
  Document doc;
  doc.zones.m_strName[1] = "Berlin";
  doc.zones.m_lstNumbers[1] = {"030"};
  doc.zones.m_lstLabels[1] = {"Berlin Stadt"};
  doc.lcr.m_lstProviderName = {"  ", "Spar"};
  doc.lcr.m_lstProviderPrefix = {"", "01013"};
  doc.lcr.m_lstProviderNumber = {"0", "2"};
  // A time cell holds a provider's number, here the 2 of Spar, not its position in the list, which
  // is 1.
  SetField(doc.lcr.m_TimeTable[1].szWeekend[0], "2");
  CLcrModelSync model;
  model.LoadFromSettings(doc.zones, doc.lcr);
  model.SetNameFromDevice(doc.version);
  const std::string lcr_file = (Dir() / "Quarn.lcr").string();
  ASSERT_TRUE(model.Save(lcr_file));
  std::ostringstream messages;
  LcrCompileOutput out;
  ASSERT_EQ(LcrCompile(lcr_file, messages, &out), kLcrOk) << messages.str();

  // A fresh document reads the image back; names come from the LCR file.
  Document fresh;
  // The table is copied to the start of the image; the fill gives whatever lies behind it a known
  // value.
  std::fill(fresh.lcr.GetImageData(), fresh.lcr.GetImageData() + fresh.lcr.GetImageSize(), 0xFF);
  std::copy(out.table.begin(), out.table.end(), fresh.lcr.GetImageData());
  // LoadFromImage turns down an image that is not marked as read, so copying the bytes alone would
  // not be enough.
  fresh.lcr.m_Image.SetState(CLcrDeviceImage::kStateRead);
  // The lambda applies the image to the whole document, because the zones and the change count lie
  // outside CLcrSettings. It captures locals by reference, so it is cleared right after the load.
  SetLcrImageApplier(
      [&](CLcrDeviceImage&, CLcrSettings&) { return ApplyLcrDeviceImage(fresh.Parts(lcr_file)); });
  ASSERT_TRUE(fresh.lcr.LoadFromImage(false));
  SetLcrImageApplier(nullptr);
  EXPECT_EQ(fresh.lcr.GetState(), CLcrSettings::kStateConverted);
  EXPECT_EQ(fresh.modified, 1);
  EXPECT_EQ(fresh.zones.m_lstNumbers[1], std::list<std::string>{"030"});
  EXPECT_EQ(fresh.zones.m_lstLabels[1], std::list<std::string>{"Berlin Stadt"});
  // Of the two providers only Spar returns; the blank one with number 0 and an empty prefix is not
  // in the list.
  EXPECT_EQ(fresh.lcr.m_lstProviderName, (std::list<std::string>{"Spar"}));
  EXPECT_EQ(GetField(fresh.lcr.m_TimeTable[1].szWeekend[0]), "2");
  EXPECT_EQ(fresh.zones.m_strName[1], "Berlin");

  // A read image without a provider with digits is still converted: the
  // document was rewritten from it.
  Document blank;
  blank.lcr.m_Image.SetState(CLcrDeviceImage::kStateRead);
  // The path names a file that this test does not write, and the image was only marked as read,
  // with no table copied in.
  SetLcrImageApplier(
      [&](CLcrDeviceImage&, CLcrSettings&) { return ApplyLcrDeviceImage(blank.Parts(lcr_file + ".none")); });
  EXPECT_TRUE(blank.lcr.LoadFromImage(false));
  SetLcrImageApplier(nullptr);
  EXPECT_EQ(blank.lcr.GetState(), CLcrSettings::kStateConverted);
  EXPECT_TRUE(blank.lcr.m_lstProviderNumber.empty());
  EXPECT_EQ(blank.modified, 1);

  // An image that was not read fails and sets state 2.
  Document unread;
  EXPECT_FALSE(unread.lcr.LoadFromImage(false));
  EXPECT_EQ(unread.lcr.GetState(), CLcrSettings::kStateFailed);
}

}  // namespace
