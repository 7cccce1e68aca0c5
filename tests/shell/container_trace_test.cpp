// A load from the device as the container sees it, traced by name and
// compared with container_trace.ok: the progress page replaces the page
// shown, takes the bar's OK without effect, ends at 100 and asks for its
// return page; then a failed connection's message page answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "widgets_fixture.h"

namespace shell::testing {
namespace {

std::string Golden() {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "container_trace.ok");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using ContainerTraceTest = ShellFixture;

TEST_F(ContainerTraceTest, ProgressThenMessagePage) {
  container_->ShowPage(PAGE_ONOFFLINE);
  PumpMessages();
  std::string trace;
  SetMessageTrace([&](const std::string& line) { trace += line + "\n"; });
  container_->PostMessage(PAGE_PROGRESS, 1, 5);
  container_->PostMessage(PAGE_PROGRESS, 30, 0);
  PumpMessages();
  main_.PostMessage(BTN_OK, 1, 0);
  PumpMessages();
  container_->PostMessage(PAGE_PROGRESS, 100, 0);
  PumpMessages();
  container_->PostMessage(PAGE_MELDUNG, 1, 0);
  PumpMessages();
  main_.PostMessage(BTN_OK, 1, 0);
  PumpMessages();
  SetMessageTrace(nullptr);
  EXPECT_EQ(PendingMessages(), 0);
  EXPECT_EQ(trace, Golden());
}

}  // namespace
}  // namespace shell::testing
