#pragma once
// The options every program of the suite answers: --help (its usage, exit 0)
// and --version (exit 0); an option the program does not know ends it with a
// message and exit status 2 before it does anything else.  Arguments that do
// not begin with "-" (file names, Win32-style "/X" switches, texts) are the
// program's own and pass untouched.
#include <plat/export.h>

#include <initializer_list>
#include <string_view>

namespace plat::options {

// One of the program's own switches ("-n", "--port"); compared without
// regard to case, as the programs' own parsers do.
struct Switch {
  std::string_view name;
  std::string_view about = {};
  bool takesValue = false;  // the next argument is its value
};

struct Usage {
  std::string_view program = {};    // "SampleFax"
  std::string_view arguments = {};  // the usage line after the name: "[FILE]"
  std::string_view about = {};      // what the program does, one sentence
  std::initializer_list<Switch> switches = {};
  // Only the first argument can be a switch: the later ones are data (a job
  // title, a text, a path split at its blanks).
  bool firstOnly = false;
  // The program reads every argument beginning with a single "-" itself
  // (and answers those it does not know in its own way); "--" options are
  // still checked here.
  bool ownsDashSwitches = false;
  // Qt's own switches ("-platform NAME", "-style NAME", "-reverse", ...)
  // are accepted, for programs that hand their arguments to Qt.
  bool qt = false;
  // A program that keeps its files in the suite root: once the arguments
  // ask it to run, the suite root is checked as plat::ui::Application's
  // start checks it (path::suiteRootRefusal).  A missing root is made; no
  // root at all (no home folder, no NORVALENT_ROOT), or one that cannot be
  // made or written, is refused in the words Application uses, with status
  // 1, before any file is written.  Set too by programs that start through
  // Application later (DataKeeper's service, gatedbsvc's switches), so that
  // they are refused before they write anything of their own.
  bool needsSuiteRoot = false;
};

enum class Verdict { Run, Help, Version, Unknown };

// What the arguments ask (argv[0] is the program); `offending` gets the
// unknown option.
PLAT_EXPORT Verdict judge(int argc, const char* const* argv, const Usage& usage, std::string_view* offending = nullptr);

// Answers --help and --version and refuses an unknown option (and a start
// without the suite root it needs), each by ending the process; returns
// when the program is to run on.
PLAT_EXPORT void answer(int argc, const char* const* argv, const Usage& usage);

// The suite's version ("1.0.0").
PLAT_EXPORT std::string_view suiteVersion();

}  // namespace plat::options
