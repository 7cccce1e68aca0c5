/*
 * Checks the decoder that turns a 64 KiB device image back into an LCR model. The round trip saves
 * a model, compiles it, lays the table into an erased image, decodes that and compares the two
 * models through ContentOf, which ties the decoder to the compiler's table layout. Other tests
 * write bytes straight into an image to set up empty, damaged or very deep trees. The last ones
 * cover how the image object names its models and when decoding leaves them alone.
 */
#include "configdata/lcr_device_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

#include "configdata/device_version.h"
#include "configdata/lcr_compiler.h"
#include "configdata/lcr_settings.h"
#include "configdata/zonen.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

fs::path Dir() {
  return fs::path(getenv("HOME"));
}

// What a model says, names aside: the compiler keeps no names.
struct Content {
  // Sets, so the order of the entries in the model's lists does not count; flags and cells are
  // compared by position.
  std::set<std::pair<std::string, std::string>> areas;      // prefix, area
  std::set<std::pair<std::string, std::string>> providers;  // slot, predial
  std::set<std::pair<int, int>> restrictions;
  std::vector<uint32_t> flags;
  std::vector<std::string> cells;

  bool operator==(const Content&) const = default;
};

// A provider without a predial is left out because the decoder lists none for a slot with an empty
// number. The Standard entry in slot 0, which the cases below add, would otherwise make the
// comparison fail.
Content ContentOf(const CLcrFile& m) {
  Content c;
  for (const auto& a : m.GetAreaList()) c.areas.emplace(GetField(a.szNumber), GetField(a.szArea));
  for (const auto& p : m.GetProviderList()) {
    if (!GetField(p.szPredial).empty()) c.providers.emplace(GetField(p.szSlot), GetField(p.szPredial));
  }
  for (int r = 1; r <= 8; ++r) {
    for (int a = 0; a < 64; ++a) {
      if (m.GetRestriction(r, a)) c.restrictions.emplace(r, a);
    }
  }
  for (int a = 0; a < 64; ++a) {
    c.flags.push_back(m.GetFlagsTimer(a));
    for (const auto& cell : m.Row(a).szWeekday) c.cells.push_back(GetField(cell));
    for (const auto& cell : m.Row(a).szWeekend) c.cells.push_back(GetField(cell));
  }
  return c;
}

// As the device holds it: the compiled table in erased (0xFF) flash.
std::vector<uint8_t> ImageOf(const std::vector<uint8_t>& table) {
  // The fill matters after the end of the table: an unused node then reads as area 255, which ends
  // no number, with links of 0xFFFF, which lead outside the image. The table must not exceed
  // kSize, as the copy does not check.
  std::vector<uint8_t> image(CLcrDeviceImage::kSize, 0xFF);
  std::copy(table.begin(), table.end(), image.begin());
  return image;
}

using Builder = void (*)(CLcrFile&);

struct RoundTripCase {
  const char* name;
  Builder build;
};

