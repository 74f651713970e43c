#pragma once
// The text of "DevSim --help": its options and the fault plan's syntax.
#include <string>

namespace devsim {

std::string DevSimHelp();

}  // namespace devsim
