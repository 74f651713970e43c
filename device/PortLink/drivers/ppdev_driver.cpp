// PtlLpt: the parallel-port driver plug-in over Linux ppdev.  Writes go in
// compatibility mode; reads negotiate the IEEE 1284 reverse channel (ECP,
// then byte, then nibble mode, as the port offers).  The port name maps to
// /dev/parportN through the platform's port names.
#include <portlink/port_drivers.h>

#include <plat/export.h>
#include <plat/last_error.h>
#include <plat/port.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace {

struct PpdevPort {
  int fd = -1;
  int reverseMode = IEEE1284_MODE_NIBBLE;
  int currentMode = -1;
  uint32_t readTimeoutMs = 3000;
  uint32_t writeTimeoutMs = 3000;
};

PpdevPort& ppdevPort() {
  static PpdevPort p;
  return p;
}

bool ppdevNegotiate(int mode) {
  PpdevPort& p = ppdevPort();
  if (p.currentMode == mode) return true;
  int m = mode;
  if (::ioctl(p.fd, PPNEGOT, &m) != 0) return false;
  if (::ioctl(p.fd, PPSETMODE, &m) != 0) return false;
  p.currentMode = mode;
  return true;
}

void ppdevSetTime(uint32_t ms) {
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  ::ioctl(ppdevPort().fd, PPSETTIME, &tv);
}

// A failed open leaves why as the thread's last error, in the codes of the
// serial port (a missing node, one the user may not open, a port that
// another program has claimed), for the user's message.
int refuseOpen(int error) {
  plat::SetLastError(plat::port::errorFromErrno(error));
  return 0;
}

}  // namespace

NV_ENTRY int Ieee1284OpenDriver(const char* portName) {
  PpdevPort& p = ppdevPort();
  if (portName == nullptr) return refuseOpen(EINVAL);
  if (p.fd >= 0) return refuseOpen(EBUSY);
  const std::string device = plat::port::nativeDevice(portName);
  if (device.empty()) return refuseOpen(ENOENT);
  const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return refuseOpen(errno);
  if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0) {
    const int error = errno;
    ::close(fd);
    return refuseOpen(error);
  }
  unsigned modes = 0;
  p.reverseMode = IEEE1284_MODE_NIBBLE;
  if (::ioctl(fd, PPGETMODES, &modes) == 0) {
    if (modes & PARPORT_MODE_ECP) p.reverseMode = IEEE1284_MODE_ECP;
    else if (modes & PARPORT_MODE_PCSPP) p.reverseMode = IEEE1284_MODE_BYTE;
  }
  p.fd = fd;
  p.currentMode = -1;
  if (!ppdevNegotiate(IEEE1284_MODE_COMPAT)) {
    const int error = errno;
    ::ioctl(fd, PPRELEASE);
    ::close(fd);
    p.fd = -1;
    return refuseOpen(error);
  }
  return 1;
}

NV_ENTRY int Ieee1284CloseDriver() {
  PpdevPort& p = ppdevPort();
  if (p.fd < 0) return 0;
  ::ioctl(p.fd, PPRELEASE);
  ::close(p.fd);
  p.fd = -1;
  return 1;
}

NV_ENTRY int Ieee1284DataWrite(const void* buffer, uint32_t length, uint32_t* written) {
  PpdevPort& p = ppdevPort();
  if (written) *written = 0;
  if (p.fd < 0 || buffer == nullptr || !ppdevNegotiate(IEEE1284_MODE_COMPAT)) return 0;
  ppdevSetTime(p.writeTimeoutMs);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(p.fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  if (written) *written = done;
  return done == length;
}

NV_ENTRY int Ieee1284DataRead(void* buffer, uint32_t length, uint32_t* got) {
  PpdevPort& p = ppdevPort();
  if (buffer == nullptr || got == nullptr) return kIeee1284ParameterError;
  *got = 0;
  if (p.fd < 0) return 3;
  if (!ppdevNegotiate(p.reverseMode) && !ppdevNegotiate(IEEE1284_MODE_NIBBLE)) return 3;
  ppdevSetTime(p.readTimeoutMs);
  for (;;) {
    const ssize_t n = ::read(p.fd, buffer, length);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      *got = static_cast<uint32_t>(n);
      return kIeee1284ReadOk;
    }
    if (n == 0 || errno == EAGAIN || errno == ETIMEDOUT) return kIeee1284TimeOut;
    return 3;
  }
}

NV_ENTRY int Ieee1284SetTimeOut(mfp::MfpTimeoutRecord timeouts) {
  PpdevPort& p = ppdevPort();
  if (p.fd < 0) return 0;
  p.readTimeoutMs = timeouts.ReceiveTimer3 ? timeouts.ReceiveTimer3 : 3000;
  p.writeTimeoutMs = timeouts.SendTimer2 ? timeouts.SendTimer2 : 3000;
  return 1;
}
