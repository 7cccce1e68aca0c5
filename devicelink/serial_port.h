// Transport over a serial line (termios). The device port contains one but this
// system never opens it; tests drive it over a pseudo-terminal pair.
//
// Threads: as CPortBase. The derived class provides OnRxByte and closes in its
// destructor.
#pragma once

#include <string>

#include "devicelink/port_base.h"

class CSerialPort : public CPortBase {
 public:
  enum OpenResult {
    kOpened = 0,
    kDeviceFailed = 1,
    kThreadsFailed = 2,
    kTimeoutsFailed = 16,
    kReadConfigFailed = 32,
    kWriteConfigFailed = 33,
    kBadHandshake = 34,
  };

  CSerialPort() = default;
  CSerialPort(uint32_t port_number, uint32_t baud, uint32_t handshake, bool overlapped, uint32_t history_size)
      : CPortBase(port_number, baud, handshake, overlapped, history_size) {}

  // The device opened: by default "/dev/ttyS<n-1>" for port number n (COM1 is
  // the first serial line).
  std::string DeviceName() const;
  void SetDeviceName(std::string path) { m_DeviceName = std::move(path); }

  int Open() override;

 private:
  std::string m_DeviceName;
};
