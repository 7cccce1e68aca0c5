// The property sheet against quarn-sim: start-up, registration and the
// routing of the library's messages to the active page.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTabWidget>
#include <cstring>
#include <thread>

#include "btconfig/tray_notice.h"
#include "sheet_fixture.h"

namespace {

using r7test::PumpUntil;
using r7test::SheetTest;

TEST_F(SheetTest, StartsRegistersAndReadsTheDevice) {
  StartSim();
  StartSheet();
  EXPECT_EQ(sheet->windowTitle(), "Quarn R 7 Bluetooth-Konfiguration");
  ASSERT_EQ(sheet->Tabs()->count(), 4);
  const char* tabs[] = {"Access Point", "Einstellungen", "Verbindungen", "Info"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sheet->Tabs()->tabText(i), tabs[i]);
  // The library's own request and the sheet's: controller 1 answers twice.
  ASSERT_TRUE(PumpUntil([&] { return Received(0, r7::kUpdateSupplServices) == 2; }));
  EXPECT_EQ(Received(0, r7::kUpdateDeviceInfo), 1);
  EXPECT_EQ(sim.Counter("facilities"), 2);
  EXPECT_EQ(sheet->m_dwSupplServices, 0x1Fu);
  EXPECT_EQ(app.m_strCapiManufacturer, "Brint-GmbH");
  EXPECT_EQ(app.m_strCapiSerial, "0004711");
  EXPECT_FALSE(app.m_strCapiVersion.empty());
  EXPECT_EQ(sheet->m_ApData.m_strName, "Quarn R 7 AP");
  EXPECT_EQ(sheet->m_ApData.m_Address.Format(), "00:1B:0A:13:22:31");
  EXPECT_EQ(sheet->m_ApData.m_nFirmwareVersion, 0x1128u);
  EXPECT_EQ(sheet->m_ApData.m_nLmpSubversion, 0x0309u);
  // Pages that were never active received nothing.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Page(i)->ReceivedCodes().empty());
  StopSheet();
  // The simulator still answers after the sheet has gone, so closing did not take it down.
  EXPECT_EQ(sim.Control("ping"), "OK pong");
}

TEST_F(SheetTest, RegistrationFailureShowsTheLibraryTextAndCloses) {
  StartSim();  // gives libcapi20 its configuration; then nobody answers
  sim.Stop();
  ASSERT_TRUE(errText.Load("deu"));
  testing::internal::CaptureStderr();
  // StartSheet() is not used because it asserts that the sheet stays open. Stderr is captured
  // beforehand, as the error text is looked for there.
  sheet = std::make_unique<r7::CApWizard>(r7::IDS_SHEET_CAPTION, nullptr, 0, app, errText);
  sheet->show();
  EXPECT_TRUE(sheet->isVisible());  // shown before any CAPI call
  // Nothing has failed yet: registration runs once PumpUntil() handles events, after the sheet has
  // become visible.
  EXPECT_EQ(errText.ShowCount(), 0);
  ASSERT_TRUE(PumpUntil([&] { return sheet->Result() >= 0; }));
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sheet->Result(), r7::IDCANCEL);
  EXPECT_EQ(errText.ShowCount(), 1);
  EXPECT_NE(errText.LastShownCode() & 0xFFFF, 0);
  EXPECT_NE(shown.find("CAPI-Fehler"), std::string::npos) << shown;
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(sheet->m_pAccessPoint, nullptr);
}

