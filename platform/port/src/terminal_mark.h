#pragma once
// Whom a pseudo-terminal's port name belongs to.  A pseudo-terminal never
// comes back once its device end is closed: the kernel gives its number,
// and so its path, to the next one made.  So a name registered for one is
// kept with a mark beside it ("...\Ports\Terminals"): the path, the pid
// namespace of the process that registered it, and that process (its pid
// and start time).  The terminal lives as long as that process holds it;
// once the process is gone, the name's registration has outlived its
// terminal (a killed program, a registry of another root), and an open by
// the name neither opens nor locks a later terminal that another program
// made under the freed path.
#include <string>
#include <string_view>

namespace plat::port::detail {

// The device `portName` stands for now (nativeDevice), or "" when there is
// none or it is the path of a terminal whose registrar is gone, or whose
// pid now belongs to another process.  The name opens as written when it
// has no mark, when its mark is for another path (the name was registered
// anew by a writer that keeps no marks, such as an older build or a hand
// edit) or one this build cannot read, and when the registrar's pid
// namespace is not this process's, or this process's /proc is not its own
// namespace's: then the registrar cannot be looked up here.
std::string liveDevice(std::string_view portName);

}  // namespace plat::port::detail
