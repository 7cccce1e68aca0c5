// The message printer and the library's optional trace sink.
//
// The printer keeps one buffer for the whole process (installed with
// CapiTraceStart); its functions serialise on an internal lock, so any thread
// may call them. Nothing is printed until a buffer and a callback are given.
// The sink pointer gpIsdn2Trace is NULL in this system: every library trace
// call then returns at once.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "isdnlib/capi_types.h"
#include "platform/mutex.h"

// Kinds passed to the printer callback.
enum CapiTraceKind { kTraceBanner = 0, kTraceMessage = 1, kTraceText = 2 };

using CapiTraceCallback = void (*)(const char* text, int kind, CAPIMSG message);

// Installs the printer's buffer (of `size` bytes, not owned, must outlive its
// use; NULL removes it) and callback, and prints the banner when both are given.
void CapiTraceStart(char* buffer, std::size_t size, CapiTraceCallback callback);
// Prints one message as text (kind 1); reads at most the message's total length.
void CapiTraceMessage(CAPIMSG message);
// Formats free text into the buffer and hands it to the callback (kind 2).
void CapiTracePrintfCallback(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the text form of `message` (as CapiTraceMessage does) into `out`.
void CapiFormatMessage(CAPIMSG message, std::string* out);

// Abstract trace sink. Owned by whoever installs it in gpIsdn2Trace; all
// operations are thread-safe.
class CIsdn2Trace {
 public:
  CIsdn2Trace() = default;
  virtual ~CIsdn2Trace() = default;
  CIsdn2Trace(const CIsdn2Trace&) = delete;
  CIsdn2Trace& operator=(const CIsdn2Trace&) = delete;

  virtual bool Open();
  virtual void Close();
  virtual void Write(const char* text) = 0;

  void SetLevel(int level, bool on);
  int Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int TraceLevel(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void TraceMessage(CAPIMSG message);

  // The data-trace switch: DATA_B3 messages are printed only while it is on.
  void SetDataTrace(bool on) { m_bDataTrace = on; }

  static constexpr std::size_t kMessageBufferSize = 9216;
  static constexpr std::size_t kLineBufferSize = 4096;

 private:
  static void Callback(const char* text, int kind, CAPIMSG message);
  int WriteFormatted(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  std::atomic<unsigned> m_nLevelMask{7};
  std::atomic<bool> m_bDataTrace{true};
  platform::Mutex m_cs;
  std::vector<char> m_Buffer GUARDED_BY(m_cs);
};

extern std::atomic<CIsdn2Trace*> gpIsdn2Trace;

// Library trace lines: go to gpIsdn2Trace when one is installed.
int Isdn2TraceLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Isdn2TraceMessage(CAPIMSG message);
