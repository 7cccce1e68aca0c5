// The device object writing into the real configuration document and charge
// table through their adapters, against quarn-sim: exchange forwardings reach
// the forwarding copy and the MSN list, a charge carries the port's outgoing
// MSN from the document.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "configdata/charge_list.h"
#include "configdata/device_document_adapter.h"
#include "devicelink/device_link.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "testsupport/quarn_sim_fixture.h"

namespace {

// Passes charges to the real table and tells the test when one arrived.
struct CountingCharges : devicelink::IChargeSink, devicelink::ICallerSink {
  explicit CountingCharges(CChargeList& list) : charges(list) {}
  void AppendRecord(const devicelink::ChargeEntry& e) override {
    charges.AppendRecord(e);
    std::lock_guard lock(mutex);
    ++added;
    cv.notify_all();
  }
  void AddRecord(const devicelink::CallerEntry&) override {}
  bool WaitFor(int n) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return added >= n; });
  }
  CChargeList& charges;
  std::mutex mutex;
  std::condition_variable cv;
  int added = 0;
};

class DeviceDocumentSimThreadTest : public ::testing::Test {
 protected:
  DeviceDocumentSimThreadTest() {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
  }
  ~DeviceDocumentSimThreadTest() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  CConfigSettings doc;
  CDeviceDocumentAdapter adapter{doc};
  CExternalDiversionCopy diversions;
  CDeviceLink link;
};

TEST_F(DeviceDocumentSimThreadTest, ForwardingsAndChargesReachTheDocumentAndTable) {
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  doc.Msn()->m_Table.SetMsn("4711", 0);
  doc.Msn()->m_Table.SetAssign(1, 0, static_cast<int8_t>(~0));  // port 1 dials out with MSN 0
  doc.SetModified(0);
  CChargeList charges;
  ASSERT_TRUE(charges.Open(std::string(getenv("HOME")) + "/Charges.dbf"));
  CountingCharges sink(charges);
  link.SetSinks(&adapter, &sink, &sink, &diversions);
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(link.Identify(nullptr, 0), 1);

  // The same MSN with an area code in front replaces its text; an unknown one
  // takes the first free entry from 1 on.
  ASSERT_EQ(sim.Control("extdiv 0 0304711 0179555"), "OK");
  ASSERT_EQ(sim.Control("extdiv 1 8888 0170111"), "OK");
  ASSERT_EQ(sim.Control("charge 1 0301234567 12 95 1"), "OK");
  ASSERT_TRUE(sink.WaitFor(1));
  link.Close();

  {
    auto msn = doc.Msn();
    EXPECT_EQ(msn->m_Table.GetMsn(0), "0304711");
    EXPECT_EQ(msn->m_Table.GetMsn(1), "8888");
  }
  EXPECT_TRUE(doc.IsModified());
  const CRufUmleitung current = diversions.Current();
  EXPECT_EQ(current.m_strExtServedNumber[0], "0304711");
  EXPECT_EQ(current.m_strExtDivertNumber[0], "0179555");
  EXPECT_EQ(current.m_strExtServedNumber[1], "8888");
  diversions.SaveCopy();
  EXPECT_EQ(diversions.Saved().m_strExtDivertNumber[1], "0170111");

  CChargeRecord record;
  ASSERT_EQ(charges.GetRecordCount(), 1);
  ASSERT_GT(charges.ReadFirst(record), 0);
  EXPECT_EQ(record.GetMsn(), "0304711");
}

}  // namespace
