// The pages and dialogs against quarn-sim: what the user changes reaches the
// access point's stored state, and what it reports reaches the screens.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "btconfig/dlg_clients.h"
#include "btconfig/dlg_info.h"
#include "btconfig/dlg_kennwort.h"
#include "btconfig/dlg_verbindungen.h"
#include "btconfig/list_ctrls.h"
#include "btconfig/tour.h"
#include "btconfig/tray_notice.h"
#include "sheet_fixture.h"

namespace {

using r7test::PumpUntil;
using r7test::SheetTest;

// Null comes back when no descendant has both this object name and the type T, so a renamed widget
// and a changed class fail alike. The failure is recorded without ending the test.
template <class T>
T* Find(QWidget* parent, const char* name) {
  T* w = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof(b), "%02X", c);
    out += b;
  }
  return out;
}

// Writes the low n bytes of v, lowest first: Le(12000, 4) is 0x2EE0 and gives E0 2E 00 00.
std::string Le(unsigned long v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// One accepted client as the access point stores it: a struct holding the
// six address bytes (first byte first) and a struct with the name and a NUL.
std::string Client(const std::string& address, const std::string& name) {
  // With the name PDA the content is 6 address bytes, the length 4, P D A and the NUL, 11 bytes,
  // so the result starts with 0B. Both lengths are single bytes, which limits this helper to short
  // names.
  std::string content = address;
  content += static_cast<char>(name.size() + 1);
  content += name;
  content += '\0';
  return static_cast<char>(content.size()) + content;
}

// One connection's record of 42 bytes: the address, four 2-byte values and seven 4-byte values.
// The fields without a parameter are constants that the statistics test finds again as 30 dB, 3 /
// 1 and 12.000 / 11.800.
std::string Stats(const std::string& address, int tx, int field, unsigned quality, unsigned long bytesRx,
                  unsigned long duration) {
  // Negative levels are cut to 16 bits of two's complement: -52 becomes 0xFFCC and is stored as CC
  // FF.
  return address + Le(static_cast<unsigned>(tx) & 0xFFFF, 2) + Le(static_cast<unsigned>(field) & 0xFFFF, 2) +
         Le(30, 2) + Le(quality, 2) + Le(3, 4) + Le(1, 4) + Le(12000, 4) + Le(11800, 4) + Le(bytesRx, 4) +
         Le(0, 4) + Le(duration, 4);
}

// The tray program's end of the notice socket, in the test's HOME.
class TrayListener {
 public:
  // XDG_RUNTIME_DIR is set before TraySocketPath() is asked, so that listener and sender go by the
  // same folder. A test makes its listener before the change that sends the notice; the connection
  // then waits in the backlog until Take() fetches it.
  TrayListener() {
    const auto dir = std::filesystem::path(std::getenv("HOME")) / "run";
    std::filesystem::create_directories(dir);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, r7::TraySocketPath().c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(listen(fd_, 4), 0);
  }
  ~TrayListener() {
    close(fd_);
    unsetenv("XDG_RUNTIME_DIR");
  }
  // The next notice's bytes, empty while none has come.
  std::string Take() {
    // The listening socket is nonblocking, so accept4() returns -1 at once when nobody has
    // connected. The accepted socket does block, so recv() waits for the bytes of a sender that
    // has connected but not yet written.
    int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return {};
    char buffer[512];
    ssize_t n = recv(peer, buffer, sizeof(buffer), 0);
    close(peer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  int fd_ = -1;
};

class PagesTest : public SheetTest {
 protected:
  // Activates the settings page and waits for the global settings.
  void ShowSettings() {
    ASSERT_TRUE(sheet->SetActivePage(1));
    ASSERT_TRUE(PumpUntil([&] { return Received(1, r7::kUpdateGlobalSettings) > 0; }));
  }
  std::string Get(const std::string& key) { return sim.Control("get " + key); }
  // Changes reach the simulator while events are handled, so its state is polled rather than read
  // once. An empty value compares as "OK " with the trailing blank.
  bool WaitForState(const std::string& key, const std::string& hex) {
    return PumpUntil([&] { return Get(key) == "OK " + hex; });
  }
  QPushButton* Button(QWidget* w, const char* id) { return Find<QPushButton>(w, id); }
};

TEST_F(PagesTest, NameVisibilityAndIsdnUseReachTheDeviceAndComeBack) {
  StartSim();
  StartSheet();
  auto* name = Find<QLineEdit>(sheet.get(), "1005");
  EXPECT_EQ(name->text(), "Quarn R 7 AP");
  EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1003")->text(), "00:1B:0A:13:22:31");
  EXPECT_EQ(name->maxLength(), 40);
  name->clear();
  QTest::keyClicks(name, "Hof-S");
  QTest::sendKeyEvent(QTest::Click, name, Qt::Key_Udiaeresis, QStringLiteral("ü"), Qt::NoModifier);
  QTest::keyClicks(name, "d");
  EXPECT_TRUE(Button(sheet.get(), "12321")->isEnabled());
  Button(sheet.get(), "12321")->click();
  // The device holds ü as the single byte FC. The literal is split because \xFCd would be read as
  // one longer hex escape.
  ASSERT_TRUE(WaitForState("ap.name", Hex("Hof-S\xFC"
                                          "d")));
  EXPECT_FALSE(Button(sheet.get(), "12321")->isEnabled());

  ShowSettings();
  EXPECT_TRUE(Find<QRadioButton>(sheet.get(), "1014")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(sheet.get(), "1016")->isChecked());
  Find<QRadioButton>(sheet.get(), "1015")->click();
  Find<QCheckBox>(sheet.get(), "1016")->click();
  Button(sheet.get(), "1")->click();  // OK applies and closes
  EXPECT_EQ(sheet->Result(), r7::IDOK);
  // Three 16-bit words, low byte first. 84 03 is 0x0384, the 900 seconds stored for button 1015;
  // the middle word stays 1; the last goes from 1 to 0 with check box 1016.
  ASSERT_TRUE(WaitForState("ap.settings", "840301000000"));
  // The old sheet is destroyed before StartSheet() builds the next one; assigning over it would
  // have both alive for a while. What the new sheet shows must then come from the device.
  sheet.reset();

  // R7 started again shows what the device now holds.
  StartSheet();
  EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1005")->text(), "Hof-Süd");
  ShowSettings();
  EXPECT_TRUE(Find<QRadioButton>(sheet.get(), "1015")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(sheet.get(), "1016")->isChecked());
  StopSheet();
}

TEST_F(PagesTest, VisibilityFromTheDeviceIsAppliedAsOneOfThree) {
  StartSim();
  ASSERT_EQ(sim.Control("set ap.settings 580201000100"), "OK");  // 600 seconds
  StartSheet();
  ShowSettings();
  // The 600 seconds check the same button that stores 900 in the test above. Button 1022 then
  // stores 0 and leaves the other two words as they were.
  EXPECT_TRUE(Find<QRadioButton>(sheet.get(), "1015")->isChecked());
  Find<QRadioButton>(sheet.get(), "1022")->click();
  Button(sheet.get(), "12321")->click();
  ASSERT_TRUE(WaitForState("ap.settings", "000001000100"));
  StopSheet();
}

TEST_F(PagesTest, PasswordChange) {
  StartSim();
  ASSERT_EQ(sim.Control("set ap.clients " + Hex(Client("\x01\x02\x03\x04\x05\x06", "PDA"))), "OK");
  StartSheet();
  ShowSettings();
  // The steps run in this order in one open dialog. The first three must leave the password at
  // 0000, or the fourth would fail on its old password. A null fault sends no command to the
  // simulator.
  struct Step {
    const char* old;
    const char* fresh;
    const char* repeat;
    const char* fault;
    unsigned box;
  } steps[] = {
      {"1111", "abcd", "abcd", nullptr, r7::IDS_OLD_PASSWORD_WRONG},
      {"0000", "abcd", "abcD", nullptr, r7::IDS_CONFIRM_MISMATCH},  // case counts
      {"0000", "abcd", "abcd", "fault bt 6 2007", r7::IDS_NEW_PASSWORD_INVALID},
      {"0000", "Neu42", "Neu42", "fault bt 6 0000", r7::IDS_PASSWORD_CHANGED},
  };
  int runs = 0;
  // Stands in for the dialog's modal loop and plays the user. It returns a value, so the checks
  // inside are EXPECT: a failing ASSERT returns nothing and would not compile here. Its captures
  // live in this test body; ~SheetTest() takes the runner out again.
  r7::SetModalRunner([&](QDialog& dialog) {
    ++runs;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Kennwort eingeben");
    auto* old = Find<r7::CAlnumEdit>(&dialog, "1026");
    auto* fresh = Find<r7::CAlnumEdit>(&dialog, "1024");
    auto* repeat = Find<r7::CAlnumEdit>(&dialog, "1025");
    EXPECT_EQ(old->echoMode(), QLineEdit::Password);
    // Only letters and digits are typed, at most 16.
    QTest::keyClicks(old, "a-b c!d");
    EXPECT_EQ(old->text(), "abcd");
    QTest::keyClicks(old, "0123456789abcdefgh");
    EXPECT_EQ(old->text().size(), 16);
    for (const Step& s : steps) {
      if (s.fault) {
        EXPECT_EQ(sim.Control(s.fault), "OK");
      }
      for (auto [edit, text] : {std::pair{old, s.old}, {fresh, s.fresh}, {repeat, s.repeat}}) {
        edit->clear();
        QTest::keyClicks(edit, text);
      }
      // Counted before the click, because a box may appear during the click itself. One box is
      // scripted per step, so a second one from the double press would be reported as unexpected.
      const std::size_t before = boxes.shown.size();
      boxes.Expect(s.box);
      Button(&dialog, "1")->click();
      Button(&dialog, "1")->click();  // a second press while waiting does nothing
      EXPECT_TRUE(PumpUntil([&] { return boxes.shown.size() > before; })) << s.box;
    }
    EXPECT_FALSE(dialog.isVisible());
    return dialog.result() == QDialog::Accepted ? r7::IDOK : r7::IDCANCEL;
  });
  Button(sheet.get(), "1029")->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Get("ap.password"), "OK " + Hex("Neu42"));
  // Every client was accepted: the list is emptied as the change asks.
  ASSERT_TRUE(WaitForState("ap.clients", ""));
  StopSheet();
}

TEST_F(PagesTest, PasswordChangeKeepsTheOnlyListedClients) {
  StartSim();
  const std::string pda = Client("\x01\x02\x03\x04\x05\x06", "PDA");
  ASSERT_EQ(sim.Control("set ap.clients " + Hex(pda)), "OK");
  // The middle word is 0 here, the value that button 1046 of the clients dialog stores; with the
  // default 1 the password change empties the list.
  ASSERT_EQ(sim.Control("set ap.settings FFFF00000100"), "OK");
  TrayListener tray;
  StartSheet();
  ShowSettings();
  r7::SetModalRunner([&](QDialog& dialog) {
    dialog.show();
    QTest::keyClicks(Find<QLineEdit>(&dialog, "1026"), "0000");
    QTest::keyClicks(Find<QLineEdit>(&dialog, "1024"), "x9");
    QTest::keyClicks(Find<QLineEdit>(&dialog, "1025"), "x9");
    boxes.Expect(r7::IDS_PASSWORD_CHANGED);
    Button(&dialog, "1")->click();
    EXPECT_TRUE(PumpUntil([&] { return !boxes.shown.empty(); }));
    return r7::IDOK;
  });
  Button(sheet.get(), "1029")->click();
  EXPECT_EQ(Get("ap.password"), "OK " + Hex("x9"));
  EXPECT_EQ(Get("ap.clients"), "OK " + Hex(pda));
  // The tray program hears of the change, but not the password.
  EXPECT_EQ(Hex(tray.Take()), Hex(std::string("\x67\x12\0\0\x87\xD6\x12\0\0\0\0\0", 12)));
  StopSheet();
}

TEST_F(PagesTest, ClientsAreDeletedOnlyWhenMarkedAndConfirmed) {
  StartSim();
  const std::string a = Client("\x01\x01\x01\x01\x01\x01", "Zaun"),
                    b = Client("\x02\x02\x02\x02\x02\x02", "Handy"),
                    c = Client("\x03\x03\x03\x03\x03\x03", "Laptop");
  ASSERT_EQ(sim.Control("set ap.clients " + Hex(a + b + c)), "OK");
  StartSheet();
  ShowSettings();
  int runs = 0;
  r7::SetModalRunner([&](QDialog& dialog) {
    ++runs;
    dialog.show();
    auto* list = Find<QTreeWidget>(&dialog, "1006");
    // Sorted by name, each address once although the button was pressed twice.
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Handy");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Laptop");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "01:01:01:01:01:01");
    EXPECT_TRUE(Find<QRadioButton>(&dialog, "1045")->isChecked());
    boxes.Expect(r7::IDS_NO_CLIENT_MARKED);
    Button(&dialog, "1007")->click();
    list->topLevelItem(0)->setSelected(true);
    boxes.Expect(r7::IDS_ASK_DELETE_CLIENTS, r7::IDNO);
    Button(&dialog, "1007")->click();
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // Handy is still selected from the refused attempt. With Zaun added, two of the three rows go,
    // and Laptop moves up to row 0.
    list->topLevelItem(2)->setSelected(true);
    boxes.Expect(r7::IDS_ASK_DELETE_CLIENTS, r7::IDYES);
    Button(&dialog, "1007")->click();
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Laptop");
    Button(&dialog, "1")->click();
    EXPECT_FALSE(dialog.isVisible());
    return r7::IDOK;
  });
  // The click asks the device for its client table, and the dialog opens when the table arrives;
  // hence the wait for `runs`. Both clicks happen before events are handled, and PumpPending()
  // gives a second dialog the chance to show itself before the count.
  Button(sheet.get(), "1006")->click();
  Button(sheet.get(), "1006")->click();
  ASSERT_TRUE(PumpUntil([&] { return runs > 0; }));
  r7test::PumpPending();
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(WaitForState("ap.clients", Hex(c)));
  EXPECT_EQ(Get("ap.settings"), "OK FFFF01000100");
  StopSheet();
}

