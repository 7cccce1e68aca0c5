// quarn-sim's core: the remote-CAPI transport server on 127.0.0.1 (libcapi20's
// "rcapi" module connects to it), the simulated controller with the device and
// its access point behind it, the state file, and the text control interface.
//
// Transport: every packet on the TCP stream is a 2-byte big-endian length
// (counting itself) and one CAPI message; registration, manufacturer, version,
// serial number and profile travel as the transport's own commands 0xF2, 0xFA,
// 0xFC, 0xFE and 0xE0 (subcommand 0xFF), answered by the next command code.
//
// Threads: Start, Run and Execute belong to one thread (the event loop); Stop
// may be called from any thread and from a signal handler.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "simulator/access_point.h"
#include "simulator/controller.h"
#include "simulator/device_channel.h"
#include "simulator/device_model.h"
#include "simulator/options.h"
#include "simulator/sim_state.h"

namespace sim {

class Simulator : public MessageSink {
 public:
  static constexpr const char* kManufacturer = "Brint-GmbH";
  static constexpr const char* kSerialNumber = "0004711";

  explicit Simulator(Options options);
  ~Simulator() override;
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Loads the state and opens the sockets; false with a message on failure.
  bool Start(std::string& error);
  int port() const { return port_; }
  int control_port() const { return control_port_; }

  // Serves until Stop() or the control command "quit"; saves the state at the end.
  void Run();
  void Stop();

  // Runs one control command line and returns its one-line answer.
  std::string Execute(const std::string& line);

  void SendToApp(int app, const CapiMessage& m) override;

 private:
  struct Conn {
    int fd = -1;
    bool control = false;
    bool registered = false;
    bool dead = false;  // a send failed; closed by the event loop
    int app = 0;
    Bytes in;
    std::string out;
  };
  void Accept(int listen_fd, bool control);
  void ReadFrom(Conn& c);
  void Flush(Conn& c);
  void CloseConn(int fd);
  void CloseDead();
  void HandlePacket(Conn& c, const uint8_t* p, size_t n);
  void HandleControlInput(Conn& c);
  void QueueRcapi(Conn& c, const CapiMessage& req, uint8_t command, Bytes params);
  std::string ExecuteFault(const std::vector<std::string>& w);

  Options options_;
  SimState state_;
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<DeviceModel> model_;
  std::unique_ptr<DeviceChannel> channel_;
  std::unique_ptr<AccessPoint> ap_;
  int listen_fd_ = -1;
  int control_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  int control_port_ = -1;
  int next_app_ = 1;
  std::map<int, Conn> conns_;     // by file descriptor
  std::map<int, int> app_to_fd_;  // registered application -> connection
  std::string stdin_buffer_;
  std::atomic<bool> stop_{false};
};

}  // namespace sim
