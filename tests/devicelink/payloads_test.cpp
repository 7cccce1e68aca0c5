/*
 * Pins the byte layouts exchanged with the device by packing sample values and checking sizes and
 * single bytes. Layouts() builds a table of cases, and one test walks it, unpacking and repacking
 * each case that has an unpacker. The remaining tests cover what such a table cannot show: answers
 * with several forms, values that change between document and device, records of variable length
 * and the place of the status byte. The expected offsets describe the wire format, so a layout
 * change that moves a field shows up here.
 */
#include "devicelink/payloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devicelink/device_codes.h"

namespace devicelink {
namespace {

// One layout: the packed bytes of a sample value, the layout's size, bytes at
// given offsets, and a re-pack of what the unpacker read (`repack(bytes, n)`
// returns nullopt when the unpacker refused n bytes).
struct LayoutCase {
  const char* name;
  Bytes packed;
  size_t size;
  std::vector<std::pair<size_t, uint8_t>> at;
  // Left null for layouts that are checked for packing alone.
  std::function<std::optional<Bytes>(const Bytes&, size_t)> repack;
};

// T appears in no parameter, so callers must name it; the two functions are deduced. They are
// captured by value because the returned function outlives this call.
template <typename T, typename Unpack, typename Pack>
std::function<std::optional<Bytes>(const Bytes&, size_t)> Repack(Unpack unpack, Pack pack) {
  return [unpack, pack](const Bytes& b, size_t n) -> std::optional<Bytes> {
    T v{};
    if (!unpack(b.data(), n, v)) return std::nullopt;
    return pack(v);
  };
}

std::vector<LayoutCase> Layouts() {
  std::vector<LayoutCase> cases;

  MsnBlock msn;
  msn.header = 3;
  SetFieldText(msn.msn[0], "1234");
  // Fills the field with no room for a NUL. Entry 9 covers bytes 1 + 21 * 9 = 190 to 210, so the
  // assignment table must start right behind it at 211.
  SetFieldText(msn.msn[9], "999999999999999999999");  // all 21 characters
  msn.assign[0][0] = 1;
  // 255 - 9 = 246 = 0xF6. It sits in the last byte of the block, 211 + 3 * 10 + 9 = 250.
  msn.assign[3][9] = 0xF6;  // complement of 9
  cases.push_back({"MSN block",
                   PackMsnBlock(msn),
                   251,
                   {{0, 3}, {1, '1'}, {4, '4'}, {5, 0}, {1 + 21 * 9, '9'}, {210, '9'}, {211, 1}, {250, 0xF6}},
                   Repack<MsnBlock>(UnpackMsnBlock, PackMsnBlock)});
  // The same content without the header byte, so each offset is one lower than in the block: the
  // first assignment moves from 211 to 210.
  cases.push_back({"indSetMSN", PackSetMsn(msn), 250, {{0, '1'}, {210, 1}, {249, 0xF6}}, nullptr});

  PortNumbers nums;
  SetFieldText(nums.number[0][0], "11");
  SetFieldText(nums.number[3][2], "32");
  // Four ports with three numbers of 20 bytes each make 240. Port 3, number 2 is the twelfth field
  // and starts at 11 * 20 = 220.
  cases.push_back({"per-port numbers",
                   PackPortNumbers(nums),
                   240,
                   {{0, '1'}, {220, '3'}, {221, '2'}, {222, 0}},
                   Repack<PortNumbers>(UnpackPortNumbers, PackPortNumbers)});

  cases.push_back({"per-port bytes",
                   PackPerPort({1, 2, 3, 4}),
                   4,
                   {{0, 1}, {3, 4}},
                   Repack<PerPort>(UnpackPerPort, PackPerPort)});

  // The document's values are reduced on the way in: a non-zero flag such as 7 becomes 1, and in
  // the second group 255 is kept while 254 and 1 become 0.
  RingCircuit rc = RingCircuitFromDocument({0, 7, 1, 0}, {255, 254, 0, 1});
  cases.push_back({"ring circuit",
                   PackRingCircuit(rc),
                   8,
                   {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 255}, {5, 0}, {6, 0}, {7, 0}},
                   Repack<RingCircuit>(UnpackRingCircuit, PackRingCircuit)});

