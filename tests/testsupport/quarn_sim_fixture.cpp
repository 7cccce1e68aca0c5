/*
 * Runs the simulator as a child process and talks to it over two channels: a pipe carrying its
 * standard output, and a TCP control connection on the loopback address. Start learns both port
 * numbers from the first output line, writes the client configuration and then connects. Control
 * sends one line and reads one line back, and Counter and Stop are built on it. Stop clears the
 * process id and descriptors but keeps the ports and state path, which is what lets a restart
 * reuse them.
 */
#include "testsupport/quarn_sim_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 10000;

// The port libcapi20 in this process was pointed at first (see the header).
int g_process_port = 0;

// Reads one byte at a time so that nothing after the newline is consumed and lost to the next
// call. The timeout applies to each byte, not to the whole line. End of file, an error or a
// timeout gives false, possibly with a partial line.
bool ReadLine(int fd, std::string& line, int timeout_ms) {
  line.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
}

}  // namespace

QuarnSim::QuarnSim(std::vector<std::string> args, std::filesystem::path state_file)
    : args_(std::move(args)), state_file_(std::move(state_file)) {}

QuarnSim::~QuarnSim() {
  Stop();
}

std::filesystem::path QuarnSim::BinaryPath() {
  if (const char* dir = getenv("PRAXEL_BUILD_DIR")) return std::filesystem::path(dir) / "simulator/quarn-sim";
  // Test programs live in <build>/tests.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path().parent_path() / "simulator/quarn-sim";
  return "quarn-sim";
}

bool QuarnSim::Start(std::string* error) {
  // Stop copes with a half-finished start, so each failure path can use this to release whatever
  // exists by then.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Stop();
    return false;
  };
  if (pid_ > 0) return true;
  const char* home = getenv("HOME");
  if (!home) return fail("HOME is not set");
  if (state_file_.empty()) state_file_ = std::filesystem::path(home) / "quarn-sim.state";
  const std::string binary = BinaryPath().string();
  // The first attempt asks for this object's last port, else the process-wide one; the second asks
  // for port 0, meaning any free port. If 40000 was used before and is now taken, the retry gets
  // another. A very first start already asks for 0 and fails without a retry.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int want = port_ != 0 ? port_ : g_process_port;
    if (attempt == 1) want = 0;
    std::vector<std::string> argv = {binary, "--port",  std::to_string(want), "--control-port",
                                     "0",    "--state", state_file_.string()};
    argv.insert(argv.end(), args_.begin(), args_.end());
    int out[2];
    // Close-on-exec keeps the pipe ends out of the simulator; the copy that dup2 makes on standard
    // output does not inherit the flag and survives.
    if (pipe2(out, O_CLOEXEC) != 0) return fail("pipe failed");
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return fail("fork failed");
    if (pid == 0) {
      // The simulator ends with the test process, even when that one crashes:
      // otherwise it would hold the test runner's output pipes open forever.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent died between fork and prctl, no death signal will come, so the child has to
      // notice the changed parent itself.
      if (getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      std::vector<char*> cargv;
      for (auto& a : argv) cargv.push_back(a.data());
      cargv.push_back(nullptr);
      execv(binary.c_str(), cargv.data());
      _exit(127);
    }
    // With the parent's write end closed, a simulator that dies early shows up as end of file
    // instead of using up the whole timeout.
    close(out[1]);
    pid_ = pid;
    out_fd_ = out[0];
    std::string line;
    int p = 0, cp = 0;
    if (ReadLine(out_fd_, line, kStartTimeoutMs) &&
        std::sscanf(line.c_str(), "quarn-sim listening on 127.0.0.1:%d control %d", &p, &cp) == 2) {
      port_ = p;
      control_port_ = cp;
      break;
    }
    int status;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    close(out_fd_);
    out_fd_ = -1;
    if (want == 0) return fail("quarn-sim did not start (" + binary + ")");
  }
  // Only the first successful start sets this, and later QuarnSim objects in the process ask for
  // the same port.
  if (g_process_port == 0) g_process_port = port_;
  std::ofstream rc(std::filesystem::path(home) / ".capi20rc", std::ios::trunc);
  rc << "REMOTE rcapi 127.0.0.1 " << port_ << "\n";
  if (!rc) return fail("cannot write .capi20rc");
  if (!Connect()) return fail("cannot reach the control port");
  return true;
}

bool QuarnSim::Connect() {
  control_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (control_fd_ < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(control_port_));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(control_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

std::string QuarnSim::Control(const std::string& command) {
  if (control_fd_ < 0) return "ERR not running";
  std::string line = command + "\n";
  if (send(control_fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
    return "ERR not running";
  std::string answer;
  if (!ReadLine(control_fd_, answer, kStartTimeoutMs)) return "ERR no answer";
  return answer;
}

long QuarnSim::Counter(const std::string& name) {
  // The added spaces let the first and last fields match like the others and make the name match
  // whole: "a" is found in " a=1 " but not in " ba=1 ". The offset of name length plus 2 skips the
  // leading space and the equals sign.
  std::string all = " " + Control("counters") + " ";
  size_t at = all.find(" " + name + "=");
  if (at == std::string::npos) return -1;
  return std::strtol(all.c_str() + at + name.size() + 2, nullptr, 10);
}

void QuarnSim::Stop() {
  if (pid_ > 0) {
    // Without a control connection the answer starts with "ERR", so the process gets SIGTERM
    // instead. Either way waitpid then reaps it.
    if (Control("quit").rfind("OK", 0) != 0) kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (control_fd_ >= 0) close(control_fd_);
  if (out_fd_ >= 0) close(out_fd_);
  control_fd_ = out_fd_ = -1;
}

bool QuarnSim::Restart(std::string* error) {
  Stop();
  return Start(error);
}

std::string ControlHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The bytes are taken as unsigned so that values from 0x80 up give valid indexes: 0xAF becomes
  // "AF".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace testsupport
