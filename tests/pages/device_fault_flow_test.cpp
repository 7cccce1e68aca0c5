// Saves to the device and loads from it, asked for on the save-and-load page
// of the real main dialog, while quarn-sim drops, corrupts or cuts frames,
// refuses a block, stops answering or restarts in the middle. Each run ends
// either on the overview with the device holding exactly what the document
// encodes, or on the failure panel (the connection-failed one when a load
// finds the device gone); never on the overview or a success panel over a
// partial transfer. The local files (configuration, caller list,
// charges) stay whole and readable whatever the device does.
#include <configdata/caller_list.h>
#include <configdata/charge_list.h>
#include <configdata/config_device_port.h>
#include <configdata/hotdial_list.h>
#include <devicelink/payloads.h>

#include <QAbstractButton>
#include <QByteArray>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>

#include "main_dialog_fixture.h"
#include "pages/dlg_speichern_laden.h"

namespace pages::testing {
namespace {

using devicelink::Bytes;
using std::chrono::milliseconds;

constexpr int kSlotSaveLoad = static_cast<int>(PAGE_SPEICHERN_LADEN - PAGE_FIRST);
constexpr int kMeldungConnectionFailed = 1;
constexpr int kMeldungSuccess = 8;
constexpr int kMeldungFailure = 9;
constexpr size_t kHotDialEntries = 100;
constexpr size_t kHotDialRecord = devicelink::HotDialRecord::kSize;

// Each block the document sends, packed as the device stores it; the speed
// dials are compared entry by entry instead.
class BlockRecorder final : public IConfigDevicePort {
 public:
  std::map<std::string, Bytes> blocks;

  bool GetMsnTable(devicelink::GetMsnAnswer&) override { return false; }
  bool SetMsn(const devicelink::MsnBlock& block) override {
    return Keep("msn", devicelink::PackSetMsn(block));
  }
  bool SetMsnTable240(const devicelink::PortNumbers& numbers) override {
    return Keep("msn240", devicelink::PackPortNumbers(numbers));
  }
  bool GetPreferedDialtone(devicelink::PerPort&) override { return false; }
  bool SetPreferedDialtone(const devicelink::PerPort& v) override {
    return Keep("dialtone", devicelink::PackPerPort(v));
  }
  bool GetCallWaitingTone(devicelink::PerPort&) override { return false; }
  bool SetCallWaitingTone(const devicelink::PerPort& v) override {
    return Keep("cwtone", devicelink::PackPerPort(v));
  }
  bool GetRingCircuit(devicelink::RingCircuit&) override { return false; }
  bool SetRingCircuit(const std::array<uint32_t, 4>& flags, const std::array<uint32_t, 4>& values) override {
    return Keep("ring", devicelink::PackRingCircuit(devicelink::RingCircuitFromDocument(flags, values)));
  }
  bool GetCLIPCLIR(devicelink::ClipClir&) override { return false; }
  bool SetCLIPCLIR(const devicelink::ClipClir& c) override {
    return Keep("clip", devicelink::PackClipClir(c));
  }
  bool GetISDNMisc(devicelink::IsdnMisc&) override { return false; }
  bool SetISDNMisc(const devicelink::IsdnMisc& m) override {
    return Keep("isdnmisc", devicelink::PackIsdnMisc(m));
  }
  bool GetRingLock(uint8_t*) override { return false; }
  bool SetRingLock(const devicelink::RingLockBlock& b) override {
    return Keep("ringlock", devicelink::PackRingLock(b));
  }
  bool GetDivertData(devicelink::DivertData&) override { return false; }
  bool SetDivertData(const devicelink::DivertData& d) override {
    return Keep("divert", devicelink::PackDivertData(d));
  }
  bool GetMisc(devicelink::MiscGroups&) override { return false; }
  // Without the Call Through numbers the port sends those of its last read,
  // which are the document's own unless the user changed them.
  bool SetMisc(const devicelink::MiscGroups& misc, bool) override {
    return Keep("misc", devicelink::PackMisc(devicelink::MiscFromDocument(misc)));
  }
  bool SetExternalDiversion(const std::string&, const std::string&, uint32_t, uint32_t) override {
    return true;
  }
  bool IsHotDialBlockMode() const override { return false; }
  bool SetHotDialList(const uint8_t*, const uint8_t*) override { return true; }
  bool CommitSettings() override { return true; }
  std::string GetPin() const override { return {}; }
  bool SendPin(const std::string&) override { return true; }