TEST_F(PagesTest, OnlyListedClientsNeedAClient) {
  StartSim();
  ASSERT_EQ(sim.Control("set ap.clients " + Hex(Client("\x01\x01\x01\x01\x01\x01", "Zaun"))), "OK");
  StartSheet();
  ShowSettings();
  r7::SetModalRunner([&](QDialog& dialog) {
    dialog.show();
    auto* list = Find<QTreeWidget>(&dialog, "1006");
    Find<QRadioButton>(&dialog, "1046")->click();
    list->topLevelItem(0)->setSelected(true);
    boxes.Expect(r7::IDS_ASK_DELETE_CLIENTS, r7::IDYES);
    r7::PostCommand(&dialog, r7::ID_CLIENT_DELETE);  // the list's context menu
    EXPECT_TRUE(PumpUntil([&] { return list->topLevelItemCount() == 0; }));
    // With button 1046 still chosen, the empty list is refused and the dialog stays open. Going
    // back to 1045 lets the same empty list through, and the stored settings end as they began.
    boxes.Expect(r7::IDS_CLIENT_LIST_EMPTY);
    Button(&dialog, "1")->click();
    EXPECT_TRUE(dialog.isVisible());
    Find<QRadioButton>(&dialog, "1045")->click();
    Button(&dialog, "1")->click();
    EXPECT_FALSE(dialog.isVisible());
    return r7::IDOK;
  });
  Button(sheet.get(), "1006")->click();
  ASSERT_TRUE(WaitForState("ap.clients", ""));
  EXPECT_EQ(Get("ap.settings"), "OK FFFF01000100");
  StopSheet();
}

