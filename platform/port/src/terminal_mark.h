#pragma once
// Whom a pseudo-terminal's port name belongs to.  A pseudo-terminal never
// comes back once its device end is closed: the kernel gives its number,
// and so its path, to the next one made.  So a name registered for one is
// kept with a mark beside it ("...\Ports\Terminals"): the path and the
// process that registered it (its pid and start time).  The terminal lives
// as long as that process holds it; once the process is gone, the name's
// registration has outlived its terminal (a killed program, a registry of
// another root), and an open by the name neither opens nor locks a later
// terminal that another program made under the freed path.
#include <string>
#include <string_view>

namespace plat::port::detail {

// Whether `device`, the path `portName` stands for now, is still the one
// the name was registered for.  True when the name has no mark, when its
// mark is for another path (the name was registered anew by a writer that
// keeps no marks, such as an older build or a hand edit) or one this build
// cannot read, and while the marked registrar runs.  False once that
// process is gone, or another one has its pid.
bool standsFor(std::string_view portName, const std::string& device);

}  // namespace plat::port::detail
