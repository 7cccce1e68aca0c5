// The main dialog online against quarn-sim, driven the way a user does it:
// pages by the menu's messages, sub-dialogs by their links, the save and load
// page's radios and "OK", the commands the pages ask for run as the timer
// fires. Besides: quarn-sim's blocks as they stand, for comparisons.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "configdata/device_document_adapter.h"
#include "exchange_test_support.h"
#include "main_dialog_fixture.h"
#include "pages/anschluss_sub.h"
#include "pages/barring_list_dialog.h"
#include "pages/dlg_anschluss.h"
#include "pages/dlg_externe_sperrungen.h"
#include "pages/dlg_externe_sperrungen_detail.h"
#include "pages/dlg_kurzwahlen.h"
#include "pages/dlg_speichern_laden.h"
#include "pages/dlg_weitere.h"
#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_list_edit.h"

namespace pages::testing {

struct SpeedDial {
  int index;
  const char* vanity;
  const char* name;
  const char* number;
};

class DeviceFlowFixture : public MainDialogFixture {
 protected:
  static constexpr int kWaitMs = 120000;

  DeviceFlowFixture() { platform::Clock::SetDefault(&settling_); }
  // The fixture's own clock again for the program's end.
  ~DeviceFlowFixture() override { platform::Clock::SetDefault(&clock_); }

  // The next read of the exchange's forwardings waits for a record of
  // `served` forwarded to `target`.
  void ExpectForwarding(const std::string& served, const std::string& target) {
    CExternalDiversionCopy* copy = app_.GetDiversionCopy();
    settling_.HoldNextRead([copy, served, target] {
      const CRufUmleitung r = copy->Current();
      for (int i = 0; i < CRufUmleitung::kExtSlots; ++i)
        if (r.m_strExtServedNumber[i] == served && r.m_strExtDivertNumber[i] == target) return true;
      return false;
    });
  }

  // Runs the UI thread, firing the command timer whenever a page armed it,
  // until `done`; false after the time-out.
  bool Until(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
    return QTest::qWaitFor(
        [&] {
          if (dlg_->IsCommandArmed()) RunArmedCommand();
          return done();
        },
        timeout_ms);
  }
  bool Settled(int slot) {
    return Until([&] { return Idle() && Current() == slot; });
  }
  bool MeldungShown(int type) {
    shell::DlgMeldung* m = dlg_->GetEingabe().GetMeldung();
    return Idle() && Current() == shell::Eingabe::kSlotMeldung && m != nullptr && m->GetType() == type;
  }

  // A page by the menu's way, once the commands its showing asks for (reads
  // from the device) have ended on it; asked for again when a page that an
  // ending command requested came after it.
  CPage* ShowPage(unsigned page_id) {
    for (int i = 0; i < 3; ++i) {
      Post(page_id, 1, 0);
      if (!Until([&] { return Current() == SlotOf(page_id); }, 5000)) continue;
      Until([&] { return Idle() && Current() != shell::Eingabe::kSlotProgress; });
      if (Current() == SlotOf(page_id)) return dynamic_cast<CPage*>(Page(SlotOf(page_id)));
    }
    return nullptr;
  }
  // A sub-dialog of a page, opened by one of its links.
  QWidget* OpenSub(unsigned page_id, unsigned link) {
    CPage* page = ShowPage(page_id);
    if (page == nullptr) return nullptr;
    page->PostMessage(link, 1, 0);
    Until([&] { return Idle() && page->SubDialog() != nullptr && page->SubDialog()->isVisible(); });
    return page->SubDialog();
  }

  static bool Type(QWidget* window, int id, const QString& text) {
    auto* edit = Control<QLineEdit>(window, id);
    if (edit == nullptr) return false;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    return edit->text() == text;
  }
  // The bar's buttons as the bar sends them.
  void Bar(unsigned button) { Post(button, 1, 0); }