TEST_F(PagesTest, StatisticsAreMergedIntoTheList) {
  StartSim();
  const std::string a = "\x01\x01\x01\x01\x01\x01", b = "\x02\x02\x02\x02\x02\x02",
                    c = "\x03\x03\x03\x03\x03\x03", d = "\x04\x04\x04\x04\x04\x04";
  ASSERT_EQ(sim.Control("set ap.stats " + Hex(Stats(a, 4, -52, 87, 1450000, 754) +
                                              Stats(b, 0, -60, 50, 999, 59) + Stats(c, 1, -70, 20, 0, 3600))),
            "OK");
  StartSheet();
  ASSERT_TRUE(sheet->SetActivePage(2));
  auto* list = Find<r7::CStatListCtrl>(sheet.get(), "1035");
  ASSERT_TRUE(PumpUntil([&] { return list->topLevelItemCount() == 3; }));
  // 754 seconds are 12 * 60 + 34, shown as 0:12:34. Large counts are grouped with points: 1450000
  // reads 1.450.000.
  const char* first[] = {"01:01:01:01:01:01", "0:12:34",      "4 dB", "-52 dB", "30 dB", "87 %", "3 / 1",
                         "12.000 / 11.800",   "1.450.000 / 0"};
  for (int col = 0; col < 9; ++col) EXPECT_EQ(list->topLevelItem(0)->text(col), first[col]) << col;
  EXPECT_EQ(list->headerItem()->text(8), "Bytes (Rx/Tx)");

  // a vanished, c changed, d is new.
  ASSERT_EQ(sim.Control("set ap.stats " + Hex(Stats(c, 9, -40, 99, 5, 3601) + Stats(b, 0, -60, 50, 999, 60) +
                                              Stats(d, 2, -55, 70, 1000, 1))),
            "OK");
  Button(sheet.get(), "1030")->click();
  // The first update came when the page was opened and the second from the button. The row count
  // could not show this, as it is 3 before and after.
  ASSERT_TRUE(PumpUntil([&] { return Received(2, r7::kUpdateStatistics) == 2; }));
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "02:02:02:02:02:02");
  EXPECT_EQ(list->topLevelItem(0)->text(1), "0:01:00");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "03:03:03:03:03:03");
  EXPECT_EQ(list->topLevelItem(1)->text(5), "99 %");
  EXPECT_EQ(list->topLevelItem(2)->text(0), "04:04:04:04:04:04");
  EXPECT_EQ(list->topLevelItem(2)->text(8), "1.000 / 0");

  // Statistics arriving while the page is hidden leave its list alone.
  ASSERT_EQ(sim.Control("set ap.stats " + Hex(Stats(a, 4, -52, 87, 1, 1))), "OK");
  // The request leaves while page 2 is active, and the page changes before events are handled, so
  // the answer finds page 3 active. Merged into the hidden list, it would have cut the 3 rows to
  // 1.
  sheet->m_pAccessPoint->BtRequestStatistics();
  ASSERT_TRUE(sheet->SetActivePage(3));
  ASSERT_TRUE(PumpUntil([&] { return Received(3, r7::kUpdateStatistics) == 1; }));
  EXPECT_EQ(list->topLevelItemCount(), 3);
  StopSheet();
}

