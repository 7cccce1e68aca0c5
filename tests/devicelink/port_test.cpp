/*
 * Runs byte ports over a pipe and over a pseudo-terminal and checks how their threads behave on
 * open, receive, write, failure and close. A recording subclass notes the bytes handed to it on
 * the reader thread and wakes the test thread, which then compares what arrived. A clock with
 * virtual time is installed around each test and signals the pause inside a close, so a test can
 * act while the close is under way. Hooks have to be in place before the port is opened, because
 * the reader thread calls them without a lock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/pipe_port.h"
#include "devicelink/serial_port.h"
#include "platform/clock.h"

namespace {

using std::chrono::milliseconds;

// A clock that runs virtual time and tells when someone sleeps (the close pause).
class SignallingClock final : public platform::Clock {
 public:
  TimePoint Now() const override { return inner_.Now(); }
  // Signals after the virtual sleep has returned, and only for exactly 1000 ms, so other sleeps
  // don't wake a test that waits for a close.
  void Sleep(Duration d) override {
    inner_.Sleep(d);
    if (d == milliseconds(1000)) slept_.Set();
  }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& done) override {
    return inner_.WaitUntil(lock, cv, deadline, done);
  }
  CWinEvent slept_{false, true};

 private:
  platform::VirtualClock inner_{milliseconds(10000)};
};

// Records bytes; the handler's result comes from `script` (default -1).
template <typename Base>
class RecordingPort : public Base {
 public:
  using Base::Base;
  // Closes here, while the members below still exist: the reader thread uses them through
  // OnRxByte. A broken port is closed too, since its ended threads still need joining. An
  // exception leaving a destructor would end the program, so it is swallowed.
  ~RecordingPort() override {
    try {
      if (this->IsOpen() || this->IsBroken()) this->Close();
    } catch (const CPortException&) {
    }
  }
  int OnRxByte(uint8_t byte, uint32_t& code, std::vector<uint8_t>& data) override {
    // Runs outside the lock, so a hook that blocks doesn't block Bytes(). If it throws, the byte
    // is not recorded and `seen` stays unset.
    if (on_byte) on_byte(byte);
    {
      std::lock_guard<std::mutex> lock(mutex);
      bytes.push_back(static_cast<char>(byte));
    }
    // Set after the byte is stored, so a woken test finds it in Bytes().
    seen.Set();
    // Only '0' counts as an answer: result 0, code 0x42 and the byte itself as data.
    if (byte == '0') {
      code = 0x42;
      data = {byte};
      return 0;
    }
    return -1;
  }
  std::string Bytes() {
    std::lock_guard<std::mutex> lock(mutex);
    return bytes;
  }
  std::function<void(uint8_t)> on_byte;
  CWinEvent seen{false, false};
  std::mutex mutex;
  std::string bytes;
};

using TestPipe = RecordingPort<CPipePort>;
using TestSerial = RecordingPort<CSerialPort>;

class PortThreadTest : public ::testing::Test {
 protected:
  SignallingClock clock_;
  // Declared after clock_, so it is destroyed first and the installed clock outlives its
  // installation.
  platform::ScopedClock scoped_{clock_};
};

TEST_F(PortThreadTest, PipeBytesReachTheHandlerAndAnswersTheEvent) {
  TestPipe port;
  ASSERT_EQ(port.Open(), 0);
  EXPECT_TRUE(port.IsOpen());
  const uint8_t a = 'a';
  ASSERT_TRUE(port.WriteBytes(&a, 1));
  ASSERT_TRUE(port.seen.Wait(10000));
  EXPECT_FALSE(port.ResponseEvent().IsSet());  // -1 delivers nothing
  const uint8_t zero = '0';
  ASSERT_TRUE(port.WriteBytes(&zero, 1));
  ASSERT_TRUE(port.WaitResponse(10000));
  // A value the handler doesn't return, so the check for 0 proves that TakeAnswer wrote it.
  int result = -9;
  uint32_t code = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(port.TakeAnswer(result, code, data));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(code, 0x42u);
  EXPECT_EQ(data, std::vector<uint8_t>{'0'});
  EXPECT_EQ(port.Bytes(), "a0");
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.WriteBytes(&a, 1));
}

TEST_F(PortThreadTest, SecondCloseRaises) {
  TestPipe never_opened;
  try {
    never_opened.Close();
    FAIL() << "no exception";
  } catch (const CPortException& e) {
    EXPECT_EQ(e.m_Code, 1u);
  }
  TestPipe port;
  ASSERT_EQ(port.Open(), 0);
  port.Close();  // nothing was received: the reader ends at once
  try {
    port.Close();
    FAIL() << "no exception";
  } catch (const CPortException& e) {
    EXPECT_EQ(e.m_Code, 1u);
  }
  // Reopening starts new threads.
  ASSERT_EQ(port.Open(), 0);
  const uint8_t b = 'b';
  ASSERT_TRUE(port.WriteBytes(&b, 1));
  ASSERT_TRUE(port.seen.Wait(10000));
  port.Close();
}

TEST_F(PortThreadTest, CloseWaitsForTheRunningHandler) {
  TestPipe port;
  CWinEvent entered(false, true), gate(false, true);
  std::atomic<bool> handler_done{false};
  port.on_byte = [&](uint8_t) {
    entered.Set();
    gate.Wait(kInfinite);
    handler_done.store(true);
  };
  ASSERT_EQ(port.Open(), 0);
  const uint8_t x = 'x';
  ASSERT_TRUE(port.WriteBytes(&x, 1));
  // Close must start while the handler is running; otherwise it could finish with nothing to wait
  // for.
  ASSERT_TRUE(entered.Wait(kInfinite));
  bool done_when_closed = false;
  // Close blocks until the handler returns, and this thread has to open the gate, so Close needs a
  // thread of its own. The plain bool is read only after the join.
  std::thread closer([&] {
    port.Close();
    done_when_closed = handler_done.load();
  });
  ASSERT_TRUE(clock_.slept_.Wait(kInfinite));  // Close has stopped the threads and is pausing
  gate.Set();
  closer.join();
  EXPECT_TRUE(done_when_closed);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(PortThreadTest, HandlerExceptionMarksThePortBroken) {
  TestPipe port;
  CWinEvent entered(false, true);
  port.on_byte = [&](uint8_t b) {
    entered.Set();
    if (b == '!') throw std::runtime_error("handler failed");
  };
  ASSERT_EQ(port.Open(), 0);
  const uint8_t bang = '!';
  ASSERT_TRUE(port.WriteBytes(&bang, 1));
  ASSERT_TRUE(entered.Wait(kInfinite));
  port.Close();  // joins the ended reader
  // The broken mark outlasts Close; the next Open clears it.
  EXPECT_TRUE(port.IsBroken());
  EXPECT_FALSE(port.IsOpen());
  ASSERT_EQ(port.Open(), 0);  // a new Open starts afresh
  EXPECT_FALSE(port.IsBroken());
}

TEST_F(PortThreadTest, ReceiveHistoryKeepsTheLatestBytes) {
  RecordingPort<CPipePort> port;
  port.m_HistorySize = 4;
  ASSERT_EQ(port.Open(), 0);
  const std::string text = "abcdef";
  // One signal may stand for several bytes, so the loop below checks the length again after each
  // wait.
  ASSERT_TRUE(port.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  while (port.Bytes().size() < text.size()) ASSERT_TRUE(port.seen.Wait(10000));
  // The history holds one byte fewer than m_HistorySize: with 4, the six bytes sent leave the last
  // three.
  EXPECT_EQ(port.GetHistory(), (std::vector<uint8_t>{'d', 'e', 'f'}));
  port.Close();
}

// Serial transport over a pseudo-terminal pair.
class SerialPortThreadTest : public PortThreadTest {
 protected:
  void SetUp() override {
    // The slave side can be opened only after grantpt and unlockpt. ptsname returns a static
    // buffer, hence the copy into a string.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
  }
  // Blocks until n bytes have come, or returns fewer on error or end. A read may deliver only
  // part: if 4 of 6 bytes arrive, the next read asks for 2 and so takes nothing beyond n.
  std::string ReadMaster(size_t n) {
    std::string got;
    while (got.size() < n) {
      char buf[64];
      const ssize_t r = read(master_, buf, std::min(sizeof buf, n - got.size()));
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }
  int master_ = -1;
  std::string slave_;
};

TEST_F(SerialPortThreadTest, BytesBothWays) {
  TestSerial port(1, 19200, CPortBase::kHandshakeNone, false, 0);
  port.SetDeviceName(slave_);
  ASSERT_EQ(port.Open(), 0);
  ASSERT_EQ(write(master_, "q0", 2), 2);
  // The answer comes from '0', the second byte, so 'q' is already recorded when this returns.
  ASSERT_TRUE(port.WaitResponse(10000));
  EXPECT_EQ(port.Bytes(), "q0");
  const uint8_t frame[] = {0x7E, 0xFF, 0x03, 0x32, 0xA4, 0x7E};
  auto message = port.QueueWrite(frame, sizeof frame);
  ASSERT_TRUE(message);
  EXPECT_EQ(ReadMaster(sizeof frame), std::string(reinterpret_cast<const char*>(frame), sizeof frame));
  EXPECT_TRUE(message->Wait(10000));
  port.Close();
  EXPECT_EQ(port.QueueWrite(frame, sizeof frame), nullptr);
}

TEST_F(SerialPortThreadTest, OpenFailures) {
  TestSerial bad_handshake(1, 19200, 3, false, 0);
  bad_handshake.SetDeviceName(slave_);
  EXPECT_EQ(bad_handshake.Open(), CSerialPort::kBadHandshake);
  TestSerial missing(1, 19200, 1, false, 0);
  missing.SetDeviceName("/nonexistent/tty");
  EXPECT_EQ(missing.Open(), CSerialPort::kDeviceFailed);
  // With both faults present the device error wins: the device is opened before the handshake is
  // checked.
  TestSerial missing_bad_handshake(1, 19200, 3, false, 0);
  missing_bad_handshake.SetDeviceName("/nonexistent/tty");
  EXPECT_EQ(missing_bad_handshake.Open(), CSerialPort::kDeviceFailed);
  TestSerial bad_baud(1, 12345, 0, false, 0);
  bad_baud.SetDeviceName(slave_);
  EXPECT_EQ(bad_baud.Open(), CSerialPort::kWriteConfigFailed);
  EXPECT_FALSE(bad_baud.IsOpen());
  // Without SetDeviceName the name comes from the port number, less one: port 1 gives ttyS0.
  EXPECT_EQ(TestSerial(1, 19200, 1, false, 0).DeviceName(), "/dev/ttyS0");
}

}  // namespace