  MiscBlock misc = InitialMiscBlock();
  misc.tone_type = {1, 2, 3, 4};
  misc.flash_type[3] = 9;
  SetFieldText(misc.call_through_msn, "555");
  // Bytes 12 to 19 and the 0xFF run from 40 keep their initial values, which shows that setting
  // the other fields did not spill into them.
  cases.push_back({"misc block",
                   PackMisc(misc),
                   60,
                   {{0, 1},
                    {3, 4},
                    {4, 0},
                    {11, 9},
                    {12, 1},
                    {15, 1},
                    {16, 1},
                    {19, 1},
                    {20, '5'},
                    {23, 0},
                    {40, 0xFF},
                    {59, 0xFF}},
                   Repack<MiscBlock>(UnpackMisc, PackMisc)});

  IsdnMisc isdn;
  // The words go out low byte first: 0x04030201 becomes 1, 2, 3, 4, and the fourth word starts
  // with 0xDD at 12 and ends with 0xAA at 15.
  isdn.cip_value = {0x04030201, 0, 0, 0xAABBCCDD};
  isdn.cip_mask = {0x10, 0, 0, 0x80000000};
  isdn.lcr = {1, 0, 0, 1};
  cases.push_back(
      {"ISDN settings",
       PackIsdnMisc(isdn),
       36,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {12, 0xDD}, {15, 0xAA}, {16, 0x10}, {31, 0x80}, {32, 1}, {35, 1}},
       Repack<IsdnMisc>(UnpackIsdnMisc, PackIsdnMisc)});

  // Type and number are interleaved per port, one byte plus 20, so port 3 starts at 3 * 21 = 63.
  DivertData div;
  div.type = {1, 0, 0, 2};
  SetFieldText(div.number[0], "0301234");
  SetFieldText(div.number[3], "9");
  cases.push_back({"diversions",
                   PackDivertData(div),
                   84,
                   {{0, 1}, {1, '0'}, {21, 0}, {63, 2}, {64, '9'}, {83, 0}},
                   Repack<DivertData>(UnpackDivertData, PackDivertData)});

  RingLockBlock lock{};
  lock[0] = 0x11;
  lock[39] = 0x22;
  cases.push_back({"ring lock",
                   PackRingLock(lock),
                   40,
                   {{0, 0x11}, {39, 0x22}},
                   Repack<RingLockBlock>(UnpackRingLock, PackRingLock)});

  // One index byte, 8 bytes of vanity text and 65 of number give 74, so the number starts at 9.
  HotDialRecord hd;
  hd.index = 42;
  SetFieldText(hd.vanity, "PIZZA");
  SetFieldText(hd.number, "0891234");
  cases.push_back({"speed-dial record",
                   PackHotDialRecord(hd),
                   74,
                   {{0, 42}, {1, 'P'}, {8, 0}, {9, '0'}, {73, 0}},
                   Repack<HotDialRecord>(UnpackHotDialRecord, PackHotDialRecord)});

  // The MSN starts at 2 and the target at 23, each 21 bytes long, which ends the record at 44.
  ExternalForwarding ef;
  ef.kind = 2;
  SetFieldText(ef.msn, "4711");
  SetFieldText(ef.target, "0815");
  cases.push_back({"external forwarding",
                   PackExternalForwarding(ef),
                   44,
                   {{0, 2}, {1, 0}, {2, '4'}, {5, '1'}, {23, '0'}, {26, '5'}, {43, 0}},
                   Repack<ExternalForwarding>(UnpackExternalForwarding, PackExternalForwarding)});

  // The PIN digits are passed in but left out: a commit is its code byte alone, while the PIN form
  // below appends the four digits.
  cases.push_back(
      {"indSettings commit", PackSettings(kSettingsCommit, {'1', '2', '3', '4'}), 1, {{0, 1}}, nullptr});
  cases.push_back({"indSettings PIN",
                   PackSettings(kSettingsPin, {'1', '2', '3', '4'}),
                   5,
                   {{0, 3}, {1, '1'}, {4, '4'}},
                   nullptr});

