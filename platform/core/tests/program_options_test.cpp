#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <testkit/suite_root.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace opt = plat::options;
namespace fs = std::filesystem;

struct JudgeCase {
  std::vector<const char*> args;
  opt::Verdict verdict;
};

TEST(ProgramOptions, AnswersHelpAndVersionAndRefusesWhatItDoesNotKnow) {
  const opt::Usage usage{.program = "Tool",
                         .arguments = "[FILE]",
                         .about = "Does things.",
                         .switches = {{"-n"}, {"--port", "the port", true}}};
  const JudgeCase cases[] = {
      {{}, opt::Verdict::Run},
      {{"file.tif"}, opt::Verdict::Run},
      {{"/Oe"}, opt::Verdict::Run},  // a Win32-style switch or a path is the program's
      {{"-"}, opt::Verdict::Run},    // standard input, by custom
      {{"-n"}, opt::Verdict::Run},
      {{"-N"}, opt::Verdict::Run},                // switches compare without case
      {{"--port", "--help"}, opt::Verdict::Run},  // a switch's value is not looked at
      {{"--", "--bogus"}, opt::Verdict::Run},     // nothing after "--" is an option
      {{"--help"}, opt::Verdict::Help},
      {{"file.tif", "--version"}, opt::Verdict::Version},
      {{"--bogus"}, opt::Verdict::Unknown},
      {{"-x"}, opt::Verdict::Unknown},
      {{"file.tif", "-platform", "offscreen"}, opt::Verdict::Unknown},  // Qt's switches only where asked
  };
  for (const JudgeCase& c : cases) {
    std::vector<const char*> argv{"Tool"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(opt::judge(int(argv.size()), argv.data(), usage), c.verdict);
  }
}

TEST(ProgramOptions, KindsOfProgramThatReadTheirOwnArguments) {
  const char* qtArgs[] = {"Tool", "-platform", "offscreen", "-reverse", "doc.tif"};
  EXPECT_EQ(opt::judge(5, qtArgs, {.program = "Tool", .qt = true}), opt::Verdict::Run);
  // A job title or a text after the first argument is data.
  const char* job[] = {"Filter", "12", "user", "--help", "1", ""};
  EXPECT_EQ(opt::judge(6, job, {.program = "Filter", .firstOnly = true}), opt::Verdict::Run);
  const char* lone[] = {"Filter", "--bogus"};
  EXPECT_EQ(opt::judge(2, lone, {.program = "Filter", .firstOnly = true}), opt::Verdict::Unknown);
  // A program with its own answer to single-dash switches keeps it; "--"
  // options are still refused.
  const char* own[] = {"Service", "-x"};
  EXPECT_EQ(opt::judge(2, own, {.program = "Service", .ownsDashSwitches = true}), opt::Verdict::Run);
  const char* dashes[] = {"Service", "--x"};
  EXPECT_EQ(opt::judge(2, dashes, {.program = "Service", .ownsDashSwitches = true}), opt::Verdict::Unknown);
}

// ---- every program the tree builds

// Every program the tree builds, and every further name one is installed
// under (a link beside it in the program folder).
std::vector<std::string> builtPrograms() {
  std::vector<std::string> programs;
  std::istringstream lines(testkit::readFile(NORVALENT_PROGRAM_LIST));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) programs.push_back(line);
  if (programs.empty()) return programs;
  const std::set<std::string> listed(programs.begin(), programs.end());
  const fs::path folder = fs::path(programs.front()).parent_path();
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_symlink() && listed.count((folder / fs::read_symlink(e.path(), ec)).string()))
      programs.push_back(e.path().string());
  return programs;
}

// Every file below `folder`.
std::set<std::string> filesBelow(const std::string& folder) {
  std::set<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    files.insert(it->path().string());
  return files;
}

struct ProgramRun {
  int status = -1;
  std::string out, err;
  std::set<std::string> written;  // in the scratch folder
};

// The program with one argument in an empty current folder that is also
// its home; a program that ignores the argument and runs on is ended.
ProgramRun runWith(const std::string& program, const std::string& argument) {
  testkit::TempFolder scratch, output;
  const std::string command = "cd '" + scratch.path() + "' && HOME='" + scratch.path() + "' timeout -s KILL 30 '" +
                              program + "' " + argument + " </dev/null >'" + output.at("out") + "' 2>'" +
                              output.at("err") + "'";
  ProgramRun r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = testkit::readFile(output.at("out"));
  r.err = testkit::readFile(output.at("err"));
  r.written = filesBelow(scratch.path());
  return r;
}

