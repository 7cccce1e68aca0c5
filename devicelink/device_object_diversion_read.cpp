/*
 * Paces one blocking read and returns the request's result unchanged; a failed request does not
 * shorten the wait.
 */
#include "devicelink/device_object_diversion_read.h"

#include <algorithm>

#include "platform/clock.h"

namespace devicelink {

int RunExternalDiversionRead(const std::function<int()>& request, const std::function<void(int)>& post) {
  platform::Clock& clock = platform::Clock::Default();
  const auto start = clock.Now();
  clock.Sleep(platform::Clock::Duration(4000));
  const int result = request();
  int progress = 40;
  if (post) post(progress);
  // The 20 s include the first pause and the request; ten steps take progress from 40 to 100,
  // which then repeats.
  while (clock.Now() - start < platform::Clock::Duration(20000)) {
    clock.Sleep(platform::Clock::Duration(50));
    progress = std::min(progress + 6, 100);
    if (post) post(progress);
  }
  return result;
}

}  // namespace devicelink
