#pragma once
// Where the build put the programs under test and the helpers beside a
// test program.
#include <string>

namespace testkit {

// The build's program folder: NORVALENT_PROGRAM_DIR, or "." when unset.
std::string buildProgramFolder();
// A helper program built beside the running test program.
std::string helperPath(const char* name);

}  // namespace testkit
