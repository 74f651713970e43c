#pragma once
// What a program keeps at a forced end (a logout) that the user changed but
// could not save or send: a new file of the suite root's "unsent" folder,
// never one already there, readable by the user alone.
#include <plat/export.h>

#include <string>

namespace plat::unsent {

// The suite root's "unsent" folder ("" without a suite root).
PLAT_EXPORT std::string folder();
// The local date and time as YYYYMMDD-HHMMSS, for the files' names.
PLAT_EXPORT std::string stamp();
// Makes `<stem>.<extension>` in `folder`, or `<stem>-2.<extension>` and on
// when the name is taken: a new empty file (mode 0600), made exclusively,
// so that nothing already there is replaced.  "" when none could be made.
PLAT_EXPORT std::string takeNewFile(const std::string& folder, const std::string& stem, const std::string& extension);

}  // namespace plat::unsent
