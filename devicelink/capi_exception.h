// CCapiException: raised by CCapiApplication::Open when the receive thread
// cannot be set up; caught by whoever opens the link and reported there.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class CCapiException : public std::exception {
 public:
  static constexpr uint32_t kAbortSignal = 1;
  static constexpr uint32_t kAutoDisable = 16;

  CCapiException(uint32_t code, uint32_t lastError) : m_code(code), m_lastError(lastError) {}

  uint32_t Code() const { return m_code; }
  uint32_t LastError() const { return m_lastError; }
  // The text for the code: codes 1 and 16 have their own, others a standard one.
  std::string GetErrorText() const;
  // Shows the text with the caller's message-box type (through the output
  // functions, which show nothing in this program); returns the text shown.
  std::string ReportError(unsigned type) const;
  const char* what() const noexcept override { return "CCapiException"; }

 private:
  uint32_t m_code;
  uint32_t m_lastError;
};
