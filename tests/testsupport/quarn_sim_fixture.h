// Starts quarn-sim, the simulated telephone system, for end-to-end tests:
// on a free port, its state in a file under the test's HOME, and a
// $HOME/.capi20rc ("REMOTE rcapi 127.0.0.1 <port>") so that libcapi20 in this
// process reaches it. The test main gives every test its own temporary HOME.
//
// libcapi20 reads .capi20rc once per load of the library, so later starts in
// the same process ask for the port of the first one again.
//
// Usage:
//   testsupport::QuarnSim sim({"--drop", "10"});
//   ASSERT_TRUE(sim.Start());
//   sim.Control("charge 0 0301234 3 60");   // "OK" or "ERR ..."
//   sim.Restart();                         // same port, same state file
//
// The binary is $PRAXEL_BUILD_DIR/simulator/quarn-sim (ctest sets the
// variable); a test program that uses it must depend on the quarn-sim target.
// One thread: create, use and destroy the object on the test's thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class QuarnSim {
 public:
  // `args` are passed to quarn-sim after its port, state and control options.
  explicit QuarnSim(std::vector<std::string> args = {}, std::filesystem::path state_file = {});
  ~QuarnSim();
  QuarnSim(const QuarnSim&) = delete;
  QuarnSim& operator=(const QuarnSim&) = delete;

  // Starts the process and writes .capi20rc; false (with a reason) on failure.
  bool Start(std::string* error = nullptr);
  // Stops the process (it saves its state) and waits for it.
  void Stop();
  // Stops and starts again with the same port, state file and options.
  bool Restart(std::string* error = nullptr);
  bool running() const { return pid_ > 0; }

  int port() const { return port_; }
  int control_port() const { return control_port_; }
  const std::filesystem::path& state_file() const { return state_file_; }
  std::vector<std::string>& args() { return args_; }

  // Sends one control command and returns its answer line ("OK ..." or
  // "ERR ..."); "ERR not running" when there is no connection.
  std::string Control(const std::string& command);
  // The value of a "key=value" field of the "counters" answer; -1 when absent.
  long Counter(const std::string& name);

  static std::filesystem::path BinaryPath();

 private:
  bool Connect();

  std::vector<std::string> args_;
  std::filesystem::path state_file_;
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int control_fd_ = -1;
  int port_ = 0;
  int control_port_ = 0;
};

// Bytes as the control answers show them ("get KEY"): upper-case hex.
std::string ControlHex(std::string_view bytes);

}  // namespace testsupport
