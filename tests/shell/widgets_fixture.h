// A small shell for the widget tests: a main-dialog stand-in with the menu,
// the page container, the command bar and the info panel at their places,
// test pages in the container's slots, and the shell's timers on a manual
// timer service.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <string>
#include <vector>

#include "shell/design.h"
#include "shell/eingabe.h"
#include "shell/gui_resources.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/layout_metrics.h"
#include "shell/menu.h"
#include "shell/page_dialog.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"
#include "shell/timer_service.h"

namespace shell::testing {

using Trace = std::vector<std::string>;

// Delivers posted messages a bounded number of rounds (a message that is
// posted on for ever cannot hang the test).
inline void Pump(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
}

// Mouse input at a screen point, delivered through the pre-translate chain
// like real input.
inline void Mouse(QWidget* target, unsigned message, QPoint screen_pt) {
  DispatchMessage(target, Msg{message, 0, 0, screen_pt});
}
inline QPoint CentreOf(const QWidget& w) {
  return w.mapToGlobal(w.rect().center());
}

// A page that records what reaches its pre-translation; it consumes the
// messages it is told to and declines the rest.
class TestPage : public CPageDialog {
 public:
  TestPage(QWidget* parent, int id, Trace* trace) : CPageDialog(parent, id), trace_(trace) { hide(); }

  bool PreTranslateMessage(const Msg& m) override {
    if (IsMouseMessage(m.message) || m.message == WM_TIMER) return false;
    trace_->push_back(objectName().toStdString() + " " + FormatMessage(m));
    return consume_all_;
  }
  void OnShowWindow(bool show) override { shown_ += show ? 1 : 0; }

  void ConsumeAll(bool on) { consume_all_ = on; }
  int TimesShown() const { return shown_; }

 private:
  Trace* trace_;
  bool consume_all_ = true;
  int shown_ = 0;
};

// The main dialog's part of the routing that the widgets rely on: help
// requests to the info panel, bar and page messages (wParam 1) to the
// container, then the menu's and the bar's pre-translation.
class MainStandIn : public CDialog {
 public:
  MainStandIn() : CDialog(nullptr, 239) {}

  bool PreTranslateMessage(const Msg& m) override {
    if (IsMouseMessage(m.message) || m.message == WM_TIMER || m.message == WM_MOUSELEAVE) {
      return (menu != nullptr && menu->PreTranslateMessage(m)) ||
             (bar != nullptr && bar->PreTranslateMessage(m));
    }
    trace.push_back(FormatMessage(m));
    if (m.message == UM_REQUEST) {
      if (m.wParam == UM_INFOTEXT && info != nullptr) info->ShowText(static_cast<int>(m.lParam), 0);
      return true;
    }
    if (m.wParam == 1 && m.message >= PAGE_ASSISTENT && m.message <= BTN_LOESCHEN) {
      container->PreTranslateMessage(m);
      if (m.message <= PAGE_BEENDEN && menu != nullptr) menu->Select(static_cast<int>(m.message));
      return true;
    }
    return (menu != nullptr && menu->PreTranslateMessage(m)) ||
           (bar != nullptr && bar->PreTranslateMessage(m));
  }

  Trace trace;
  Eingabe* container = nullptr;
  Menu* menu = nullptr;
  Steuerung* bar = nullptr;
  InfoFenster* info = nullptr;
};

class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture() : scoped_(timers_) {
    gLayout.Init(96);
    gGuiResources.Load();
    gbHoverTimerActive = false;
    gbHoverHelpShown = false;
    QCursor::setPos(QPoint(5000, 5000));
    main_.MoveWindow(gDesign.m_rcClient);
    menu_ = new Menu(&main_);
    menu_->MoveWindow(gDesign.m_rcMenu);
    container_ = new Eingabe(&main_);
    container_->MoveWindow(gDesign.m_rcPage);
    bar_ = new Steuerung(&main_);
    bar_->MoveWindow(gDesign.m_rcBar);
    info_ = new InfoFenster(&main_);
    info_->MoveWindow(gDesign.m_rcInfo);
    main_.container = container_;
    main_.menu = menu_;
    main_.bar = bar_;
    main_.info = info_;
    menu_->Create();
    container_->SetPageFactory([this](int slot, Eingabe& c) -> QWidget* {
      auto* page = new TestPage(&c, static_cast<int>(PAGE_FIRST) + slot, &page_trace_);
      pages_[slot] = page;
      return page;
    });
    container_->CreatePages();
    bar_->Create();
    main_.show();
    Pump();
    main_.trace.clear();
    page_trace_.clear();
  }
  ~ShellFixture() override { QCursor::setPos(QPoint(5000, 5000)); }

  TestPage* Page(unsigned id) { return pages_[id - PAGE_FIRST]; }

  ManualTimerService timers_;
  ScopedTimerService scoped_;
  MainStandIn main_;
  Menu* menu_;
  Eingabe* container_;
  Steuerung* bar_;
  InfoFenster* info_;
  TestPage* pages_[16] = {};
  Trace page_trace_;
};

}  // namespace shell::testing
