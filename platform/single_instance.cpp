/*
 * Lets one process per name count as the first and passes a short request to it from later starts.
 * Acquire decides by a file lock; the holder opens a local socket and starts a thread in Listen,
 * which hands connections to ServeOne, while a later start connects, sends and leaves. The
 * destructor wakes that thread through a pipe and joins it before closing the descriptors it uses.
 * When the socket setup fails the process still counts as first, but cannot be raised.
 */
#include "platform/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/path_util.h"

namespace platform {
namespace {

constexpr char kRaiseRequest[] = "raise\n";

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // An equal length is refused too, so that the zeroed array keeps a terminator.
  if (path.size() >= sizeof addr.sun_path) return false;
  memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (listener_.joinable()) {
    const char stop = 1;
    // Nothing reads this byte, so the pipe stays readable: it ends a wait in ServeOne first and
    // then the one in Listen.
    [[maybe_unused]] ssize_t n = write(stop_pipe_[1], &stop, 1);
    listener_.join();
  }
  for (int& fd : stop_pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    // The socket file goes while the lock is still held; after the release a new instance could
    // already have its own socket at this path.
    unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);  // releases the lock
}

std::string SingleInstance::RuntimeFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  const char* cache = getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  const char* home = getenv("HOME");
  return home ? std::string(home) + "/.cache" : std::string("/tmp");
}

SingleInstance::Result SingleInstance::Acquire(std::function<void()> on_raise) {
  const std::string folder = RuntimeFolder();
  CreatePath(folder + "/");
  const std::string lock_path = JoinPath(folder, name_ + ".lock");
  socket_path_ = JoinPath(folder, name_ + ".sock");

  lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Non-blocking, so a later start gets its answer at once instead of waiting for the first to
  // end.
  if (lock_fd_ >= 0 && flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    close(lock_fd_);
    lock_fd_ = -1;
    // Another instance holds the lock: ask it to come to the front.
    sockaddr_un addr;
    if (!FillAddress(socket_path_, addr)) return Result::kOtherUnreachable;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Result::kOtherUnreachable;
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. Success means that the
    // 6 bytes were queued, not that the other side has acted on them.
    bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(sizeof kRaiseRequest - 1);
    close(fd);
    return sent ? Result::kOtherRaised : Result::kOtherUnreachable;
  }
  // Without a lock file (unwritable folder) the check cannot hold: run anyway.
  if (lock_fd_ < 0) return Result::kFirst;

  // Set before the thread starts, because ServeOne reads it there without a lock.
  on_raise_ = std::move(on_raise);
  sockaddr_un addr;
  if (!FillAddress(socket_path_, addr)) return Result::kFirst;
  unlink(socket_path_.c_str());  // left by an instance that crashed; we hold the lock
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return Result::kFirst;
  // bind creates the socket file under the umask, and 077 shuts out other users. The umask belongs
  // to the whole process, so it is put back at once.
  const mode_t old_mask = umask(077);
  const bool bound = bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  umask(old_mask);
  if (!bound || listen(listen_fd_, 4) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return Result::kFirst;
  }
  listener_ = std::thread([this] { Listen(); });
  return Result::kFirst;
}

void SingleInstance::Listen() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ServeOne(client);
    close(client);
  }
}

void SingleInstance::ServeOne(int client) {
  // Only the same user may raise us.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) return;
  char buf[sizeof kRaiseRequest] = {};
  size_t got = 0;
  // A stream may deliver the request in pieces, such as "rai" and then the rest. The stop pipe is
  // watched here as well, so a silent client cannot hold up the destructor's join.
  while (got < sizeof kRaiseRequest - 1) {
    pollfd fds[2] = {{client, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    const ssize_t n = recv(client, buf + got, sizeof kRaiseRequest - 1 - got, 0);
    if (n <= 0) return;
    got += static_cast<size_t>(n);
  }
  if (memcmp(buf, kRaiseRequest, sizeof kRaiseRequest - 1) == 0 && on_raise_) on_raise_();
}

}  // namespace platform