 private:
  bool Keep(const std::string& name, Bytes bytes) {
    blocks[name] = std::move(bytes);
    return true;
  }
};

enum class Flow { kSave, kLoad };
// What happens once the device has counted `after` more writes (save) or
// requests (load) of the flow.
enum class Midway { kNothing, kStopsAnswering, kDeviceRestarts, kSimulatorRestarts };
enum class Outcome { kSuccess, kFailure, kEither };

struct FaultCase {
  const char* name;
  Flow flow;
  std::vector<std::string> faults = {};  // control commands before the flow starts
  Midway midway = Midway::kNothing;
  long after = 0;
  Outcome outcome = Outcome::kEither;
  // The link survives the fault: once it is clean again a repeated flow must
  // succeed.
  bool link_survives = true;
  bool silent = false;
  // The quarn-sim counter that shows the fault struck.
  const char* struck = nullptr;
  // quarn-sim's seed for its faults.
  const char* seed = "2";
  // The device repeats a lost indication after 3 s of real time: the waits
  // that hold a read open for it must give it that long.
  bool awaits_repeat = false;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

std::string HexOf(const std::string& text) {
  return QByteArray::fromStdString(text).toHex().toUpper().toStdString();
}

std::string Pad(const std::string& text, size_t n) {
  std::string s = text.substr(0, n);
  s.resize(n, '\0');
  return s;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts the message panels of each type posted to the page container.
class MeldungCounter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == shell::MessageEventType()) {
      const shell::Msg& m = static_cast<shell::MessageEvent*>(e)->msg();
      if (m.message == PAGE_MELDUNG) ++posted[static_cast<int>(m.wParam)];
    }
    return QObject::eventFilter(o, e);
  }
  std::map<int, int> posted;
};

class DeviceFaultFlowTest : public MainDialogFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // Three speed dials on the device, read by the first load.
  void SeedHotDials() {
    std::string table(kHotDialEntries * kHotDialRecord, '\0');
    for (size_t i = 0; i < kHotDialEntries; ++i) table[i * kHotDialRecord] = static_cast<char>(i);
    PutHotDial(table, 0, "", "0301234");
    PutHotDial(table, 5, "OMA", "0177777");
    PutHotDial(table, 42, "", "0309999");
    ASSERT_EQ(sim_.Control("set cfg.hotdial " + HexOf(table)), "OK");
  }
  static void PutHotDial(std::string& table, size_t index, const std::string& vanity,
                         const std::string& number) {
    table.replace(index * kHotDialRecord + 1, 8, Pad(vanity, 8));
    table.replace(index * kHotDialRecord + 9, 65, Pad(number, 65));
  }

