// The praxel program itself, headless, against quarn-sim: its main window
// comes up after the welcome dialog, a second start ends at once and leaves
// the first running, and the session's end request ends it cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/quarn_sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process with its standard error on a pipe.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(err[1], 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Program() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  // Reads standard error until `text` appears; false at the deadline or end.
  bool WaitForLine(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{err_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buf[4096];
      const ssize_t n = ::read(err_, buf, sizeof buf);
      if (n <= 0) return false;
      output_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  // The exit status once the process has ended within `limit`; -1 otherwise.
  int WaitForEnd(std::chrono::seconds limit) {
    pollfd p{pidfd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) <= 0) return -1;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  bool started() const { return pid_ > 0 && pidfd_ >= 0; }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  int pidfd_ = -1;
  bool ended_ = false;
  std::string output_;
};

TEST(PraxelProgram, ShowsItsMainWindowAndEndsOnTheExitRequest) {
  testsupport::QuarnSim sim;
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  const char* build = std::getenv("PRAXEL_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string binary = (fs::path(build) / "shell" / "praxel").string();
  ASSERT_TRUE(fs::exists(binary));
  const fs::path runtime = fs::path(std::getenv("HOME")) / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("PRAXEL_TRACE", "1", 1);

  Program first({binary, "PIN=1234"});
  ASSERT_TRUE(first.started());
  // The welcome dialog shows its ten seconds first.
  ASSERT_TRUE(first.WaitForLine("DlgHauptfenster::OnInitDialog", std::chrono::seconds(30))) << first.output();
  EXPECT_EQ(first.output().find("1234"), std::string::npos) << "the PIN is never written out";

  Program second({binary});
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.WaitForEnd(std::chrono::seconds(10)), 0) << "a second start ends at once";
  EXPECT_EQ(second.output().find("DlgHauptfenster"), std::string::npos);

  first.Signal(SIGTERM);
  EXPECT_EQ(first.WaitForEnd(std::chrono::seconds(10)), 0) << first.output();
  unsetenv("PRAXEL_TRACE");
}

}  // namespace