TEST_F(SheetTest, LibraryMessagesReachTheActivePageOrABox) {
  StartSim();
  StartSheet();
  ASSERT_TRUE(PumpUntil([&] { return Received(0, r7::kUpdateSupplServices) == 2; }));
  r7::CApPage* info = Page(0);
  const std::size_t before = info->ReceivedCodes().size();

  // Password check and change go to the page with their Info.
  BtErrorRecord check{5, 0x0001, 5};
  // On the sheet's own thread SendMessage() returns after the message has been handled, so a
  // record on the stack is enough and the result can be checked at once.
  sheet->SendMessage(WM_BT_ERROR, 0, reinterpret_cast<LPARAM>(&check));
  BtErrorRecord set{6, 0x2007, 0};
  sheet->SendMessage(WM_BT_ERROR, 0, reinterpret_cast<LPARAM>(&set));
  sheet->SendMessage(WM_BT_ERROR, 0, 0);  // no record: ignored
  // Two codes for three messages: the null record added none. It is an ASSERT because the next
  // lines index from `before` on.
  ASSERT_EQ(info->ReceivedCodes().size(), before + 2);
  EXPECT_EQ(info->ReceivedCodes()[before], 5u);
  EXPECT_EQ(info->ReceivedCodes()[before + 1], 6u);

  // Other functions and unknown infos are shown, values in hexadecimal.
  struct Box {
    unsigned message;
    // Ignored for WM_BT_ERROR, which sends the address of `record`. Otherwise it holds two 16-bit
    // halves: 0x000B00FE is shown as B, FE, and for WM_ISDN_ERROR with a lower half of 4 the upper
    // half 1 gives the unknown class and 2 the unknown function.
    LPARAM lParam;
    BtErrorRecord record;
    unsigned id;
    const char* text;
  } cases[] = {
      {WM_BT_ERROR, 0, {3, 0x2007, 9}, r7::IDS_BT_CAPI_ERROR, "Bluetooth Capi Fehler: 3, 2007"},
      {WM_BT_ERROR, 0, {10, 0xABC, 0}, r7::IDS_BT_CAPI_ERROR, "Bluetooth Capi Fehler: A, ABC"},
      {WM_BT_INFO, 0x0000001F, {}, r7::IDS_BT_CAPI_INFO, "Bluetooth Capi Info: 0, 1F"},
      {WM_BT_INFO, 0x000B00FE, {}, r7::IDS_BT_CAPI_INFO, "Bluetooth Capi Info: B, FE"},
      {WM_ISDN_ERROR,
       (1 << 16) | 4,
       {},
       r7::IDS_CAPI_UNKNOWN_CLASS,
       "CAPI-Fehlermeldung:\nUnbekannte Klasse"},
      {WM_ISDN_ERROR,
       (2 << 16) | 4,
       {},
       r7::IDS_CAPI_UNKNOWN_FUNCTION,
       "CAPI-Fehlermeldung:\nUnbekannte Funktion"},
  };
  for (Box& c : cases) {
    boxes.Expect(c.id);
    LPARAM l = c.message == WM_BT_ERROR ? reinterpret_cast<LPARAM>(&c.record) : c.lParam;
    sheet->SendMessage(c.message, 0, l);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text.toStdString(), c.text);
  }
  // Other error kinds and infos pass silently.
  sheet->SendMessage(WM_ISDN_ERROR, 0, (1 << 16) | 1);
  sheet->SendMessage(WM_ISDN_ERROR, 0, (3 << 16) | 4);
  EXPECT_EQ(info->ReceivedCodes().size(), before + 2);

  // An answer for another controller changes nothing, and only the active
  // page hears the rest.
  sheet->SendMessage(r7::SupplServConfMessage(), 0,
                     reinterpret_cast<LPARAM>(new r7::SupplServRecord{2, 0, 1}));
  // The answer came from controller 2 with services 1; the value read from controller 1 stays.
  EXPECT_EQ(sheet->m_dwSupplServices, 0x1Fu);
  EXPECT_EQ(info->ReceivedCodes().size(), before + 2);
  ASSERT_TRUE(sheet->SetActivePage(3));
  sheet->SendMessage(r7::SupplServConfMessage(), 0,
                     reinterpret_cast<LPARAM>(new r7::SupplServRecord{1, 0x3001, 7}));
  // The answer carries services 7, but with 0x3001 in its second field instead of 0, and the
  // services end at 0. The page that is now active is still told.
  EXPECT_EQ(sheet->m_dwSupplServices, 0u);
  EXPECT_EQ(Received(3, r7::kUpdateSupplServices), 1);
  EXPECT_EQ(info->ReceivedCodes().size(), before + 2);
  StopSheet();
}

TEST_F(SheetTest, SendsFromAnotherThreadAreHandledOrReleasedAtClose) {
  StartSim();
  StartSheet();
  boxes.Expect(r7::IDS_BT_CAPI_INFO);
  LRESULT handled = -1;
  // SendMessage() from another thread waits until the sheet's thread has handled the message.
  // Events must therefore be pumped before join(), or the two would wait for each other. `handled`
  // is read after join(), and -1 would show that no result was stored.
  std::thread sender([&] { handled = sheet->SendMessage(WM_BT_INFO, 0, 1); });
  ASSERT_TRUE(PumpUntil([&] { return !boxes.shown.empty(); }));
  sender.join();
  EXPECT_EQ(handled, 0);

  // A send that the closing sheet never handles returns instead of waiting.
  std::thread late([&] { sheet->SendMessage(WM_BT_INFO, 0, 1); });
  // No events are pumped between the start of the thread and done(), and no box is scripted, so
  // the message has to be dropped. join() comes before reset() because the thread still uses the
  // sheet.
  sheet->done(0);
  late.join();
  sheet.reset();
  r7test::PumpPending();
}

TEST(TrayNoticeTest, OnlyAPeerOfThisUserGetsTheNotice) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("r7-tray-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_FALSE(r7::SendTrayNotice(r7::kTrayNoticeDeviceName, "Hof"));  // nobody listens
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, r7::TraySocketPath().c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(listener, 2), 0);
  // One thread can play both ends: the connection and its 15 bytes wait in the socket's queue
  // until accept() and recv() fetch them.
  ASSERT_TRUE(r7::SendTrayNotice(r7::kTrayNoticeDeviceName, "Hof"));
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  unsigned char buffer[64];
  ssize_t n = recv(peer, buffer, sizeof(buffer), 0);
  // Little-endian words 0x1267, 0x12D688 and the length 3, then the text without a NUL.
  const unsigned char want[] = {0x67, 0x12, 0, 0, 0x88, 0xD6, 0x12, 0, 3, 0, 0, 0, 'H', 'o', 'f'};
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof(want)));
  EXPECT_EQ(std::memcmp(buffer, want, sizeof(want)), 0);
  close(peer);
  close(listener);
  std::filesystem::remove_all(dir);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