  // A configuration on the device that differs from the factory one in
  // every block, in values that survive the way into the document and back.
  // The speed dials only for a load: a save sends only the entries changed
  // in the document.
  void SetDeviceVariant(bool speed_dials) {
    std::string msn(250, '\0');
    msn.replace(0, 21, Pad("4711", 21));
    msn.replace(21, 21, Pad("4712", 21));
    msn[210] = 1;  // port 0, slot 0: MSN 0 rings
    msn[220] = 2;  // port 1, slot 0: MSN 1 rings
    std::string divert(84, '\0');
    divert[0] = 1;
    divert.replace(1, 20, Pad("0301111", 20));
    divert[21] = 2;
    divert.replace(22, 20, Pad("0172222", 20));
    std::string misc(60, '\0');
    for (int p = 0; p < 4; ++p) {
      misc[static_cast<size_t>(p)] = static_cast<char>(p % 2);
      misc[static_cast<size_t>(4 + p)] = static_cast<char>(p % 3);
      misc[static_cast<size_t>(12 + p)] = static_cast<char>(p == 0);
      misc[static_cast<size_t>(16 + p)] = 1;
    }
    // CIP values and masks of ports 0 and 1, LCR on ports 0 and 2.
    const std::string isdn =
        "1100000022000000" + std::string(16, '0') + "0F0000000F000000" + std::string(16, '0') + "01000100";
    const std::pair<const char*, std::string> blocks[] = {
        {"msn", HexOf(msn)},
        {"dialtone", "01000100"},
        {"cwtone", "01010000"},
        {"ring", "01000001FF0000FF"},
        {"clip", "01000201000100010101000000000101"},
        {"isdnmisc", isdn},
        {"divert", HexOf(divert)},
        {"misc", HexOf(misc)},
    };
    for (const auto& [name, hex] : blocks)
      ASSERT_EQ(sim_.Control(std::string("set cfg.") + name + " " + hex), "OK") << name;
    if (!speed_dials) return;
    const std::string answer = sim_.Control("get cfg.hotdial");
    ASSERT_EQ(answer.rfind("OK ", 0), 0u) << answer;
    std::string table = QByteArray::fromHex(QByteArray::fromStdString(answer.substr(3))).toStdString();
    ASSERT_EQ(table.size(), kHotDialEntries * kHotDialRecord);
    PutHotDial(table, 5, "OPA", "0178888");
    PutHotDial(table, 42, "", "0309998");
    ASSERT_EQ(sim_.Control("set cfg.hotdial " + HexOf(table)), "OK");
  }

  // One caller and one charge through the device's indications, into the
  // program's tables.
  void MakeCallData() {
    ASSERT_EQ(sim_.Control("charge 0 0301234 3 60"), "OK");
    ASSERT_EQ(sim_.Control("caller 1 0309876"), "OK");
    ASSERT_TRUE(WaitFor([&] {
      return app_.GetChargeList()->GetRecordCount() == 1 && app_.GetCallDatabase()->GetRecordCount() == 1;
    }));
  }
  std::map<std::string, std::string> LocalFiles() {
    return {
        {gpSettings->m_Files.m_strConfiguration, FileBytes(gpSettings->m_Files.m_strConfiguration)},
        {gpSettings->m_Files.m_strChargeFile, FileBytes(gpSettings->m_Files.m_strChargeFile)},
        {gpSettings->m_Files.m_strIncomingCallFile, FileBytes(gpSettings->m_Files.m_strIncomingCallFile)}};
  }