TEST(ProgramOptions, EveryBuiltProgramAnswersHelpVersionAndAnUnknownOption) {
  const std::vector<std::string> programs = builtPrograms();
  ASSERT_GT(programs.size(), 40u) << NORVALENT_PROGRAM_LIST;
  const std::set<std::string> rootBefore = filesBelow(plat::path::suiteRoot());
  struct Outcome {
    ProgramRun help, version, unknown;
  };
  std::vector<Outcome> outcomes(programs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < programs.size();) {
        outcomes[i].help = runWith(programs[i], "--help");
        outcomes[i].version = runWith(programs[i], "--version");
        outcomes[i].unknown = runWith(programs[i], "--no-such-option");
      }
    });
  for (std::thread& t : workers) t.join();
  for (size_t i = 0; i < programs.size(); ++i) {
    const std::string name = fs::path(programs[i]).filename().string();
    SCOPED_TRACE(name);
    const Outcome& o = outcomes[i];
    for (const ProgramRun* run : {&o.help, &o.version, &o.unknown})
      EXPECT_TRUE(run->written.empty()) << *run->written.begin();
    EXPECT_EQ(o.unknown.status, 2) << o.unknown.out << o.unknown.err;
    EXPECT_NE(o.unknown.err.find("--no-such-option"), std::string::npos) << o.unknown.err;
    EXPECT_EQ(o.help.status, 0) << o.help.err;
    std::string help = o.help.out;
    std::transform(help.begin(), help.end(), help.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_NE(help.find("usage"), std::string::npos) << o.help.out;
    // By the name it was started by.
    EXPECT_NE(o.help.out.find(name), std::string::npos) << o.help.out;
    EXPECT_EQ(o.version.status, 0) << o.version.err;
    EXPECT_NE(o.version.out.find_first_of("0123456789"), std::string::npos) << o.version.out;
  }
  EXPECT_EQ(filesBelow(plat::path::suiteRoot()), rootBefore) << "a program wrote into the suite root";
}

// A service or console tool started without a usable suite root says what
// to do and ends, and writes nothing into the folder it was started in: a
// user without a home folder (no user-database entry, no HOME) and without
// NORVALENT_ROOT (only root can take such a user id), or a root that cannot
// be made.
TEST(ProgramOptions, ServicesAndConsoleToolsWithoutASuiteRootSayWhatToDo) {
  uid_t unknown = 54321;
  while (::getpwuid(unknown)) ++unknown;
  const std::string id = std::to_string(unknown);
  testkit::TempFolder blocked;
  ASSERT_TRUE(testkit::writeFile(blocked.at("file"), "x"));
  struct Case {
    std::string env;
    bool asUnknownUser;
    std::string says;
  };
  std::vector<Case> cases{{"NORVALENT_ROOT='" + blocked.at("file/root") + "'", false,
                           " cannot start: the suite root " + blocked.at("file/root") +
                               ", where the suite keeps its settings, journals and documents, cannot be made (Not a "
                               "directory)"}};
  if (::geteuid() == 0)
    cases.push_back({"-u NORVALENT_ROOT", true,
                     " cannot start: no home folder, where the suite root is by default: set HOME, or name a suite "
                     "root in NORVALENT_ROOT"});
  std::map<std::string, std::string> programs;
  for (const std::string& p : builtPrograms()) programs[fs::path(p).filename().string()] = p;
  for (const Case& c : cases) {
    // Each gets one argument that is no switch (Converter's is its block's path).
    for (const std::string name :
         {"Switchboard", "DataKeeper", "RedirHost", "Converter", "SampleFax", "QueueSample", "gatedbsvc"}) {
      SCOPED_TRACE(name + " " + c.env);
      ASSERT_TRUE(programs.count(name)) << NORVALENT_PROGRAM_LIST;
      testkit::TempFolder scratch, output;
      fs::permissions(scratch.path(), fs::perms::all);
      fs::permissions(output.path(), fs::perms::all);
      const std::string user =
          c.asUnknownUser ? "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups " : std::string();
      const std::string command = "cd '" + scratch.path() + "' && env -u HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR " +
                                  "-u DISPLAY -u WAYLAND_DISPLAY " + c.env + " " + user + "timeout -s KILL 30 '" +
                                  programs[name] + "' block </dev/null >'" + output.at("out") + "' 2>'" +
                                  output.at("err") + "'";
      const int raw = std::system(command.c_str());
      const std::string err = testkit::readFile(output.at("err"));
      EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << err;
      EXPECT_EQ(err.rfind(name + c.says, 0), 0u) << err;
      EXPECT_EQ(filesBelow(scratch.path()), std::set<std::string>()) << "written where it was started";
    }
  }
}

}  // namespace
