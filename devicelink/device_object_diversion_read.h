// The timing of the device object's read of the exchange's call forwardings:
// 4000 ms pause, the request, then progress reports every 50 ms until 20 s
// have passed since the start (the device's records arrive meanwhile on the
// reader thread). Progress values start at 40, grow by 6 and are capped at 100.
//
// Runs on the calling worker thread; all pauses go through the clock.
#pragma once

#include <functional>

namespace devicelink {

constexpr unsigned kProgressMessage = 1041;

// `request` sends reqGetExternalDiversion and returns its result; `post`
// (may be empty) receives each progress value. Returns the request's result.
int RunExternalDiversionRead(const std::function<int()>& request, const std::function<void(int)>& post);

}  // namespace devicelink