TEST_F(PagesTest, FeatureTreeFollowsTheFirmware) {
  StartSim();
  StartSheet();
  ASSERT_TRUE(PumpUntil([&] { return Received(0, r7::kUpdateSupplServices) == 2; }));
  auto* info = dynamic_cast<r7::CDlgInfo*>(Page(0));
  auto* tree = Find<QTreeWidget>(sheet.get(), "1013");
  auto texts = [&] {
    QStringList all;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) all << (*it)->text(0);
    return all;
  };
  EXPECT_TRUE(texts().contains("Hersteller: Brint-GmbH"));
  EXPECT_TRUE(texts().contains("Seriennummer: 0004711"));
  EXPECT_TRUE(texts().contains("Host Controller Interface Revision: 03.17.40"));
  struct Case {
    DWORD firmware;
    DWORD hci;
    int profiles;
    bool hciLine;
  } cases[] = {{0, 0, 0, false},
               {0x102D, 0, 2, true},
               {0x102E, 1, 4, true},
               {0x111B, 2, 5, false},
               {0x1128, 0, 6, true}};
  for (const Case& c : cases) {
    // The versions are written straight into the sheet's data and the tree is filled again without
    // asking the device. Firmware 0 must give no Bluetooth branch; the exact counts also show that
    // nothing of the previous case is left.
    sheet->m_ApData.m_nFirmwareVersion = c.firmware;
    sheet->m_ApData.m_nHciVersion = c.hci;
    info->FillFeatureTree();
    const QStringList all = texts();
    EXPECT_EQ(all.contains("Bluetooth"), c.firmware != 0);
    int profiles = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      // An iterator started at an item runs on to the end of the tree, so a node can be met again
      // from a later start. The count is therefore assigned and not added up.
      for (QTreeWidgetItemIterator it(tree->topLevelItem(i)); *it; ++it) {
        if ((*it)->text(0) == "unterstützte Profile") profiles = (*it)->childCount();
      }
    }
    EXPECT_EQ(profiles, c.profiles) << std::hex << c.firmware;
    EXPECT_EQ(all.filter("Host Controller Interface Version").size(), c.hciLine ? 1 : 0) << c.firmware;
  }
  StopSheet();
}

