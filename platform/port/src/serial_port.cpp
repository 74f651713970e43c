// Serial ports over termios with Win32's line settings and time-outs.
#include <plat/port.h>

#include "terminal_mark.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace plat::port {

uint32_t errorFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBUSY:
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

namespace {

struct BaudRow {
  uint32_t rate;
  speed_t speed;
};
constexpr BaudRow kBaudRows[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool speedOf(uint32_t rate, speed_t& out) {
  for (const BaudRow& r : kBaudRows)
    if (r.rate == rate) {
      out = r.speed;
      return true;
    }
  return false;
}

using SteadyClock = std::chrono::steady_clock;

int64_t remainingMs(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left < 0 ? 0 : left;
}

// Waits until the descriptor is ready for `events`; false on time-out.
// `ms` < 0 waits without limit.
bool waitReady(int fd, short events, int64_t ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = ::poll(&p, 1, ms < 0 ? -1 : static_cast<int>(std::min<int64_t>(ms, 1 << 30)));
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

}  // namespace

SerialPort::~SerialPort() { close(); }

void SerialPort::note(std::string text) { notes_.push_back(std::move(text)); }

bool SerialPort::open(std::string_view portName) {
  if (fd_ >= 0) {
    lastError_ = ERROR_ACCESS_DENIED;
    return false;
  }
  // By name, a pseudo-terminal the name was registered with that is gone
  // reads as a missing port: what stands at its path now is another
  // program's, left alone (neither opened, which its owner would see as a
  // program taking the port, nor locked).
  const std::string device =
      portName.find('/') == std::string_view::npos ? detail::liveDevice(portName) : std::string(portName);
  if (device.empty()) {
    lastError_ = ERROR_FILE_NOT_FOUND;
    return false;
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errorFromErrno(errno);
    return false;
  }
  // Not shared: a second open of the device by a port object fails.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    lastError_ = ERROR_SHARING_VIOLATION;
    return false;
  }
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    lastError_ = errorFromErrno(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  notes_.clear();
  timeouts_ = {};
  dcb_ = Dcb{};
  speed_t current = cfgetospeed(&t);
  for (const BaudRow& r : kBaudRows)
    if (r.speed == current) dcb_.BaudRate = r.rate;
  dcb_.fDtrControl = DTR_CONTROL_ENABLE;
  dcb_.fRtsControl = RTS_CONTROL_ENABLE;
  if (!applyState(dcb_)) {
    const uint32_t e = lastError_;
    close();
    lastError_ = e;
    return false;
  }
  ::tcflush(fd_, TCIOFLUSH);
  lastError_ = 0;
  return true;
}

bool SerialPort::close() {
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  lastError_ = 0;
  return true;
}

bool SerialPort::setup(uint32_t inQueue, uint32_t outQueue) {
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  inQueue_ = inQueue;
  outQueue_ = outQueue;
  lastError_ = 0;
  return true;
}

bool SerialPort::getState(Dcb& out) const {
  if (fd_ < 0) return false;
  out = dcb_;
  return true;
}

bool SerialPort::setState(const Dcb& dcb) {
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  if (!applyState(dcb)) return false;
  dcb_ = dcb;
  lastError_ = 0;
  return true;
}

bool SerialPort::applyState(const Dcb& dcb) {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    lastError_ = errorFromErrno(errno);
    return false;
  }
  speed_t speed;
  if (!speedOf(dcb.BaudRate, speed) || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
      dcb.StopBits > TWOSTOPBITS || dcb.fRtsControl > RTS_CONTROL_TOGGLE || dcb.fDtrControl > DTR_CONTROL_HANDSHAKE) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return false;
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  t.c_cflag &= ~CSIZE;
  t.c_cflag |= dcb.ByteSize == 5 ? CS5 : dcb.ByteSize == 6 ? CS6 : dcb.ByteSize == 7 ? CS7 : CS8;
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (dcb.Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (dcb.Parity != NOPARITY) t.c_iflag |= INPCK;
  t.c_cflag &= ~CSTOPB;
  if (dcb.StopBits == TWOSTOPBITS) t.c_cflag |= CSTOPB;
  if (dcb.StopBits == ONE5STOPBITS) {
    // 1.5 stop bits exist only with 5 data bits on Win32; Linux sends 2.
    t.c_cflag |= CSTOPB;
    note("StopBits: 1.5 stop bits sent as 2");
  }
  // The kernel's hardware flow covers both directions: CTS output flow or
  // RTS handshake switch it on.
  const bool hardwareFlow = dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
  t.c_cflag &= ~CRTSCTS;
  if (hardwareFlow) t.c_cflag |= CRTSCTS;
  if (dcb.fRtsControl == RTS_CONTROL_TOGGLE) note("RtsControl: toggle is not available; RTS stays on");
  if (dcb.fOutxDsrFlow) note("OutxDsrFlow: DSR output flow is not available");
  if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE) note("DtrControl: DTR handshake is not available; DTR stays on");
  if (dcb.fDsrSensitivity) note("DsrSensitivity: input is not gated by DSR");
  const bool set = ::tcsetattr(fd_, TCSANOW, &t) == 0;
  const int setError = errno;
  // A pseudo-terminal keeps 8 data bits and no parity whatever it is told
  // (and the C library may call that a failure when nothing else changed).
  termios taken{};
  const bool readBack = ::tcgetattr(fd_, &taken) == 0;
  constexpr tcflag_t kKeptByDevice = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
  const bool restTaken = readBack && cfgetospeed(&taken) == speed && taken.c_iflag == t.c_iflag &&
                         taken.c_lflag == t.c_lflag && taken.c_oflag == t.c_oflag &&
                         (taken.c_cflag & ~kKeptByDevice) == (t.c_cflag & ~kKeptByDevice);
  if (!set && !(setError == EINVAL && restTaken)) {
    lastError_ = errorFromErrno(setError);
    return false;
  }
  if (readBack) {
    if ((taken.c_cflag & CSIZE) != (t.c_cflag & CSIZE)) note("ByteSize: the device keeps its own data bits");
    if ((taken.c_cflag & (PARENB | PARODD | CMSPAR)) != (t.c_cflag & (PARENB | PARODD | CMSPAR)))
      note("Parity: the device keeps its own parity");
    if ((taken.c_cflag & CSTOPB) != (t.c_cflag & CSTOPB)) note("StopBits: the device keeps its own stop bits");
    if ((taken.c_cflag & CRTSCTS) != (t.c_cflag & CRTSCTS)) note("CtsFlow: the device has no hardware flow");
  }
  // The modem lines; a pseudo-terminal has none.
  auto setLine = [&](int bit, bool on, const char* name) {
    int bits = bit;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0)
      note(std::string(name) + ": the device has no modem lines (" + std::strerror(errno) + ")");
  };
  if (!hardwareFlow) setLine(TIOCM_RTS, dcb.fRtsControl != RTS_CONTROL_DISABLE, "RtsControl");
  setLine(TIOCM_DTR, dcb.fDtrControl != DTR_CONTROL_DISABLE, "DtrControl");
  return true;
}

