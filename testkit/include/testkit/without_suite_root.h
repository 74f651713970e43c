#pragma once
// Runs a body in a child process that has no suite root: HOME,
// NORVALENT_ROOT and XDG_DATA_HOME unset, and a user id the user database
// does not know (so no home is found there either), started in a fresh
// folder of /tmp.  What the body left in that folder is named, so that a
// test shows nothing lands where a program was started.  Only root can take
// an unknown user id: a test skips itself when canRunWithoutSuiteRoot() is
// false.
#include <functional>
#include <string>

namespace testkit {

struct RunWithoutSuiteRoot {
  int status = -1;         // the body's exit code; 100 + the signal when killed, -1 without a child
  std::string leftBehind;  // what the body made in its start folder, one path a line, "" for nothing
};

bool canRunWithoutSuiteRoot();
RunWithoutSuiteRoot runWithoutSuiteRoot(const std::function<int()>& body);

}  // namespace testkit