  // The length byte counts the data alone, 3 of the 7 bytes. The address goes out high byte first,
  // unlike the words of the ISDN settings.
  UpdateRecord ur;
  ur.address = 0x1234;
  ur.type = 0;
  ur.data = {0xAA, 0xBB, 0xCC};
  cases.push_back({"update record",
                   PackUpdateRecord(ur),
                   7,
                   {{0, 3}, {1, 0x12}, {2, 0x34}, {3, 0}, {4, 0xAA}, {6, 0xCC}},
                   Repack<UpdateRecord>(UnpackUpdateRecord, PackUpdateRecord)});

  // The caller flag and the MSN index get different values, 1 and 5, because the two layouts store
  // them in opposite order: flag first at 25 in the old one, index first at 37 in the new one. The
  // new number field is 12 bytes longer, which moves the units from 21 to 33. The year is stored
  // as 26.
  CallRecord cr;
  cr.port = 2;
  cr.number = "0301234567";
  cr.units = 0x0102;
  cr.duration = 0x0304;
  cr.caller_list = 1;
  cr.msn_index_plus1 = 5;
  cr.time = {2026, 12, 18, 19, 5};
  cases.push_back(
      {"call record old",
       PackCallRecord(cr, true),
       32,
       {{0, 2},
        {1, '0'},
        {20, 0},
        {21, 2},
        {22, 1},
        {23, 4},
        {24, 3},
        {25, 1},
        {26, 5},
        {27, 26},
        {28, 12},
        {29, 18},
        {30, 19},
        {31, 5}},
       Repack<CallRecord>(UnpackCallRecord, [](const CallRecord& r) { return PackCallRecord(r, true); })});
  cases.push_back(
      {"call record new",
       PackCallRecord(cr, false),
       44,
       {{0, 2},
        {1, '0'},
        {32, 0},
        {33, 2},
        {34, 1},
        {35, 4},
        {36, 3},
        {37, 5},
        {38, 1},
        {39, 26},
        {40, 12},
        {41, 18},
        {42, 19},
        {43, 5}},
       Repack<CallRecord>(UnpackCallRecord, [](const CallRecord& r) { return PackCallRecord(r, false); })});

  PortStatus ps;
  ps.state = {0, 1, 0, 3};
  ps.number = {"", "123", "", "0304"};
  ps.time = Timestamp{2026, 12, 18, 20, 55};
  for (size_t len : {92u, 97u, 145u}) {
    // Numbers start at 12. Four of 20 bytes end at 92, where the short form puts its date; four of
    // 32 end at 140, and five date bytes make 145.
    const size_t w = len == 145 ? 32 : 20;
    std::vector<std::pair<size_t, uint8_t>> at = {{8, 0}, {9, 1}, {11, 3}, {12 + w, '1'}, {12 + 3 * w, '0'}};
    if (len == 97) at.insert(at.end(), {{92, 26}, {93, 12}, {94, 18}, {95, 20}, {96, 55}});
    if (len == 145) at.insert(at.end(), {{140, 26}, {141, 12}, {142, 18}, {143, 20}, {144, 55}});
    PortStatus want = ps;
    if (len == 92) want.time.reset();
    cases.push_back({len == 92   ? "status 92"
                     : len == 97 ? "status 97"
                                 : "status 145",
                     PackPortStatus(want, len), len, at,
                     Repack<PortStatus>(UnpackPortStatus,
                                        [len](const PortStatus& s) { return PackPortStatus(s, len); })});
  }
  return cases;
}

TEST(PayloadTest, LayoutsPackAndUnpack) {
  for (const auto& c : Layouts()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.packed.size(), c.size);
    for (auto [off, val] : c.at) EXPECT_EQ(c.packed[off], val) << "offset " << off;
    if (!c.repack) continue;
    // Comparing repacked bytes instead of fields covers the whole record, including bytes not
    // listed in `at`.
    EXPECT_EQ(c.repack(c.packed, c.packed.size()), c.packed);
    // One byte short is not read at all (except the long status form, whose
    // other lengths down to 140 bytes are read without a date).
    if (std::string(c.name) != "status 145") {
      EXPECT_EQ(c.repack(c.packed, c.packed.size() - 1), std::nullopt);
    }
  }
}