TEST(LcrDeviceImageTest, ModelCompilesAndDecodesBack) {
  // The last case goes to the borders: a 20-digit number, areas 0 and 63, restriction rows 1 and
  // 8, the last cell of a row, and 245, a cell value that needs no provider.
  const RoundTripCase cases[] = {
      {"empty", [](CLcrFile& m) { m.AddProvider("Standard", "", "0"); }},
      {"one area",
       [](CLcrFile& m) {
         m.AddProvider("Standard", "", "0");
         m.AddProvider("Spar", "01013", "2");
         m.AddArea("Berlin", "030", 1);
         SetField(m.Row(1).szWeekday[5], "2");
       }},
      {"shared paths and every feature",
       [](CLcrFile& m) {
         m.AddProvider("Standard", "", "0");
         m.AddProvider("A", "010", "4");
         m.AddProvider("B", "0123456789", "238");
         m.AddArea("Berlin", "030", 1);
         m.AddArea("Mitte", "0301", 2);
         m.AddArea("Notruf", "110", 0);
         m.AddArea("Lang", "01234567890123456789", 63);
         m.SetRestriction(1, 0, true);
         m.SetRestriction(8, 63, true);
         m.SetRestriction(4, 33, true);
         m.SetFlagsTimer(2, 7);
         m.SetFlagsTimer(63, 254);
         SetField(m.Row(2).szWeekend[23], "238");
         SetField(m.Row(63).szWeekday[0], "245");
       }},
  };
  for (const auto& rc : cases) {
    CLcrFile model;
    model.SetName("ZEVRIN4");
    rc.build(model);
    const fs::path path = Dir() / (std::string("rt") + ".lcr");
    ASSERT_TRUE(model.Save(path.string())) << rc.name;
    std::ostringstream messages;
    LcrCompileOutput out;
    ASSERT_EQ(LcrCompile(path.string(), messages, &out), kLcrOk) << rc.name << messages.str();

    CLcrFile decoded;
    DecodeLcrImage(ImageOf(out.table), decoded, model);
    EXPECT_TRUE(ContentOf(decoded) == ContentOf(model)) << rc.name;
    // Names come from the reference model.
    for (const auto& a : decoded.GetAreaList()) {
      std::string name;
      model.FindAreaName(GetField(a.szNumber), name);
      EXPECT_EQ(GetField(a.szName), name) << rc.name;
    }
  }
}

// With each link at 0 the tree yields just the root, an empty number in area 0. Empty predials
// give no provider, and as the reference has no names to offer, the rows are called Zone and their
// number.
TEST(LcrDeviceImageTest, AllZeroImage) {
  const std::vector<uint8_t> image(CLcrDeviceImage::kSize, 0);
  CLcrFile reference, decoded;
  DecodeLcrImage(image, decoded, reference);
  ASSERT_EQ(decoded.GetAreaList().size(), 1u);
  EXPECT_EQ(GetField(decoded.GetAreaList()[0].szNumber), "");
  EXPECT_EQ(GetField(decoded.GetAreaList()[0].szArea), "0");
  EXPECT_TRUE(decoded.GetProviderList().empty());
  for (int a = 0; a < 64; ++a) {
    EXPECT_EQ(GetField(decoded.Row(a).szName), "Zone " + std::to_string(a));
    EXPECT_EQ(GetField(decoded.Row(a).szWeekend[23]), "0");
  }
}

TEST(LcrDeviceImageTest, NamesFallBackAndLongPredialsSpill) {
  std::vector<uint8_t> image(CLcrDeviceImage::kSize, 0xFF);
  std::fill(image.begin(), image.begin() + lcr_table::kTreeOffset, 0);
  const char predial[] = "012345678901234";  // 15 digits over slots 6 and 7
  // Copies 16 bytes including the terminating zero: 11 fill slot 6, and 1234 with the zero begins
  // slot 7. The decoder reads slot 7 as a provider of its own, so one number comes back as two
  // entries.
  std::copy(predial, predial + sizeof predial, image.begin() + 4 + 6 * 11);
  image[lcr_table::kTimeOffset + 5] = 0xFF;
  CLcrFile reference, decoded;
  // This predial is shorter than the one in the image, so finding the name Spar shows that the two
  // need not be equal.
  reference.AddProvider("Spar", "0123", "6");
  DecodeLcrImage(image, decoded, reference);
  ASSERT_EQ(decoded.GetProviderList().size(), 2u);
  EXPECT_EQ(GetField(decoded.GetProviderList()[0].szName), "Spar");
  EXPECT_EQ(GetField(decoded.GetProviderList()[1].szSlot), "7");
  EXPECT_EQ(GetField(decoded.GetProviderList()[1].szPredial), "1234");
  EXPECT_EQ(GetField(decoded.GetProviderList()[1].szName), "Provider 1234");
  EXPECT_EQ(GetField(decoded.Row(0).szWeekday[5]), "0");  // 255 reads as 0
}

