/*
 * Runs a single-threaded poll loop that serves CAPI clients and text control connections on
 * loopback sockets. Start builds the controller, device and access point around the loaded state
 * and opens the listeners; Run depends on all of them and saves the state when it ends. Input
 * collects in a connection's `in`, is cut into packets or lines, and is answered here, by the
 * controller or by Execute; replies queue in `out` until the socket takes them. Closing a
 * connection destroys its Conn, so descriptors are looked up again after a step that may close
 * one.
 */
#include "simulator/simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "simulator/packet_stream.h"

namespace sim {
namespace {

constexpr uint8_t kRcapiSub = 0xFF;
constexpr uint8_t kRegisterReq = 0xF2, kManufacturerReq = 0xFA, kVersionReq = 0xFC, kSerialReq = 0xFE,
                  kProfileReq = 0xE0;
constexpr size_t kMaxControlLine = 64 * 1024;
constexpr size_t kMaxOutput = 8u << 20;
// libcapi20's remote transport reads a packet into a 4096-byte buffer.
constexpr size_t kMaxPacket = 4096;

// Binds to loopback alone. For port 0 the kernel picks the port, so getsockname is asked for the
// real number, which goes to `bound`. Returns -1 with `error` filled when the socket cannot be
// created, bound or listened on.
int OpenListener(int port, std::string& error, int& bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("socket: ") + strerror(errno);
    return -1;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno);
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  bound = ntohs(a.sin_port);
  return fd;
}

}  // namespace

Simulator::Simulator(Options options) : options_(std::move(options)), state_(options_.state_file) {}

Simulator::~Simulator() {
  for (auto& [fd, c] : conns_) close(fd);
  if (listen_fd_ >= 0) close(listen_fd_);
  if (control_fd_ >= 0) close(control_fd_);
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

// The order matters: the state is loaded before the model and the access point are built on it,
// and the controller exists before the channel that takes a reference to it. The early Save finds
// an unwritable state file before a socket is opened.
bool Simulator::Start(std::string& error) {
  if (!state_.Load(&error)) return false;
  controller_ = std::make_unique<Controller>(*this);
  model_ = std::make_unique<DeviceModel>(state_, options_.faults, options_.device);
  channel_ = std::make_unique<DeviceChannel>(*model_, options_.faults, *controller_);
  ap_ = std::make_unique<AccessPoint>(state_);
  controller_->SetDevice(channel_.get());
  controller_->SetAccessPoint(ap_.get());
  if (!state_.Save()) {
    error = "cannot write the state file " + options_.state_file;
    return false;
  }
  // Non-blocking at both ends: Stop must not hang on a full pipe, and the loop in Run that drains
  // it must end once it is empty.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "pipe failed";
    return false;
  }
  listen_fd_ = OpenListener(options_.port, error, port_);
  if (listen_fd_ < 0) return false;
  if (options_.control_port >= 0) {
    control_fd_ = OpenListener(options_.control_port, error, control_port_);
    if (control_fd_ < 0) return false;
  }
  return true;
}

// The flag is set before the byte is written, so a loop woken by the byte finds it set. A write
// that fails because the pipe is full loses nothing, as unread bytes already wake poll.
void Simulator::Stop() {
  stop_ = true;
  if (wake_[1] >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &b, 1);
  }
}