TEST_F(PagesTest, DeviceNameGoesToTheTrayAndTheDeviceOverwritesATypedOne) {
  StartSim();
  TrayListener tray;
  StartSheet();
  auto* name = Find<QLineEdit>(sheet.get(), "1005");
  name->clear();
  QTest::keyClicks(name, "Hof");
  Button(sheet.get(), "12321")->click();
  std::string notice;
  ASSERT_TRUE(PumpUntil([&] { return !(notice = tray.Take()).empty(); }));
  // Three little-endian words and the text: 0x1267, 0x12D688 and the text length 3, then Hof, 15
  // bytes. The size is passed because the literal contains NULs, where the string would otherwise
  // end.
  EXPECT_EQ(Hex(notice), Hex(std::string("\x67\x12\0\0\x88\xD6\x12\0\x03\0\0\0Hof", 15)));
  // Typed, not applied, and then the device information arrives again.
  QTest::keyClicks(name, "XYZ");
  ASSERT_EQ(sheet->m_pAccessPoint->BtRequestConnectionSettings(), 0);
  ASSERT_TRUE(PumpUntil([&] { return Received(0, r7::kUpdateDeviceInfo) == 2; }));
  EXPECT_EQ(name->text(), "Hof");
  StopSheet();
}

TEST_F(PagesTest, ClientsDialogSendsOnlyWhatChanged) {
  StartSim();
  const std::string a = Client("\x01\x01\x01\x01\x01\x01", "Zaun");
  ASSERT_EQ(sim.Control("set ap.clients " + Hex(a)), "OK");
  StartSheet();
  ShowSettings();
  // The requests the access point saw, counted after a probe that answers.
  auto requestsAfterProbe = [&] {
    const int seen = Received(1, r7::kUpdateGlobalSettings);
    sheet->m_pAccessPoint->BtRequestGlobalSettings();
    EXPECT_TRUE(PumpUntil([&] { return Received(1, r7::kUpdateGlobalSettings) > seen; }));
    return sim.Counter("bt");
  };
  int choice = 0;  // 0: change nothing, 1: only listed clients
  int runs = 0;
  r7::SetModalRunner([&](QDialog& dialog) {
    ++runs;
    dialog.show();
    if (choice == 1) Find<QRadioButton>(&dialog, "1046")->click();
    Button(&dialog, "1")->click();
    return r7::IDOK;
  });
  // This figure already includes its own probe, so a later reading is one higher for its probe
  // alone. Anything beyond that was sent by the dialog or the page.
  const long before = requestsAfterProbe();
  Button(sheet.get(), "1006")->click();
  ASSERT_TRUE(PumpUntil([&] { return runs == 1; }));
  EXPECT_EQ(requestsAfterProbe(), before + 2);  // the table request and the probe

  choice = 1;
  Button(sheet.get(), "1006")->click();
  ASSERT_TRUE(PumpUntil([&] { return runs == 2; }));
  ASSERT_TRUE(WaitForState("ap.settings", "FFFF00000100"));
  EXPECT_EQ(Get("ap.clients"), "OK " + Hex(a));
  EXPECT_EQ(requestsAfterProbe(), before + 2 + 4);  // table, settings, table, probe

  // A table that arrives after the page was left opens nothing, then or later.
  Button(sheet.get(), "1006")->click();
  // Leaving the page before events are handled makes page 0 receive the table that page 1 asked
  // for.
  ASSERT_TRUE(sheet->SetActivePage(0));
  ASSERT_TRUE(PumpUntil([&] { return Received(0, r7::kUpdateAddressTable) == 1; }));
  ASSERT_TRUE(sheet->SetActivePage(1));
  r7test::PumpPending();
  EXPECT_EQ(runs, 2);
  StopSheet();
}