TEST(LcrDeviceImageTest, DamagedTreeCannotLoopOrEscape) {
  std::vector<uint8_t> image(CLcrDeviceImage::kSize, 0xFF);
  // Stores the target node number at 1 + 2 * digit, low byte first. It writes through a raw
  // pointer, so from and digit must stay inside the image.
  auto link = [&](size_t from, int digit, uint16_t to) {
    uint8_t* n = &image[lcr_table::kTreeOffset + 21 * from];
    n[1 + 2 * digit] = static_cast<uint8_t>(to & 0xFF);
    n[2 + 2 * digit] = static_cast<uint8_t>(to >> 8);
  };
  link(0, 0, 1);
  image[lcr_table::kTreeOffset + 21] = 5;  // node 1 ends "0" in area 5
  link(1, 1, 65520);                       // past the end of the image
  link(1, 8, 1);                           // a loop back to itself
  // A link of 0 adds no number; followed, it would lead to the root again and from there to 090.
  link(1, 9, 0);
  CLcrFile reference, decoded;
  DecodeLcrImage(image, decoded, reference);
  ASSERT_EQ(decoded.GetAreaList().size(), 1u);
  EXPECT_EQ(GetField(decoded.GetAreaList()[0].szNumber), "0");
  EXPECT_EQ(GetField(decoded.GetAreaList()[0].szArea), "5");
}

TEST(LcrDeviceImageTest, DeepNumbersStopAtTwentyDigits) {
  std::vector<uint8_t> image(CLcrDeviceImage::kSize, 0xFF);
  // A chain of 22 nodes along digit 1, each ending a number.
  for (size_t i = 0; i < 22; ++i) {
    uint8_t* n = &image[lcr_table::kTreeOffset + 21 * i];
    n[0] = static_cast<uint8_t>(i % 64);
    n[3] = static_cast<uint8_t>(i + 1);
    n[4] = 0;
  }
  CLcrFile reference, decoded;
  DecodeLcrImage(image, decoded, reference);
  // Root (empty number) and the numbers of 1 to 20 digits.
  EXPECT_EQ(decoded.GetAreaList().size(), 21u);
  EXPECT_EQ(GetField(decoded.GetAreaList().back().szNumber), std::string(20, '1'));
}

// Every reset names the result model after the device type; the first also
// names the reference model it clears.
TEST(LcrDeviceImageTest, ResetNamesTheModelsFromTheDeviceType) {
  CLcrDeviceImage image;
  CDeviceVersion first, second;
  first.m_strController = "ZEVRIN4";
  second.m_strController = "ZEVRIN-BT_AP";
  image.Reset(&first);
  EXPECT_EQ(image.Result().GetName(), "ZEVRIN4");
  EXPECT_EQ(image.Reference().GetName(), "ZEVRIN4");
  image.Reset(&second);
  EXPECT_EQ(image.Result().GetName(), "ZEVRIN-BT_AP");
  EXPECT_EQ(image.Reference().GetName(), "ZEVRIN4");
  // The LCR part's reset passes the document's device version on.
  CLcrSettings lcr;
  lcr.Reset(&first);
  EXPECT_EQ(lcr.m_Image.Result().GetName(), "ZEVRIN4");
}

TEST(LcrDeviceImageTest, DecodeWithoutReferenceChangesNothing) {
  CLcrDeviceImage image;
  EXPECT_EQ(image.GetSize(), 65536u);
  EXPECT_FALSE(image.IsRead());
  // Puts in an entry that a decode clearing the result would lose; the list must still hold it
  // afterwards.
  image.Result().AddArea("X", "1", 1);
  CZonen zones;
  CLcrSettings lcr;
  CDeviceVersion version;
  EXPECT_EQ(image.Decode(false, {zones, lcr, version, "", nullptr}), 0);
  EXPECT_EQ(image.Result().GetAreaList().size(), 1u);
  image.SetState(CLcrDeviceImage::kStateRead);
  EXPECT_TRUE(image.IsRead());
}

}  // namespace
