// Fault injection of quarn-sim and its other ways of being driven: frames
// corrupted, duplicated, delayed, swallowed; the control interface on standard
// input; the usage text.
#include <gtest/gtest.h>

#include <cstdio>

#include "capi_test_client.h"
#include "testsupport/quarn_sim_fixture.h"

namespace simtest {
namespace {

using sim::Bytes;

// Switches faults on and off through the control interface while a CAPI client exchanges device
// messages, and compares what arrives with the simulator's own counters. The fixture's Open brings
// up simulator, registration, LISTEN and data channel in that order, and extra arguments must be
// set before it. The last two tests use no client: they run the program through a shell pipe and
// check its output and exit status.
class QuarnSimFaultTest : public ::testing::Test {
 protected:
  void Open() {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    ASSERT_EQ(client_.Register(), CapiNoError);
    ASSERT_EQ(client_.Listen(0x400), 0);
    ASSERT_EQ(client_.OpenChannel(), 0);
  }
  testsupport::QuarnSim sim_;
  CapiTestClient client_;
};

TEST_F(QuarnSimFaultTest, EveryFrameFaultHasItsEffect) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // One request each; what arrives is counted (a corrupt frame fails its FCS
  // and is dropped by the decoder).
  struct Case {
    const char* fault;
    size_t answers;
    const char* counter;
  } cases[] = {{"drop", 0, "dropped"},
               {"corrupt", 0, "corrupted"},
               {"duplicate", 2, "duplicated"},
               {"delay", 1, "delayed"}};
  for (const Case& c : cases) {
    ASSERT_EQ(sim_.Control(std::string("fault ") + c.fault + " 100"), "OK");
    Bytes answer;
    // A single try, because a second send would add answers and spoil the count. The 1500 ms leave
    // room for the delayed answer.
    size_t count = client_.Transact(0x09, {}, 0x49, answer, 1, 1500) ? 1 : 0;
    sim::DeviceMessage extra;
    while (client_.TakeDeviceMessage(extra, 300)) ++count;
    // For "duplicate", Transact takes one answer and the loop finds the second: 1 + 1 = 2.
    EXPECT_EQ(count, c.answers) << c.fault;
    EXPECT_GT(sim_.Counter(c.counter), 0) << c.fault;
    // Back to 0, so that the next case sees its own fault alone.
    ASSERT_EQ(sim_.Control(std::string("fault ") + c.fault + " 0"), "OK");
  }
}

TEST_F(QuarnSimFaultTest, SilentDeviceAnswersNothingUntilItSpeaksAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(sim_.Control("fault silent on"), "OK");
  Bytes answer;
  EXPECT_FALSE(client_.Transact(0x09, {}, 0x49, answer, 2, 300));
  // Both sends reached the device although neither was answered.
  EXPECT_EQ(sim_.Counter("frames_in"), 2);
  ASSERT_EQ(sim_.Control("fault silent off"), "OK");
  EXPECT_TRUE(client_.Transact(0x09, {}, 0x49, answer, 1, 3000));
}

TEST_F(QuarnSimFaultTest, RestartOnCommandClosesTheChannelAndRefusesItForAWhile) {
  // Ten minutes, so the restart cannot end while the checks below run.
  sim_.args() = {"--restart-ms", "600000"};
  ASSERT_NO_FATAL_FAILURE(Open());
  Bytes answer;
  ASSERT_TRUE(client_.Transact(0x82, {1, 2, 3, 4}, 0xC2, answer));
  ASSERT_EQ(sim_.Control("restart"), "OK");
  EXPECT_EQ(sim_.Control("channel"), "OK restarting");
  EXPECT_NE(client_.OpenChannel(), 0);
  unsigned char profile[64] = {};
  ASSERT_EQ(capi20_get_profile(0, profile), CapiNoError);
  EXPECT_EQ(profile[0], 0);  // the controller is gone while the device restarts
  // A second restart with no waiting time replaces the long one, and the channel opens at once.
  ASSERT_EQ(sim_.Control("fault restart-ms 0"), "OK");
  ASSERT_EQ(sim_.Control("restart"), "OK");
  ASSERT_EQ(client_.OpenChannel(), 0);
  ASSERT_TRUE(client_.Transact(0x02, {}, 0x42, answer));
  EXPECT_EQ(answer, Bytes(5, 0));  // the uncommitted write is gone
}

TEST(QuarnSimProgramTest, HelpSaysHowToReachIt) {
  std::string cmd = testsupport::QuarnSim::BinaryPath().string() + " --help";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose returns the exit status of the command, so 0 means a normal end.
  EXPECT_EQ(pclose(p), 0);
  EXPECT_NE(out.find("REMOTE rcapi 127.0.0.1 <port>"), std::string::npos);
  EXPECT_NE(out.find("--state FILE"), std::string::npos);
  EXPECT_NE(out.find("--drop PCT"), std::string::npos);
  EXPECT_NE(out.find("charge PORT NUMBER"), std::string::npos);
}

TEST(QuarnSimProgramTest, ControlCommandsOnStandardInput) {
  // The doubled backslashes leave \n for the shell's printf, which turns it into line ends: five
  // commands, one per line.
  std::string cmd = "printf 'ping\\nfault drop 200\\nfault drop 5\\nget nothing\\nquit\\n' | " +
                    testsupport::QuarnSim::BinaryPath().string() + " --control-stdin";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  // One reply per command, in order. 200 is refused as a percentage, 5 is taken. The leading line
  // end requires some output before the first reply.
  EXPECT_NE(out.find("\nOK pong\nERR bad value\nOK\nERR no such key\nOK bye\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace simtest
