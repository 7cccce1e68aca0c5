// The command workers of the main dialog: one thread at a time, owned and
// joined here, never detached. A second start while one runs is refused, so
// two commands never touch the document and the device link side by side.
//
// Start, Join and the destructor are called on the UI thread; Busy from any
// thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace shell {

class WorkerSet {
 public:
  WorkerSet() = default;
  ~WorkerSet() { Join(); }
  WorkerSet(const WorkerSet&) = delete;
  WorkerSet& operator=(const WorkerSet&) = delete;

  // Runs `work` on a new thread, then `after` on it once the set counts as
  // idle again (a chained step may start the next worker from there). False,
  // and nothing runs, while another worker is busy.
  bool Start(std::function<void()> work, std::function<void()> after = {}) {
    if (busy_.exchange(true)) return false;
    // The thread before has cleared its flag: it is at most returning.
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread([this, work = std::move(work), after = std::move(after)] {
      work();
      busy_.store(false);
      if (after) after();
    });
    return true;
  }
  bool Busy() const { return busy_.load(); }
  // Waits for the running worker, if any.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> busy_{false};
  std::thread thread_;
};

}  // namespace shell
