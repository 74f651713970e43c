#pragma once
// Outside programs the tests compare against (libtiff's tools, netpbm,
// poppler, the suite's own programs), run without a shell.
#include <string>
#include <vector>

namespace testkit {

struct ToolRun {
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string out;    // standard output, unless it went to a file
  std::string err;    // standard error
  bool ok() const { return exitCode == 0; }
};

// Runs argv[0] (searched on PATH unless it names a path) with the other
// arguments.  Standard input is empty; standard output goes to `outFile`
// when one is given.
ToolRun runTool(const std::vector<std::string>& argv, const std::string& outFile = "");

}  // namespace testkit
