#pragma once
// Device ports: the Windows port names ("COM1", "LPT1", "USB001") mapped to
// native devices, serial ports with Win32's line settings (DCB) and
// time-outs (COMMTIMEOUTS) over termios, and pseudo-terminals registered
// under a port name, so that a simulated device can stand behind a serial
// port.
//
// A port name maps to a device through the registry value of that name under
// HKEY_LOCAL_MACHINE "SOFTWARE\Norvalent\Platform\Ports" (a native path);
// without one the plain defaults apply: COMn is /dev/ttyS(n-1), LPTn is
// /dev/parport(n-1); USB names have no default.
#include <plat/export.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::port {

inline constexpr const char* kPortsKey = "SOFTWARE\\Norvalent\\Platform\\Ports";

// The native device of a port name ("" when none is known).  Names compare
// without regard to case.
PLAT_EXPORT std::string nativeDevice(std::string_view portName);

// Registers `portName` as standing for `devicePath`, whatever device is
// there when it is opened (or removes it when the path is empty).  A
// pseudo-terminal's slave is the registering process's: the name stands for
// it while that process runs, and once the process is gone an open of the
// name fails as for a missing device (the kernel gives the path to the next
// terminal made).  False when the registry cannot be written; then the name
// is not registered.
PLAT_EXPORT bool registerPort(std::string_view portName, std::string_view devicePath);

// The COM names in use: registered ones whose device exists and the default
// ones (COM1 .. COM32) whose device opens as a terminal, in number order.
PLAT_EXPORT std::vector<std::string> comPortsInUse();

// ---- serial ports

// Parity and stop bits as Win32 numbered them.
enum : uint8_t { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum : uint8_t { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };
// RTS and DTR control.
enum : uint8_t { RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2, RTS_CONTROL_TOGGLE = 3 };
enum : uint8_t { DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2 };

inline constexpr uint32_t MAXDWORD = 0xFFFFFFFFu;

// The line settings used here.
struct Dcb {
  uint32_t BaudRate = 9600;
  bool fOutxCtsFlow = false;
  bool fOutxDsrFlow = false;
  uint8_t fDtrControl = DTR_CONTROL_ENABLE;
  bool fDsrSensitivity = false;
  uint8_t fRtsControl = RTS_CONTROL_ENABLE;
  uint8_t ByteSize = 8;
  uint8_t Parity = NOPARITY;
  uint8_t StopBits = ONESTOPBIT;
};

// Time-outs in milliseconds, with Win32's semantics:
// - read: the total limit is multiplier x bytes + constant (none when both
//   are 0); the interval limit ends a read when the gap after a byte exceeds
//   it (none when 0).  Interval MAXDWORD with both totals 0 returns at once
//   with what is there; interval and multiplier MAXDWORD with a constant
//   waits up to the constant for the first byte and returns what is there.
// - write: the total limit is multiplier x bytes + constant (none when both
//   are 0).
// A time-out is no failure: the call succeeds with the bytes moved so far.
struct CommTimeouts {
  uint32_t ReadIntervalTimeout = 0;
  uint32_t ReadTotalTimeoutMultiplier = 0;
  uint32_t ReadTotalTimeoutConstant = 0;
  uint32_t WriteTotalTimeoutMultiplier = 0;
  uint32_t WriteTotalTimeoutConstant = 0;
};

// Error codes kept as Win32's numbers.
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;

// The error code of a failed system call on a device (its errno): a missing
// node or one whose device is unplugged ERROR_FILE_NOT_FOUND, a node the user
// may not open ERROR_ACCESS_DENIED, a device another program holds
// ERROR_SHARING_VIOLATION.  Every port driver tells why an open failed in
// these codes, so that the user is told the same whatever the port.
PLAT_EXPORT uint32_t errorFromErrno(int errnoValue);

class PLAT_EXPORT SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the port (a port name, or a native path), not shared: a second
  // open of the same device in any process fails with a sharing violation.
  // The line starts raw, 8 data bits, no parity, one stop bit.
  bool open(std::string_view portName);
  bool close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // SetupComm: the driver's queue sizes (recorded; the kernel's own queues
  // serve).
  bool setup(uint32_t inQueue, uint32_t outQueue);

  bool getState(Dcb& out) const;
  // SetCommState.  Lines the device lacks (a pseudo-terminal has no modem
  // lines; Linux has no DSR flow) are recorded in notes() and do not fail.
  bool setState(const Dcb& dcb);
  bool getTimeouts(CommTimeouts& out) const;
  bool setTimeouts(const CommTimeouts& t);

  bool read(void* buffer, uint32_t count, uint32_t& got);
  bool write(const void* buffer, uint32_t count, uint32_t& written);

  // Discards what waits in the queues (PurgeComm).
  bool purge();

  // The error code of the most recent operation (0 after a success).
  uint32_t lastError() const { return lastError_; }
  // Settings the line could not take, one text each, newest last.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  bool applyState(const Dcb& dcb);
  void note(std::string text);

  int fd_ = -1;
  Dcb dcb_;
  CommTimeouts timeouts_;
  uint32_t inQueue_ = 0;
  uint32_t outQueue_ = 0;
  uint32_t lastError_ = 0;
  std::vector<std::string> notes_;
};

// ---- pseudo-terminals

// A pseudo-terminal pair: the master side for a simulated device, the slave
// side opened by SerialPort under the registered port name.  The
// registration is removed with the object, unless another pair has been
// registered under the name since.
class PLAT_EXPORT PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates the pair; the slave is raw.  False on failure.
  bool create();
  // Registers the slave under `portName` ("COM7").  The name stands for this
  // terminal only: once this process is gone, an open of the name fails as
  // for a missing device, even when a later terminal was given its path.
  bool registerAs(std::string_view portName);
  void close();

  int masterFd() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  const std::string& portName() const { return portName_; }

 private:
  int master_ = -1;
  int keepSlave_ = -1;  // keeps the slave side alive between opens
  std::string slavePath_;
  std::string portName_;
};

}  // namespace plat::port