bool SerialPort::getTimeouts(CommTimeouts& out) const {
  if (fd_ < 0) return false;
  out = timeouts_;
  return true;
}

bool SerialPort::setTimeouts(const CommTimeouts& t) {
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  timeouts_ = t;
  lastError_ = 0;
  return true;
}

bool SerialPort::read(void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  lastError_ = 0;
  if (count == 0) return true;
  const CommTimeouts& t = timeouts_;
  auto* out = static_cast<uint8_t*>(buffer);
  const bool immediate =
      t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
  const bool firstByteWait = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                             t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD;
  const auto start = SteadyClock::now();
  int64_t totalMs = -1;
  if (firstByteWait) totalMs = t.ReadTotalTimeoutConstant;
  else if (!immediate && (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0))
    totalMs = static_cast<int64_t>(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
  const auto deadline = start + std::chrono::milliseconds(totalMs < 0 ? 0 : totalMs);
  const bool useInterval = !immediate && !firstByteWait && t.ReadIntervalTimeout != 0;

  while (got < count) {
    int64_t wait = totalMs < 0 ? -1 : remainingMs(deadline);
    if (immediate) wait = 0;
    if (useInterval && got > 0)
      wait = wait < 0 ? t.ReadIntervalTimeout : std::min<int64_t>(wait, t.ReadIntervalTimeout);
    if (!waitReady(fd_, POLLIN, wait)) break;  // time-out
    const ssize_t n = ::read(fd_, out + got, count - got);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      // A pseudo-terminal whose other side is closed reads as EIO: no data.
      if (errno == EIO) {
        if (totalMs < 0 && !immediate) {
          lastError_ = ERROR_GEN_FAILURE;
          return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(remainingMs(deadline), 5)));
        if (remainingMs(deadline) == 0) break;
        continue;
      }
      lastError_ = errorFromErrno(errno);
      return false;
    }
    if (n == 0) {
      if (totalMs >= 0 && remainingMs(deadline) == 0) break;
      continue;
    }
    got += static_cast<uint32_t>(n);
    if (firstByteWait || immediate) {
      // Take what else is there at once, then return.
      const ssize_t more = ::read(fd_, out + got, count - got);
      if (more > 0) got += static_cast<uint32_t>(more);
      break;
    }
  }
  return true;
}

bool SerialPort::write(const void* buffer, uint32_t count, uint32_t& written) {
  written = 0;
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  lastError_ = 0;
  const CommTimeouts& t = timeouts_;
  int64_t totalMs = -1;
  if (t.WriteTotalTimeoutMultiplier != 0 || t.WriteTotalTimeoutConstant != 0)
    totalMs = static_cast<int64_t>(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(totalMs < 0 ? 0 : totalMs);
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (written < count) {
    const ssize_t n = ::write(fd_, in + written, count - written);
    if (n > 0) {
      written += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      lastError_ = errorFromErrno(errno);
      return false;
    }
    if (!waitReady(fd_, POLLOUT, totalMs < 0 ? -1 : remainingMs(deadline))) break;  // time-out
  }
  return true;
}

bool SerialPort::purge() {
  if (fd_ < 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  ::tcflush(fd_, TCIOFLUSH);
  lastError_ = 0;
  return true;
}

}  // namespace plat::port