void Simulator::Run() {
  while (!stop_) {
    bool pending = channel_->Tick();
    std::vector<pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listen_fd_, POLLIN, 0});
    if (control_fd_ >= 0) fds.push_back({control_fd_, POLLIN, 0});
    if (options_.control_stdin) fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (auto& [fd, c] : conns_) {
      short events = POLLIN;
      // A socket with room in its send buffer counts as writable, so asking for POLLOUT with
      // nothing queued would make poll return at once and the loop spin.
      if (!c.out.empty()) events |= POLLOUT;
      fds.push_back({fd, events, 0});
    }
    // Delayed frames are polled for; otherwise the loop sleeps in poll until
    // a socket or the wake pipe has something.
    int n = poll(fds.data(), fds.size(), pending ? 0 : -1);
    // After EINTR the entries still have the zero `revents` they were built with, so the pass
    // below does nothing and `stop_` is checked again.
    if (n < 0 && errno != EINTR) break;
    if (n == 0 && pending) {
      platform::Clock::Default().Sleep(platform::Clock::Duration(5));
      continue;
    }
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == wake_[0]) {
        char buf[64];
        while (read(wake_[0], buf, sizeof buf) > 0) {
        }
      } else if (p.fd == listen_fd_) {
        Accept(listen_fd_, false);
      } else if (p.fd == control_fd_) {
        Accept(control_fd_, true);
      } else if (p.fd == STDIN_FILENO && options_.control_stdin) {
        char buf[4096];
        ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got <= 0) {
          // At end of input poll would report stdin as ready again and again; clearing the option
          // takes it off the list while the sockets are still served.
          options_.control_stdin = false;
          continue;
        }
        stdin_buffer_.append(buf, static_cast<size_t>(got));
        size_t nl;
        while ((nl = stdin_buffer_.find('\n')) != std::string::npos) {
          std::string line = stdin_buffer_.substr(0, nl);
          stdin_buffer_.erase(0, nl + 1);
          std::string answer = Execute(line) + "\n";
          [[maybe_unused]] ssize_t w = write(STDOUT_FILENO, answer.data(), answer.size());
        }
        if (stdin_buffer_.size() > kMaxControlLine) stdin_buffer_.clear();
      } else {
        auto it = conns_.find(p.fd);
        if (it == conns_.end()) continue;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(it->second);
        // ReadFrom may have closed the connection and erased its entry, which leaves the old
        // iterator invalid.
        it = conns_.find(p.fd);
        if (it != conns_.end() && (p.revents & POLLOUT)) Flush(it->second);
      }
    }
    CloseDead();
  }
  state_.Save();
}

// Takes waiting connections until accept4 fails, normally with EAGAIN because the listener is
// non-blocking.
void Simulator::Accept(int listen_fd, bool control) {
  for (;;) {
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Conn c;
    c.fd = fd;
    c.control = control;
    conns_[fd] = std::move(c);
  }
}

// The application's mapping goes first, so a message sent to it during OnRelease finds no
// connection and is dropped. References to the Conn are invalid after this call.
void Simulator::CloseConn(int fd) {
  auto it = conns_.find(fd);
  if (it == conns_.end()) return;
  if (it->second.registered) {
    app_to_fd_.erase(it->second.app);
    controller_->OnRelease(it->second.app);
  }
  close(fd);
  conns_.erase(it);
}

// Flush just marks a broken connection, since its callers still hold a reference to it. The
// descriptors are collected first because CloseConn erases from the map walked here.
void Simulator::CloseDead() {
  std::vector<int> dead;
  for (const auto& [fd, c] : conns_) {
    if (c.dead) dead.push_back(fd);
  }
  for (int fd : dead) CloseConn(fd);
}

void Simulator::ReadFrom(Conn& c) {
  // Copied, because `c` may be destroyed before the descriptor is needed for the last time.
  const int fd = c.fd;
  uint8_t buf[16384];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      CloseConn(fd);
      return;
    }
    if (n < 0) break;
    c.in.insert(c.in.end(), buf, buf + n);
    // A short read suggests that the socket is empty. If more arrives meanwhile, poll reports it
    // in the next round.
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  // A device on the bus takes each message at once. Acknowledged late (the
  // kernel waits up to 40 ms for an answer to carry the ACK), a message that
  // needs no answer, such as a response to an indication, would hold the
  // client's next message in its send queue until then.
  int one = 1;
  // Set again after each round of reading, because Linux does not keep this option on permanently.
  setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
  if (c.control) {
    HandleControlInput(c);
    return;
  }
  bool closed = false;
  const bool ok = TakePackets(c.in, [&](const uint8_t* p, size_t n) {
    HandlePacket(c, p, n);
    // Returning false makes TakePackets leave without touching `c.in`, which is gone together with
    // the connection.
    closed = !conns_.count(fd);
    return !closed;
  });
  if (closed) return;
  if (!ok) {  // a length that cannot hold itself: the stream is lost
    CloseConn(fd);
    return;
  }
  Flush(c);
}

// Sends until the queue is empty or the socket is full; the rest waits for POLLOUT. MSG_NOSIGNAL
// turns a closed peer into an error instead of a SIGPIPE, which would end the process by default.
void Simulator::Flush(Conn& c) {
  while (!c.out.empty()) {
    ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return;
      c.dead = true;
      c.out.clear();
      return;
    }
    c.out.erase(0, static_cast<size_t>(n));
  }
}

