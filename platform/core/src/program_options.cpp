/*
 * Judges a program's command line before the program proper starts, and answers help, version and
 * unknown switches itself. answer() has judge() walk the arguments and turn them into a verdict
 * without printing, then acts on it. It comes back to its caller only for Run, once a required
 * suite root is not refused; the other ways out end the process. Help and version go to stdout
 * with exit code 0, a refused root to stderr with 1, and an unknown switch to stderr with 2.
 */
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/suite_root_check.h>
#include <plat/text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef NORVALENT_VERSION
#define NORVALENT_VERSION "0.0.0"
#endif

namespace plat::options {

namespace {

// Qt's own switches, with whether they take a value.
constexpr Switch kQtSwitches[] = {
    {"-platform", {}, true},
    {"-platformpluginpath", {}, true},
    {"-platformtheme", {}, true},
    {"-plugin", {}, true},
    {"-qwindowgeometry", {}, true},
    {"-qwindowicon", {}, true},
    {"-qwindowtitle", {}, true},
    {"-style", {}, true},
    {"-stylesheet", {}, true},
    {"-session", {}, true},
    {"-display", {}, true},
    {"-geometry", {}, true},
    {"-reverse"},
    {"-widgetcount"},
    {"-nograb"},
    {"-dograb"},
    {"-sync"},
};

// The program's own switches match without regard to case and come first, so one listed in both
// tables follows the program's entry. Qt's match exactly. The result points into a table and is
// null for no match.
const Switch* find(std::string_view arg, const Usage& usage) {
  for (const Switch& s : usage.switches)
    if (plat::text::iequals(arg, s.name)) return &s;
  if (usage.qt)
    for (const Switch& s : kQtSwitches)
      if (arg == s.name) return &s;
  return nullptr;
}

// The name the program was started by: a link's name for a program
// installed under several names ("LumoView" for the viewer), else its own.
std::string_view calledAs(int argc, const char* const* argv, const Usage& u) {
  // argv may hold no name at all, or an empty one.
  if (argc < 1 || !argv[0] || !*argv[0]) return u.program;
  std::string_view path = argv[0];
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void printUsage(std::string_view name, const Usage& u) {
  std::string text = "Usage: " + std::string(name);
  if (!u.arguments.empty()) text += " " + std::string(u.arguments);
  text += "\n";
  if (!u.about.empty()) text += std::string(u.about) + "\n";
  text += "\nOptions:\n";
  auto line = [&](std::string_view name, std::string_view about) {
    std::string left = "  " + std::string(name);
    // Descriptions start at column 20, and a longer name still gets two spaces: "  --help" (8
    // characters) is padded to 20, while 25 characters become 27.
    left.resize(std::max<size_t>(left.size() + 2, 20), ' ');
    text += left + std::string(about) + "\n";
  };
  for (const Switch& s : u.switches) line(std::string(s.name) + (s.takesValue ? " VALUE" : ""), s.about);
  line("--help", "show this help and end");
  line("--version", "show the version and end");
  std::fputs(text.c_str(), stdout);
}

}  // namespace

std::string_view suiteVersion() { return NORVALENT_VERSION; }

Verdict judge(int argc, const char* const* argv, const Usage& usage, std::string_view* offending) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i] ? argv[i] : "";
    if (a == "--") break;
    if (a == "--help") return Verdict::Help;
    if (a == "--version") return Verdict::Version;
    // A lone "-" counts as a plain argument, and a[1] below needs the second character.
    const bool isOption = a.size() > 1 && a[0] == '-';
    if (isOption) {
      if (const Switch* s = find(a, usage)) {
        // The value is stepped over unjudged: with Qt's switches on, "-style --help" runs the
        // program.
        if (s->takesValue) ++i;
      } else if (a[1] == '-' || !usage.ownsDashSwitches) {
        // A "--" switch must be known; a single-dash one passes when the program judges those
        // itself. The view points into argv.
        if (offending) *offending = a;
        return Verdict::Unknown;
      }
    }
    if (usage.firstOnly) break;
  }
  return Verdict::Run;
}

void answer(int argc, const char* const* argv, const Usage& usage) {
  std::string_view offending;
  const std::string_view name = calledAs(argc, argv, usage);
  switch (judge(argc, argv, usage, &offending)) {
    case Verdict::Run:
      if (usage.needsSuiteRoot) {
        if (const std::string refusal = path::suiteRootRefusal(name); !refusal.empty()) {
          std::fprintf(stderr, "%s\n", refusal.c_str());
          std::exit(1);
        }
      }
      return;
    case Verdict::Help:
      printUsage(name, usage);
      std::fflush(stdout);
      std::exit(0);
    case Verdict::Version:
      // A string_view need not end in a zero byte, so each is printed by its length, which printf
      // takes as an int.
      std::printf("%.*s (Norvalent) %.*s\n", int(name.size()), name.data(), int(suiteVersion().size()),
                  suiteVersion().data());
      std::fflush(stdout);
      std::exit(0);
    case Verdict::Unknown:
      std::fprintf(stderr, "%.*s: unknown option '%.*s'\nTry '%.*s --help' for its usage.\n", int(name.size()),
                   name.data(), int(offending.size()), offending.data(), int(name.size()), name.data());
      std::exit(2);
  }
}

}  // namespace plat::options
