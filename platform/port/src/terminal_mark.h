#pragma once
// The mark of the terminal a port name was registered for.  A pseudo-
// terminal never comes back once its device end is closed: the kernel gives
// its number, and so its path, to the next one made.  The name stands for
// the terminal it was registered with only, so that a program still holding
// the name (its registration outlived the terminal: a root whose owner was
// killed, a registry of another root) neither opens nor locks a later
// terminal that another program made under the freed path.
#include <string>
#include <string_view>

namespace plat::port::detail {

// The mark of the device `fd` holds open: its device number, its inode and
// the time the inode was made ("" when it cannot be read).
std::string markOf(int fd);
// Keeps `mark` as the one of `portName`'s device; "" forgets it.
bool keepMark(std::string_view portName, const std::string& mark);
// Whether the device `fd` (opened through `portName`) is the one the name
// was registered with: true when the name has no mark (a device that stays,
// such as a serial port, which may be unplugged and plugged back).
bool standsFor(std::string_view portName, int fd);

}  // namespace plat::port::detail