TEST_F(PagesTest, TourShowsEveryScreenWithItsControls) {
  StartSim();
  StartSheet();
  const std::string folder = (std::filesystem::path(std::getenv("HOME")) / "tour").string();
  std::vector<r7::TourScreen> screens = r7::RunTour(*sheet, folder);
  ASSERT_EQ(screens.size(), 6u);
  for (const r7::TourScreen& s : screens) {
    EXPECT_TRUE(s.ok) << s.file << " misses " << s.missing;
    // file_size() throws when the file is missing, so that fails the test too; the limit catches a
    // file with next to no content.
    EXPECT_GT(std::filesystem::file_size(folder + "/" + s.file), 1000u) << s.file;
  }
  EXPECT_TRUE(std::filesystem::exists(folder + "/index.txt"));
  StopSheet();
}

TEST(ListCtrlTest, CellIdsAddressesAndCutTexts) {
  for (auto [row, col] : {std::pair{0, 0}, {5, 8}, {100000, 1023}}) {
    const std::int32_t id = r7::CellToolId(row, col);
    EXPECT_LT(id, 0);
    // A row of 21 bits survives this unchanged: (5 + 0x200000) & 0x1FFFFF is 5. Together with 10
    // bits for columns up to 1023 and the sign that makes the id negative, that is 32 bits.
    EXPECT_EQ(r7::ToolIdRow(id), (row + 0x200000) & 0x1FFFFF);
    EXPECT_EQ(r7::ToolIdColumn(id), col);
  }
  EXPECT_EQ(r7::ParseBtAddress("00:1B:0A:13:22:31")->Format(), "00:1B:0A:13:22:31");
  // Bytes() runs opposite to the text, so element 0 is the last pair, 31. Lower-case digits are
  // accepted.
  EXPECT_EQ(r7::ParseBtAddress("00:1b:0a:13:22:31")->Bytes()[0], 0x31);
  for (const char* bad :
       {"", "00:1B:0A:13:22", "00:1B:0A:13:22:3G", "00-1B-0A-13-22-31", "00:1B:0A:13:22:31:"})
    EXPECT_FALSE(r7::ParseBtAddress(bad).has_value()) << bad;

  r7::CStatListCtrl list;
  list.InitColumns();
  auto* item = new QTreeWidgetItem(&list);
  item->setText(0, "00:1B:0A:13:22:31");
  // A cell needs the text width plus 12: that fits, and 11 is cut. After SetHasImageList(true) the
  // same 12 no longer suffice.
  list.setColumnWidth(0, list.fontMetrics().horizontalAdvance(item->text(0)) + 12);
  EXPECT_FALSE(list.IsTextCut(0, 0));
  list.setColumnWidth(0, list.fontMetrics().horizontalAdvance(item->text(0)) + 11);
  EXPECT_TRUE(list.IsTextCut(0, 0));
  list.SetHasImageList(true);
  list.setColumnWidth(0, list.fontMetrics().horizontalAdvance(item->text(0)) + 12);
  EXPECT_TRUE(list.IsTextCut(0, 0));
}

}  // namespace
