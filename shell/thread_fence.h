// Qt hands events between threads through locks the thread checker cannot
// see. Passing this fence after an event is made and before it is read shows
// the checker the order Qt's queue guarantees; outside checked builds it does
// nothing.
#pragma once

#include <mutex>

namespace shell {

#if defined(__SANITIZE_THREAD__)
#define SHELL_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SHELL_THREAD_CHECKED 1
#endif
#endif

inline void CrossThreadFence() {
#ifdef SHELL_THREAD_CHECKED
  static std::mutex* fence = new std::mutex;
  std::lock_guard<std::mutex> lock(*fence);
#endif
}

}  // namespace shell