  // The save-and-load page's radio `id`, then "OK"; the command runs.
  void Choose(int id) {
    Post(PAGE_SPEICHERN_LADEN, 1, 0);
    ASSERT_EQ(Current(), kSlotSaveLoad);
    auto* page = dlg_->GetEingabe().GetPage(kSlotSaveLoad);
    auto* radio = page->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(radio, nullptr);
    ASSERT_TRUE(radio->isEnabled());
    radio->click();
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
  }
  bool Settled() { return Idle() && Current() != shell::Eingabe::kSlotProgress; }
  // The failure panel, or the connection-failed one when the load found the
  // device gone and could not connect anew.
  int FailureShown() {
    shell::DlgMeldung* m = dlg_->GetEingabe().GetMeldung();
    if (Current() != shell::Eingabe::kSlotMeldung || m == nullptr) return 0;
    return m->GetType() == kMeldungFailure || m->GetType() == kMeldungConnectionFailed ? m->GetType() : 0;
  }
  // Runs the flow through the page; `midway` once the device counted enough.
  void RunFlow(const FaultCase& c) {
    const char* counter = c.flow == Flow::kSave ? "writes" : "requests";
    const long base = sim_.Counter(counter);
    bool done_midway = c.midway == Midway::kNothing;
    if (!done_midway) {
      // Every answer a little late: the flow is still running when the
      // device has counted enough.
      ASSERT_EQ(sim_.Control("fault delay-ms 40"), "OK");
      ASSERT_EQ(sim_.Control("fault delay 100"), "OK");
    }
    Choose(c.flow == Flow::kSave ? DlgSpeichernLaden::kRadioIds[0] : DlgSpeichernLaden::kRadioIds[2]);
    const bool settled = QTest::qWaitFor(
        [&] {
          if (!done_midway && sim_.Counter(counter) >= base + c.after) {
            done_midway = true;
            EXPECT_FALSE(Settled()) << "the flow ended before the fault";
            Midway what = c.midway;
            if (what == Midway::kStopsAnswering) {
              EXPECT_EQ(sim_.Control("fault silent on"), "OK");
            }
            if (what == Midway::kDeviceRestarts) {
              EXPECT_EQ(sim_.Control("restart"), "OK");
            }
            if (what == Midway::kSimulatorRestarts) {
              std::string error;
              EXPECT_TRUE(sim_.Restart(&error)) << error;
            }
          }
          return done_midway && Settled();
        },
        120000);
    ASSERT_TRUE(settled) << "the flow hangs";
    Pump();
  }
  void ClearFaults() {
    for (const char* f : {"fault drop 0", "fault corrupt 0", "fault delay 0", "fault silent off"})
      ASSERT_EQ(sim_.Control(f), "OK");
  }

  // What the document encodes, block by block, against what the device
  // holds; the speed dials entry by entry.
  void ExpectDeviceEqualsDocument() {
    BlockRecorder recorder;
    IConfigDevicePort* port = gpSettings->DevicePort();
    const uint8_t modified = gpSettings->IsModified();
    const bool hot_modified = gpHotDialList->IsModified();
    gpSettings->SetDevicePort(&recorder);
    gpSettings->SendToDevice();
    gpSettings->SetDevicePort(port);
    gpSettings->SetModified(modified);
    gpHotDialList->SetModified(hot_modified);
    ASSERT_EQ(recorder.blocks.size(), 9u);
    for (const auto& [name, bytes] : recorder.blocks) {
      const std::string expected(bytes.begin(), bytes.end());
      EXPECT_EQ(sim_.Control("get cfg." + name), "OK " + HexOf(expected)) << name;
    }
    const std::string answer = sim_.Control("get cfg.hotdial");
    const std::string table = QByteArray::fromHex(QByteArray::fromStdString(answer.substr(3))).toStdString();
    ASSERT_EQ(table.size(), kHotDialEntries * kHotDialRecord) << answer;
    const HOTDIAL_ENTRY* entries = gpHotDialList->GetEntries();
    for (size_t i = 0; i < kHotDialEntries; ++i) {
      const std::string entry(reinterpret_cast<const char*>(&entries[i]) + 1, kHotDialRecord - 1);
      EXPECT_EQ(HexOf(table.substr(i * kHotDialRecord + 1, kHotDialRecord - 1)), HexOf(entry))
          << "speed dial " << i;
    }
  }

  MeldungCounter counter_;
};

