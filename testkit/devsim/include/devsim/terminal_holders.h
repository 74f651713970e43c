#pragma once
// Who holds a terminal: the processes of this machine, other than this one,
// with a descriptor open on a character device, so that a port open that
// fails because the port is locked says which program has it.
#include <string>

namespace devsim {

// One line a holder, "pid 123 Switchboard (suite root /x/y)"; "" when no
// other process holds `device` (or it is no character device).  Matched by
// the device number, so that a holder that opened the path before it was
// given to a new terminal counts too.
std::string TerminalHolders(const std::string& device);

}  // namespace devsim
