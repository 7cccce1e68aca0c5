// One running instance per user and program name.
//
// The first instance holds an exclusive lock on "<runtime>/<name>.lock" (released
// by the kernel when the process ends, so a crash leaves nothing stale) and
// listens on the local socket "<runtime>/<name>.sock". A later start finds the
// lock taken, connects to that socket and asks the first instance to come to the
// front. <runtime> is $XDG_RUNTIME_DIR, else the user's cache folder.
//
// Owned by the caller; Acquire is called once, from one thread. The bring-to-front
// callback runs on the listener thread, which the destructor stops and joins.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace platform {

class SingleInstance {
 public:
  enum class Result {
    kFirst,             // this is the only instance; it now holds the lock
    kOtherRaised,       // another instance runs and was asked to come to the front
    kOtherUnreachable,  // another instance runs but could not be reached
  };

  explicit SingleInstance(std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // `on_raise` is called (on the listener thread) each time a later start asks
  // this instance to come to the front; it must only post to the UI thread.
  Result Acquire(std::function<void()> on_raise);

  // Folder of the lock and socket files.
  static std::string RuntimeFolder();

 private:
  void Listen();
  void ServeOne(int client);

  std::string name_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::string socket_path_;
  std::function<void()> on_raise_;
  std::thread listener_;
};

}  // namespace platform