TEST_P(DeviceFaultFlowTest, EndsWithTheDeviceEqualToTheDocumentOrTheFailurePanel) {
  const FaultCase& c = GetParam();
  // By default a seed whose drops and corruptions strike both flows but no
  // streamed speed-dial record (those have cases of their own).
  sim_.args() = {"--seed", c.seed};
  Open(true, [&] { SeedHotDials(); });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(gpHotDialList->GetEntries()[5].szNumber, std::string("0177777")) << "read by the first load";
  if (c.flow == Flow::kLoad) {
    // A clean save first: the working configuration file exists. (A save
    // flow starts without it: its speed dials, as read, are still to be
    // sent.)
    Choose(DlgSpeichernLaden::kRadioIds[0]);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    ASSERT_EQ(Current(), kSlotOverview);
  }
  MakeCallData();
  ASSERT_FALSE(HasFatalFailure());
  // The device now differs from the document in every block: a save must
  // overwrite all of them, a load must take all of them.
  SetDeviceVariant(c.flow == Flow::kLoad);
  ASSERT_FALSE(HasFatalFailure());
  const std::map<std::string, std::string> files = LocalFiles();
  dlg_->GetEingabe().installEventFilter(&counter_);
  // A device that answers nothing makes every wait run to its end; they
  // need not wait long for an answer first.
  if (c.silent) clock_.SetGrace(milliseconds(200));
  if (c.awaits_repeat) clock_.SetGrace(milliseconds(4000));
  const long struck = c.struck != nullptr ? sim_.Counter(c.struck) : 0;
  for (const std::string& f : c.faults) ASSERT_EQ(sim_.Control(f), "OK") << f;

  RunFlow(c);
  ASSERT_FALSE(HasFatalFailure());
  const int failure = FailureShown();
  const bool failed = failure != 0;
  const bool succeeded = Current() == kSlotOverview;
  EXPECT_NE(failed, succeeded) << "page " << Current();
  EXPECT_EQ(counter_.posted[kMeldungSuccess], 0);
  if (c.outcome == Outcome::kFailure) {
    EXPECT_TRUE(failed);
  }
  if (c.outcome == Outcome::kSuccess) {
    EXPECT_TRUE(succeeded);
  }
  if (c.struck != nullptr) {
    EXPECT_GT(sim_.Counter(c.struck), struck) << c.struck;
  }
  clock_.SetGrace(milliseconds(1000));
  ClearFaults();
  ASSERT_FALSE(HasFatalFailure());

  if (succeeded) {
    EXPECT_EQ(counter_.posted[kMeldungFailure], 0);
    if (c.flow == Flow::kSave) {
      EXPECT_EQ(gpSettings->IsModified(), 0);
    }
    ExpectDeviceEqualsDocument();
  } else {
    // Unsaved: the exit still asks.
    if (c.flow == Flow::kSave) {
      EXPECT_EQ(gpSettings->IsModified(), 1);
    }
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
    if (failure == kMeldungConnectionFailed) {
      EXPECT_EQ(c.flow, Flow::kLoad);
      EXPECT_EQ(Current(), kSlotMode) << "the connection-failed panel returns to the mode selection";
    } else {
      EXPECT_EQ(Current(), kSlotOverview) << "the failure panel returns to the overview";
    }
    if (c.link_survives) {
      counter_.posted.clear();
      if (Current() == kSlotMode) {
        // Online once more: the mode page's load.
        auto* mode = dynamic_cast<DlgOnOffline*>(dlg_->GetEingabe().GetPage(kSlotMode));
        ASSERT_NE(mode, nullptr);
        mode->Online().click();
        Post(BTN_OK, 1, 0);
        RunArmedCommand();
        ASSERT_TRUE(WaitFor([&] { return Settled(); }));
      } else {
        FaultCase clean = c;
        clean.faults.clear();
        clean.midway = Midway::kNothing;
        RunFlow(clean);
      }
      EXPECT_EQ(Current(), kSlotOverview) << "a clean repeat succeeds";
      EXPECT_EQ(counter_.posted[kMeldungFailure], 0);
      ExpectDeviceEqualsDocument();
    }
  }

  // The local files: the configuration file is the document's (a save
  // rewrites it first) and readable; the call data are untouched.
  const std::map<std::string, std::string> now = LocalFiles();
  for (const auto& [path, bytes] : files) {
    if (path == gpSettings->m_Files.m_strConfiguration && c.flow == Flow::kSave) continue;
    EXPECT_EQ(now.at(path), bytes) << path;
  }
  CConfigSettings probe;
  probe.SetEnvironment(gpSettings->Environment());
  EXPECT_TRUE(probe.LeseDatei(gpSettings->m_Files.m_strConfiguration));
  EXPECT_EQ(app_.GetChargeList()->GetRecordCount(), 1);
  EXPECT_EQ(app_.GetCallDatabase()->GetRecordCount(), 1);
}

