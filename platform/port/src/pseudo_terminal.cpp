// Pseudo-terminals registered under a port name.
#include <plat/port.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace plat::port {

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::create() {
  close();
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return false;
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return false;
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    ::close(master);
    return false;
  }
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  master_ = master;
  keepSlave_ = slave;
  slavePath_ = name;
  return true;
}

bool PseudoTerminal::registerAs(std::string_view portName) {
  if (master_ < 0) return false;
  // The name stands for this terminal only, not for a later one given its
  // path once this process is gone (registerPort marks a terminal's name).
  if (!registerPort(portName, slavePath_)) return false;
  portName_ = portName;
  return true;
}

void PseudoTerminal::close() {
  // A name another pair took over since stays with that pair.
  if (!portName_.empty() && nativeDevice(portName_) == slavePath_) registerPort(portName_, "");
  portName_.clear();
  if (keepSlave_ >= 0) ::close(keepSlave_);
  if (master_ >= 0) ::close(master_);
  keepSlave_ = master_ = -1;
  slavePath_.clear();
}

}  // namespace plat::port