// Repeats the request's application and message number so that the client can match the answer. A
// 10-byte message goes out behind the length 00 0C. Nothing is sent yet: ReadFrom flushes after
// the last packet.
void Simulator::QueueRcapi(Conn& c, const CapiMessage& req, uint8_t command, Bytes params) {
  CapiMessage m;
  m.appl = req.appl;
  m.command = command;
  m.subcommand = kRcapiSub;
  m.number = req.number;
  m.params = std::move(params);
  Bytes msg = EncodeCapiMessage(m);
  size_t len = msg.size() + 2;
  c.out.push_back(static_cast<char>(len >> 8));
  c.out.push_back(static_cast<char>(len));
  c.out.append(msg.begin(), msg.end());
}

// Transport commands are answered here, before registration too. What remains, including unknown
// transport commands, goes to the controller if the connection is registered. Unparsable messages
// are dropped.
void Simulator::HandlePacket(Conn& c, const uint8_t* p, size_t n) {
  CapiMessage m;
  if (!ParseCapiMessage(p, n, m)) return;
  if (m.subcommand == kRcapiSub) {
    ByteReader r(m.params);
    uint32_t controller = r.U32();
    const bool restarting = channel_->Restarting();
    switch (m.command) {
      case kRegisterReq:
        // A repeated registration on the same connection keeps its number and is still answered
        // with 0. New numbers run from 1 to 0x7FFF and then start at 1 again.
        if (!c.registered) {
          c.registered = true;
          c.app = next_app_++;
          if (next_app_ > 0x7FFF) next_app_ = 1;
          app_to_fd_[c.app] = c.fd;
          controller_->OnRegister(c.app);
        }
        QueueRcapi(c, m, kRegisterReq + 1, ByteWriter().U16(0).Take());
        return;
      case kManufacturerReq: {
        Bytes text = TextField(kManufacturer, 64);
        text.insert(text.begin(), 64);
        QueueRcapi(c, m, kManufacturerReq + 1, text);
        return;
      }
      case kVersionReq:
        QueueRcapi(c, m, kVersionReq + 1, ByteWriter().U8(16).U32(2).U32(0).U32(0x31).U32(0x05).Take());
        return;
      case kSerialReq: {
        Bytes text = TextField(kSerialNumber, 8);
        text.insert(text.begin(), 8);
        QueueRcapi(c, m, kSerialReq + 1, text);
        return;
      }
      case kProfileReq: {
        // While the device restarts its controller is gone.
        if (restarting && controller != 0) {
          QueueRcapi(c, m, kProfileReq + 1, ByteWriter().U16(0x2002).Take());
          return;
        }
        Bytes profile = Controller::Profile();
        // The profile starts with the number of controllers; clearing its low byte reports none
        // during a restart.
        if (restarting) profile[0] = 0;
        ByteWriter w;
        // Controller numbers 0 and 1 get 0, higher ones 0x2002; the profile follows in both cases.
        w.U16(controller <= 1 ? 0 : 0x2002).Raw(profile);
        QueueRcapi(c, m, kProfileReq + 1, w.Take());
        return;
      }
      default:
        break;
    }
  }
  if (!c.registered) return;
  controller_->OnMessage(c.app, m);
}

// Drops the message silently when the application has no connection, when the packet would exceed
// 4096 bytes, or when more than 8 MiB already wait for a client that does not read. The message is
// copied because its application number is replaced by the receiver's.
void Simulator::SendToApp(int app, const CapiMessage& m) {
  auto it = app_to_fd_.find(app);
  if (it == app_to_fd_.end()) return;
  auto cit = conns_.find(it->second);
  if (cit == conns_.end()) return;
  Conn& c = cit->second;
  CapiMessage out = m;
  out.appl = static_cast<uint16_t>(app);
  Bytes msg = EncodeCapiMessage(out);
  size_t len = msg.size() + 2;
  if (len > kMaxPacket || c.out.size() > kMaxOutput) return;
  c.out.push_back(static_cast<char>(len >> 8));
  c.out.push_back(static_cast<char>(len));
  c.out.append(msg.begin(), msg.end());
  Flush(c);
}

void Simulator::HandleControlInput(Conn& c) {
  for (;;) {
    auto nl = std::find(c.in.begin(), c.in.end(), '\n');
    if (nl == c.in.end()) break;
    std::string line(c.in.begin(), nl);
    c.in.erase(c.in.begin(), nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    c.out += Execute(line) + "\n";
  }
  // What is left is one unfinished line. The connection is marked rather than closed because Flush
  // still uses `c`; the event loop closes it afterwards.
  if (c.in.size() > kMaxControlLine) c.dead = true;
  Flush(c);
}

}  // namespace sim