  // One of the six ways of the save and load page, with its "OK"; a file
  // dialog it opens is answered with `file`.
  void SaveLoad(int radio_id, const std::string& file = {}) {
    CPage* page = ShowPage(PAGE_SPEICHERN_LADEN);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, radio_id)) << radio_id;
    if (!file.empty()) dialogs_.ExpectFile(QString::fromStdString(file));
    Bar(BTN_OK);
  }

  // Every configuration block of the device as it works with it now, and the
  // exchange's and the received updates' records of its state.
  std::map<std::string, std::string> DeviceBlocks() {
    static const char* const kBlocks[] = {"msn",  "dialtone", "cwtone",   "ring",    "divert", "clip",
                                          "misc", "isdnmisc", "ringlock", "hotdial", "pin",    "flash4"};
    std::map<std::string, std::string> out;
    for (const char* name : kBlocks) out[name] = Get(std::string("cfg.") + name);
    for (const char* key : {"exch.forwardings", "upd.4"}) out[key] = Get(key);
    return out;
  }
  // A block's bytes; "" when quarn-sim has none.
  std::string Get(const std::string& key) {
    const std::string answer = sim_.Control("get " + key);
    if (answer.rfind("OK", 0) != 0) return {};
    std::string bytes;
    for (size_t i = 3; i + 1 < answer.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(answer.substr(i, 2), nullptr, 16)));
    return bytes;
  }
  // A zero-terminated text of at most `n` bytes at `at` of a block.
  static std::string TextAt(const std::string& block, size_t at, size_t n) {
    if (at >= block.size()) return {};
    std::string s = block.substr(at, n);
    return s.substr(0, s.find('\0'));
  }
  // Where two block sets differ, each block by its first differing byte;
  // "" when they are equal (blocks named in `skip` left out).
  static std::string Differences(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b,
                                 const std::vector<std::string>& skip = {}) {
    std::string out;
    for (const auto& [key, bytes] : a) {
      if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
      auto it = b.find(key);
      const std::string other = it == b.end() ? std::string() : it->second;
      if (other == bytes) continue;
      size_t at = 0;
      while (at < bytes.size() && at < other.size() && bytes[at] == other[at]) ++at;
      out += key + " at " + std::to_string(at) + ": " + Hex(bytes.substr(at, 8)) + " / " +
             Hex(other.substr(at, 8)) + " (" + std::to_string(bytes.size()) + "/" +
             std::to_string(other.size()) + " bytes); ";
    }
    return out;
  }
  static std::string Hex(const std::string& bytes) { return testsupport::ControlHex(bytes); }

  // One sub-dialog of port 1's page, ended with "OK".
  QWidget* PortItem(int item) {
    return OpenSub(PAGE_ANSCHLUSS1, static_cast<unsigned>(DlgAnschluss::kFirstItemId + item));
  }
  void EndPortItem() {
    Bar(BTN_OK);
    auto* page = dynamic_cast<DlgAnschluss*>(Page(SlotOf(PAGE_ANSCHLUSS1)));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Until([&] { return page->OpenSub() == nullptr; }));
  }
  QWidget* Weitere(DlgWeitere::Item item) { return OpenSub(PAGE_WEITERE, DlgWeitere::kFirstLink + item); }
  void CloseWeitere() {
    CPage* page = dynamic_cast<CPage*>(Page(SlotOf(PAGE_WEITERE)));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3 && page->SubDialog() != nullptr; ++i) {
      Bar(BTN_ZURUECK);
      Until([&] { return Idle(); });
    }
    EXPECT_EQ(page->SubDialog(), nullptr);
  }

  // Barring list 2 named `name` with one number for port 1.
  void SetBarringList(const QString& name, const QString& number, const QString& label) {
    auto* over = dynamic_cast<DlgExterneSperrungen*>(Weitere(DlgWeitere::kBarring));
    ASSERT_NE(over, nullptr);
    over->PostMessage(1066, 1, 0);
    ASSERT_TRUE(Until([&] { return over->Detail() != nullptr && over->Detail()->isVisible(); }));
    QWidget* detail = over->Detail();
    ASSERT_TRUE(Type(detail, DlgExterneSperrungenDetail::kNameEditId, name));
    ASSERT_TRUE(Type(detail, BarringListDialog::kFirstNumberId, number));
    ASSERT_TRUE(Type(detail, BarringListDialog::kFirstLabelId, label));
    auto* port1 = Control<QAbstractButton>(detail, DlgExterneSperrungenDetail::kFirstPortId);
    ASSERT_NE(port1, nullptr);
    if (!port1->isChecked()) port1->click();
    Bar(BTN_OK);
    ASSERT_TRUE(Until([&] { return over->Detail() == nullptr; }));
    CloseWeitere();
  }

  // A cell of the speed-dial list, double-clicked and typed into.
  void EditCell(shell::KListCtrl& list, int row, int column, const QString& text) {
    list.scrollToItem(list.topLevelItem(row));
    QRect r = list.visualItemRect(list.topLevelItem(row));
    int left = 0;
    for (int c = 0; c < column; ++c) left += list.columnWidth(c);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       QPoint(left + list.columnWidth(column) / 2, r.center().y()));
    Pump();
    auto* editor = list.window()->findChild<shell::KListEdit*>("1001");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
  }
  void SetSpeedDials(const std::vector<SpeedDial>& dials) {
    QWidget* page = Weitere(DlgWeitere::kSpeedDial);
    ASSERT_NE(dynamic_cast<DlgKurzwahlen*>(page), nullptr);
    auto* list = Control<shell::KListCtrl>(page, DlgKurzwahlen::kListId);
    ASSERT_NE(list, nullptr);
    for (const SpeedDial& s : dials) {
      EditCell(*list, s.index, 0, s.vanity);  // the first column edits the vanity
      EditCell(*list, s.index, 2, s.name);
      EditCell(*list, s.index, 3, s.number);
    }
    Bar(BTN_OK);
    CPage* weitere = dynamic_cast<CPage*>(Page(SlotOf(PAGE_WEITERE)));
    ASSERT_TRUE(Until([&] { return weitere->SubDialog() == nullptr; }));
  }

  // The fixture's virtual time, the reads of the exchange's forwardings held.
  SettlingClock settling_{clock_};

  // A device that has MSNs: 4711 rings port 1, 4712 port 2, 4713 no port.
  std::string SeedMsns() {
    std::string block(250, '\0');
    const char* const msns[] = {"4711", "4712", "4713"};
    for (size_t k = 0; k < 3; ++k) block.replace(k * 21, 4, msns[k]);
    block[210] = 1;       // port 1, slot 1: MSN 1
    block[210 + 10] = 2;  // port 2, slot 1: MSN 2
    return sim_.Control("set cfg.msn " + Hex(block));
  }
};

}  // namespace pages::testing
