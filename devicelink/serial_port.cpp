#include "devicelink/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t BaudConstant(uint32_t baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

}  // namespace

std::string CSerialPort::DeviceName() const {
  if (!m_DeviceName.empty()) return m_DeviceName;
  return "/dev/ttyS" + std::to_string(m_PortNumber > 0 ? m_PortNumber - 1 : 0);
}

int CSerialPort::Open() {
  if (IsOpen() || IsBroken()) {
    try {
      Close();
    } catch (const CPortException&) {
    }
  }
  const int fd = ::open(DeviceName().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return kDeviceFailed;
  ::ioctl(fd, TIOCEXCL);  // not shared
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return kReadConfigFailed;
  }
  // Checked while the configuration is set up: a device that does not open
  // reports that first.
  if (m_Handshake > kHandshakeRtsCts) {
    ::close(fd);
    return kBadHandshake;
  }
  // Raw 8N1; reads return each byte as it arrives (the reader polls first).
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  switch (m_Handshake) {
    case kHandshakeXonXoff:
      tio.c_iflag |= IXON | IXOFF;
      tio.c_cc[VSTART] = 0x11;
      tio.c_cc[VSTOP] = 0x13;
      break;
    case kHandshakeRtsCts:
      tio.c_cflag |= CRTSCTS;
      break;
    default:
      break;
  }
  const speed_t speed = BaudConstant(m_Baud);
  if (speed == B0 || ::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
      ::tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    return kWriteConfigFailed;
  }
  int dtr = TIOCM_DTR;
  ::ioctl(fd, TIOCMBIS, &dtr);  // not every line has modem signals (a pty has none)
  if (!StartWithHandles(fd, fd)) return kThreadsFailed;
  return kOpened;
}
