// A bar button's way through a main window, a page container and a page,
// traced by name and compared with routing_trace.ok.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/shell_ids.h"
#include "shell/wnd.h"

namespace shell {
namespace {

// The main window hands the bar's buttons to its container and takes requests.
class Main : public CDialog {
 public:
  using CDialog::CDialog;
  CWnd* container = nullptr;
  bool PreTranslateMessage(const Msg& m) override {
    if (m.message == BTN_OK && m.wParam == 1 && m.hwnd == this) {
      container->PostMessage(m.message, m.wParam, m.lParam);
      return true;
    }
    return m.message == UM_REQUEST;
  }
};

// The container posts what is addressed to it on to the page shown and
// requests of its pages on to the main window.
class Container : public CWnd {
 public:
  using CWnd::CWnd;
  CWnd* page = nullptr;
  bool PreTranslateMessage(const Msg& m) override {
    if (m.message == UM_REQUEST && m.wParam != BTN_OK) {
      static_cast<CWnd*>(parentWidget())->PostMessage(m.message, m.wParam, m.lParam);
      return true;
    }
    if (m.hwnd == this && m.wParam == 1) {
      page->PostMessage(m.message, m.wParam, m.lParam);
      return true;
    }
    return false;
  }
};

// The page leaves on OK and asks for the overview.
class Page : public CDialog {
 public:
  using CDialog::CDialog;
  bool PreTranslateMessage(const Msg& m) override {
    if (m.message != BTN_OK || m.hwnd != this) return false;
    ShowWindow(false);
    static_cast<CWnd*>(parentWidget())->PostMessage(UM_REQUEST, PAGE_UEBERSICHT, 0);
    return true;
  }
};

std::string Golden() {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "routing_trace.ok");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RoutingTraceTest, BarButtonReachesThePageAndItsRequestTheMainWindow) {
  Main main(nullptr, 239);
  Container container(&main, 1003);
  Page page(&container, PAGE_UEBERSICHT);
  main.container = &container;
  container.page = &page;
  std::string trace;
  SetMessageTrace([&](const std::string& line) { trace += line + "\n"; });
  main.PostMessage(BTN_OK, 1, 0);
  PumpMessages();
  SetMessageTrace(nullptr);
  EXPECT_EQ(PendingMessages(), 0);
  EXPECT_EQ(trace, Golden());
}

}  // namespace
}  // namespace shell