TEST(PayloadTest, GetMsnAnswerForms) {
  PortNumbers nums;
  SetFieldText(nums.number[1][0], "777");
  GetMsnAnswer a;
  // A status byte in front of the 240-byte form gives 241 bytes, the length that tells it from the
  // 251-byte block.
  const Bytes per_port = WithStatus(0, PackPortNumbers(nums));
  ASSERT_EQ(per_port.size(), 241u);
  ASSERT_TRUE(UnpackGetMsnAnswer(per_port.data(), per_port.size(), a));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.block.header, 255);
  ASSERT_TRUE(a.per_port);
  EXPECT_EQ(FieldText(a.per_port->number[1][0]), "777");

  MsnBlock block;
  block.header = 0;
  SetFieldText(block.msn[2], "42");
  const Bytes whole = PackMsnBlock(block);
  // The answer object is reused on purpose: the per-port numbers from the first call must be gone
  // after a block is read.
  ASSERT_TRUE(UnpackGetMsnAnswer(whole.data(), whole.size(), a));
  EXPECT_FALSE(a.per_port);
  EXPECT_EQ(a.block.header, 0);
  EXPECT_EQ(FieldText(a.block.msn[2]), "42");
  EXPECT_FALSE(UnpackGetMsnAnswer(whole.data(), 240, a));  // neither form
}

// Document values 0, 1, 2 and 5 for each group and what goes on the wire.
TEST(PayloadTest, ClipClirInversion) {
  ClipClir doc;
  doc.clip = {0, 1, 2, 5};
  doc.clir = {0, 1, 2, 5};
  doc.busy_on_busy = {0, 1, 2, 5};
  doc.colr = {0, 1, 2, 5};
  const Bytes wire = PackClipClir(doc);
  // On the wire CLIP turns 0 into 1, keeps 2 and sends 1 and 5 as 0. CLIR and busy-on-busy send 1
  // for 0 and 0 for the rest. COLR passes unchanged, even 5.
  EXPECT_EQ(wire, (Bytes{1, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 5}));
  const Bytes from_device{0, 1, 2, 9, 0, 1, 2, 9, 0, 1, 2, 9, 0, 1, 2, 9};
  ClipClir got;
  ASSERT_TRUE(UnpackClipClir(from_device.data(), from_device.size(), got));
  EXPECT_EQ(got.clip, (PerPort{1, 0, 2, 0}));
  EXPECT_EQ(got.clir, (PerPort{1, 0, 0, 0}));
  EXPECT_EQ(got.busy_on_busy, (PerPort{1, 0, 0, 0}));
  EXPECT_EQ(got.colr, (PerPort{0, 1, 2, 9}));
  EXPECT_FALSE(UnpackClipClir(from_device.data(), 15, got));
  // Charge pulse uses the same inversion.
  EXPECT_EQ(InvertFlag(0), 1);
  EXPECT_EQ(InvertFlag(1), 0);
  EXPECT_EQ(InvertFlag(7), 0);
}

TEST(PayloadTest, MiscBetweenDeviceAndDocumentForm) {
  MiscBlock device = InitialMiscBlock();
  device.tone_type = {1, 2, 3, 4};
  // The 7 shows that the round trip is lossy: it reads as 0 in the document and goes back as 1.
  device.charge_pulse = {0, 1, 7, 0};  // the device holds the negation
  SetFieldText(device.call_through_msn, "4711");
  const MiscGroups document = MiscToDocument(device);
  EXPECT_EQ(document.tone_type, (PerPort{1, 2, 3, 4}));
  EXPECT_EQ(document.charge_pulse, (PerPort{1, 0, 0, 1}));
  EXPECT_EQ(document.sms, (PerPort{1, 1, 1, 1}));
  EXPECT_EQ(document.call_through_msn, "4711");
  // The field has no NUL, so its text is the full 20 bytes, and converting back restores them
  // unchanged.
  EXPECT_EQ(document.call_through_caller, std::string(20, '\xFF'));  // the initial bytes
  const MiscBlock back = MiscFromDocument(document);
  EXPECT_EQ(back.charge_pulse, (PerPort{0, 1, 1, 0}));  // any non-zero device byte reads as 0
  EXPECT_EQ(PackMisc(back).size(), MiscBlock::kSize);
  EXPECT_EQ(FieldText(back.call_through_msn), "4711");
  EXPECT_EQ(back.call_through_caller, device.call_through_caller);
}