// Seeds 7 and 13 lose a streamed speed-dial record before the end of the
// list (the device then sends the end again: `resent`); seed 3 corrupts
// another frame of the load.
// clang-format off
const FaultCase kCases[] = {
    {.name = "SaveClean", .flow = Flow::kSave, .outcome = Outcome::kSuccess},
    {.name = "SaveDroppingTenPercent", .flow = Flow::kSave, .faults = {"fault drop 10"}, .struck = "dropped"},
    {.name = "SaveCorruptingFrames", .flow = Flow::kSave, .faults = {"fault corrupt 15"}, .struck = "corrupted"},
    {.name = "SaveRingLockRefused", .flow = Flow::kSave, .faults = {"fault status 8E 02"},
     .outcome = Outcome::kFailure},
    {.name = "SaveMiscConfirmationCut", .flow = Flow::kSave, .faults = {"fault short 8C 0"}},
    {.name = "SaveDeviceStopsAnswering", .flow = Flow::kSave, .midway = Midway::kStopsAnswering, .after = 3,
     .outcome = Outcome::kFailure, .silent = true},
    {.name = "SaveDeviceRestarts", .flow = Flow::kSave, .midway = Midway::kDeviceRestarts, .after = 3,
     .outcome = Outcome::kFailure, .link_survives = false, .struck = "restarts"},
    {.name = "SaveSimulatorRestarts", .flow = Flow::kSave, .midway = Midway::kSimulatorRestarts, .after = 3,
     .outcome = Outcome::kFailure, .link_survives = false},
    {.name = "LoadClean", .flow = Flow::kLoad, .outcome = Outcome::kSuccess},
    {.name = "LoadDroppingTenPercent", .flow = Flow::kLoad, .faults = {"fault drop 10"}, .struck = "dropped"},
    {.name = "LoadCorruptingFrames", .flow = Flow::kLoad, .faults = {"fault corrupt 15"}, .struck = "corrupted"},
    {.name = "LoadCorruptingSeed3", .flow = Flow::kLoad, .faults = {"fault corrupt 15"}, .struck = "corrupted",
     .seed = "3", .awaits_repeat = true},
    {.name = "LoadDroppingSpeedDialSeed7", .flow = Flow::kLoad, .faults = {"fault drop 10"}, .struck = "resent",
     .seed = "7", .awaits_repeat = true},
    {.name = "LoadCorruptingSpeedDialSeed7", .flow = Flow::kLoad, .faults = {"fault corrupt 15"},
     .struck = "resent", .seed = "7", .awaits_repeat = true},
    {.name = "LoadDroppingSpeedDialSeed13", .flow = Flow::kLoad, .faults = {"fault drop 10"}, .struck = "resent",
     .seed = "13", .awaits_repeat = true},
    {.name = "LoadCorruptingSpeedDialSeed13", .flow = Flow::kLoad, .faults = {"fault corrupt 15"},
     .struck = "resent", .seed = "13", .awaits_repeat = true},
    {.name = "LoadDiversionAnswersCut", .flow = Flow::kLoad, .faults = {"fault short 06 10 3"},
     .outcome = Outcome::kFailure},
    {.name = "LoadDeviceSilent", .flow = Flow::kLoad, .faults = {"fault silent on"}, .outcome = Outcome::kFailure,
     .silent = true},
    {.name = "LoadDeviceRestarts", .flow = Flow::kLoad, .midway = Midway::kDeviceRestarts, .after = 3,
     .outcome = Outcome::kFailure, .link_survives = false, .struck = "restarts"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, DeviceFaultFlowTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& p) { return p.param.name; });

}  // namespace
}  // namespace pages::testing
