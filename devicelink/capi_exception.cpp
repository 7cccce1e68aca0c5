/*
 * Turns the stored error code into a fixed text and writes it, with the caller's type and the
 * second stored number, to the trace log.
 */
#include "devicelink/capi_exception.h"

#include "platform/output.h"

std::string CCapiException::GetErrorText() const {
  switch (m_code) {
    case kAbortSignal:
      return "Cannot create abort signal for CAPI RX-thread.";
    case kAutoDisable:
      return "Error using CAPI auto disable feature.";
    default:
      return "An unknown error has occurred.";
  }
}

std::string CCapiException::ReportError(unsigned type) const {
  const std::string text = GetErrorText();
  platform::TraceLog("CCapiException::ReportError(%u): %s (error %u)", type, text.c_str(), m_lastError);
  return text;
}