TEST(PayloadTest, VariableLengthForms) {
  // Status of an odd length reads like 145 without a date.
  Bytes odd = PackPortStatus(PortStatus{{1, 2, 3, 4}, {"a", "b", "c", "d"}, std::nullopt}, 145);
  // Grows the record past 145, so the bytes where a date would be must not be taken for one.
  odd.resize(150);
  PortStatus ps;
  ASSERT_TRUE(UnpackPortStatus(odd.data(), odd.size(), ps));
  EXPECT_FALSE(ps.time);
  EXPECT_EQ(ps.number[3], "d");
  // The fixed part needs 12 + 4 * 32 = 140 bytes, so 139 is one too few.
  EXPECT_FALSE(UnpackPortStatus(odd.data(), 139, ps));

  // A 33..43-byte call record is too short for the new layout.
  CallRecord cr;
  const Bytes rec = PackCallRecord(cr, false);
  EXPECT_FALSE(UnpackCallRecord(rec.data(), 43, cr));
  Bytes longer = rec;
  // Extra bytes behind the 44 of the new layout are tolerated.
  longer.resize(48);
  EXPECT_TRUE(UnpackCallRecord(longer.data(), longer.size(), cr));

  // Ident text ends at its NUL or with the payload.
  IdentAnswer id;
  // The first byte is the status and the text follows. The "x" behind the NUL must not appear, and
  // with a length of 0 even the status is missing.
  const Bytes ident{0, 'Q', 'R', '7', 0, 'x'};
  ASSERT_TRUE(UnpackIdentAnswer(ident.data(), ident.size(), id));
  EXPECT_EQ(id.text, "QR7");
  ASSERT_TRUE(UnpackIdentAnswer(ident.data(), 3, id));
  EXPECT_EQ(id.text, "QR");
  EXPECT_FALSE(UnpackIdentAnswer(ident.data(), 0, id));

  // An update record longer than its payload is refused.
  const Bytes upd{5, 0, 0, 0, 1, 2};
  UpdateRecord ur;
  EXPECT_FALSE(UnpackUpdateRecord(upd.data(), upd.size(), ur));
  UpdateRecord full;
  // 255 is the largest length one byte can hold, and a record that full is not the last one.
  full.data.assign(255, 1);
  const Bytes f = PackUpdateRecord(full);
  ASSERT_TRUE(UnpackUpdateRecord(f.data(), f.size(), ur));
  EXPECT_FALSE(ur.IsLast());

  // External-forwarding indication: 48 bytes, same first 44.
  Bytes ind = PackExternalForwarding(ExternalForwarding{1, {}, {}});
  ind.resize(48);
  ExternalForwarding ef;
  EXPECT_TRUE(UnpackExternalForwarding(ind.data(), ind.size(), ef));
  EXPECT_EQ(ef.kind, 1);
}

TEST(PayloadTest, AnswerStatus) {
  const Bytes two{7, 9};
  // The place of the status depends on the answer code: the first byte for rspGetMisc, the second
  // for cnfDial, which therefore has none in a one-byte payload. For rspGetCheckCode the result is
  // 0 although the byte is 7.
  EXPECT_EQ(AnswerStatus(rspGetMisc, two.data(), 2), 7);
  EXPECT_EQ(AnswerStatus(cnfDial, two.data(), 2), 9);
  EXPECT_EQ(AnswerStatus(cnfDial, two.data(), 1), std::nullopt);
  EXPECT_EQ(AnswerStatus(rspGetCheckCode, two.data(), 1), 0);
  EXPECT_EQ(AnswerStatus(cnfSetMisc, two.data(), 0), std::nullopt);
}

}  // namespace
}  // namespace devicelink
