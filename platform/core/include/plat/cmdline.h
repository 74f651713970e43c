#pragma once
// Command lines handed over as one string, with the Windows quoting rules.
#include <plat/export.h>

#include <string>
#include <string_view>
#include <vector>

namespace plat::cmdline {

// Splits a command line into arguments.  When `withProgram` is set, the first
// token is the program name and takes no backslash processing (as the
// platform's own parser does).
PLAT_EXPORT std::vector<std::string> split(std::string_view line, bool withProgram = false);

// Quotes one argument so that split() gives it back unchanged.
PLAT_EXPORT std::string quote(std::string_view arg);

// Joins arguments into one command line (the inverse of split).
PLAT_EXPORT std::string join(const std::vector<std::string>& args);

}  // namespace plat::cmdline
