#include <plat/log.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/suite_root_check.h>
#include <testkit/environment.h>
#include <testkit/fixture.h>
#include <testkit/full_disk.h>
#include <testkit/suite_root.h>
#include <testkit/without_suite_root.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using PathTest = testkit::SuiteRootTest;

TEST_F(PathTest, MapsWindowsPathsIntoTheRoot) {
  EXPECT_EQ(plat::path::fromWindows("C:\\x\\y"), root() + "/c/x/y");
  EXPECT_EQ(plat::path::fromWindows("F:\\Telvora\\DATA\\DevPhone.csv"), root() + "/f/Telvora/DATA/DevPhone.csv");
  EXPECT_EQ(plat::path::fromWindows("c:/x//y\\"), root() + "/c/x/y");
  EXPECT_EQ(plat::path::fromWindows("\\\\host\\share\\f.txt"), root() + "/unc/host/share/f.txt");
  EXPECT_EQ(plat::path::fromWindows("sub\\file.ini"), "sub/file.ini");
  EXPECT_EQ(plat::path::fromWindows("/native/path"), "/native/path");
  EXPECT_EQ(plat::path::fromWindows("C:\\a\\..\\b"), root() + "/c/b");
}

TEST_F(PathTest, MatchesExistingFoldersWithoutCase) {
  ASSERT_TRUE(plat::path::ensureFolder(root() + "/c/Program Files/Norvalent"));
  EXPECT_EQ(plat::path::fromWindows("C:\\PROGRAM FILES\\norvalent\\new.cfg"),
            root() + "/c/Program Files/Norvalent/new.cfg");
}

TEST_F(PathTest, RootProgramFolderAndParts) {
  EXPECT_EQ(plat::path::suiteRoot(), root());
  EXPECT_TRUE(plat::path::exists(plat::path::programFolder()));
  EXPECT_EQ(plat::path::folderOf("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(plat::path::fileNameOf("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(plat::path::join("/a/", "/b"), "/a/b");
  EXPECT_TRUE(plat::path::isWindowsPath("D:file"));
  EXPECT_FALSE(plat::path::isWindowsPath("/tmp/x"));
}

// Without NORVALENT_ROOT the root is in the user's data folder: an absolute
// XDG_DATA_HOME, else the home's .local/share; a session without HOME (or a
// relative XDG_DATA_HOME, which is not valid) still finds the user's own
// home in the user database, never a folder every user shares.
TEST_F(PathTest, TheDefaultRootIsInTheUsersOwnDataFolder) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user && user->pw_dir);
  const std::string own = user->pw_dir;
  struct Case {
    const char *home, *data, *expected;
  };
  for (const Case& c :
       {Case{"/h/one", "", "/h/one/.local/share"}, Case{"/h/one", "/d/two", "/d/two"},
        Case{"/h/one", "rel/data", "/h/one/.local/share"}, Case{"", "", nullptr}, Case{"", "rel/data", nullptr}}) {
    const testkit::EnvironmentVariable home("HOME", c.home), data("XDG_DATA_HOME", c.data), suite("NORVALENT_ROOT", "");
    const std::string expected = c.expected ? c.expected : own + "/.local/share";
    EXPECT_EQ(plat::path::homeFolder(), *c.home ? std::string(c.home) : own) << c.home << " " << c.data;
    EXPECT_EQ(plat::path::userDataFolder(), expected) << c.home << " " << c.data;
    EXPECT_EQ(plat::path::suiteRoot(), expected + "/norvalent") << c.home << " " << c.data;
  }
  // A user the user database does not know, without HOME, has no home
  // folder: no data folder and no default root ("", not a shared folder);
  // an absolute XDG_DATA_HOME or NORVALENT_ROOT still names one.  Run in a
  // child that takes such a user id, which only root can.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take a user id the user database does not know";
  uid_t unknown = 54321;
  while (::getpwuid(unknown)) ++unknown;
  const testkit::EnvironmentVariable home("HOME", ""), suite("NORVALENT_ROOT", "");
  for (const Case& c : {Case{"", "", ""}, Case{"", "rel/data", ""}, Case{"", "/d/two", "/d/two"}}) {
    const testkit::EnvironmentVariable data("XDG_DATA_HOME", c.data);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(out[0]);
      if (::setuid(unknown) != 0) ::_exit(2);
      const std::string seen =
          plat::path::homeFolder() + "|" + plat::path::userDataFolder() + "|" + plat::path::suiteRoot();
      ::_exit(::write(out[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size()) ? 0 : 3);
    }
    ::close(out[1]);
    std::string seen;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string expected = *c.expected ? std::string(c.expected) : "";
    EXPECT_EQ(seen, "|" + expected + "|" + (expected.empty() ? "" : expected + "/norvalent")) << c.data;
  }
}

// Without a suite root, the folders of the root name no folder at all:
// never one of the folder the process was started in, where "logs", "c" or
// "unc" would otherwise be made.  Run in a child that has no home folder.
TEST_F(PathTest, WithoutASuiteRootNoFolderOfItIsNamedOrMade) {
  if (!testkit::canRunWithoutSuiteRoot())
    GTEST_SKIP() << "only root can take a user id the user database does not know";
  const testkit::RunWithoutSuiteRoot run = testkit::runWithoutSuiteRoot([] {
    const std::string named[] = {plat::path::suiteFolder("unsent"),   plat::log::suiteLogFolder(),
                                 plat::path::fromWindows("C:\\x\\y"), plat::path::fromWindows("\\\\host\\share\\f"),
                                 plat::path::fromWindows("\\x"),      plat::path::systemFolder()};
    for (int i = 0; i < 6; ++i)
      if (!named[i].empty()) return 1 + i;
    return 0;
  });
  EXPECT_EQ(run.status, 0) << "the case that named a folder, counted from 1";
  EXPECT_EQ(run.leftBehind, "") << "a folder was made where the process started";
  // A suite root keeps them in it.
  EXPECT_EQ(plat::path::suiteFolder("unsent"), root() + "/unsent");
}

}  // namespace

namespace {

// Started again by the test below: this program writes the program file it
// found to the named file and ends before any test runs.
const bool gWritesProgramFile = [] {
  const char* out = std::getenv("NV_PATH_TEST_PROGRAM_FILE");
  if (!out || !*out) return false;
  std::ofstream(out) << plat::path::programFile();
  std::_Exit(0);
}();

// Started again by the test below: this program enters another folder,
// writes the suite root it finds then to the named file and ends.
const bool gWritesSuiteRoot = [] {
  const char* out = std::getenv("NV_PATH_TEST_SUITE_ROOT");
  if (!out || !*out) return false;
  const int entered = ::chdir("/");
  std::ofstream(out) << (entered == 0 ? plat::path::suiteRoot() : "");
  std::_Exit(0);
}();

// A relative NORVALENT_ROOT names a folder of the one the program was
// started in, wherever the program goes afterwards (the viewer and the
// document manager enter their program folders): not a second root below
// the folder it entered.
TEST_F(PathTest, ARelativeSuiteRootStaysWhereTheProgramWasStarted) {
  const std::string out = root() + "/root.txt";
  for (const char* given : {"rel/root", "./rel/../rel/root/"}) {
    const std::string command = "cd '" + root() + "' && NV_PATH_TEST_SUITE_ROOT='" + out + "' NORVALENT_ROOT='" +
                                given + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << given;
    std::string found;
    std::getline(std::ifstream(out), found);
    EXPECT_EQ(found, root() + "/rel/root") << given;
  }
}

// The program started by a path with "." and ".." parts and doubled
// slashes, from a program folder (the core library beside it), finds its
// file as the plain path; so every path built from its folder is plain.
TEST_F(PathTest, TheProgramFileIsPlainHoweverTheProgramWasStarted) {
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string folder = root() + "/Program";
  ASSERT_TRUE(plat::path::ensureFolder(folder + "/sub"));
  fs::create_symlink(self, folder + "/Tool");
  const std::string library = plat::path::moduleFolder(reinterpret_cast<const void*>(&plat::path::join));
  fs::create_symlink(library + "/PlatCore.so", folder + "/PlatCore.so");
  const std::string out = root() + "/found.txt";
  for (const std::string& started : {folder + "/./sub/..//Tool", folder + "//Tool"}) {
    const std::string variable = "NV_PATH_TEST_PROGRAM_FILE=" + out;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(started.c_str()), nullptr};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execve(started.c_str(), argv, env.data());
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << started;
    std::string found;
    std::getline(std::ifstream(out), found);
    EXPECT_EQ(found, folder + "/Tool") << started;
  }
}

TEST(PathNames, PlainFileNamesStayInTheirFolder) {
  for (const char* ok : {"FaxBridge.dll", "RCV00001.tif", "a b", "..x"})
    EXPECT_TRUE(plat::path::isPlainFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "../x", "x/y", "C:x", "dir\\x", "/etc/passwd"})
    EXPECT_FALSE(plat::path::isPlainFileName(bad)) << bad;
  EXPECT_FALSE(plat::path::isPlainFileName(std::string_view("a\0b", 3)));
}

TEST_F(PathTest, SystemFolderIsMadeInTheRootAndKeepsAnExistingCase) {
  std::string sys = plat::path::systemFolder();
  EXPECT_EQ(sys, root() + "/c/Windows/System32");
  EXPECT_TRUE(plat::path::exists(sys));
  ::rmdir(sys.c_str());
  ::rmdir((root() + "/c/Windows").c_str());
  ASSERT_TRUE(plat::path::ensureFolder(root() + "/c/WINDOWS/system32"));
  EXPECT_EQ(plat::path::systemFolder(), root() + "/c/WINDOWS/system32");
}

// Without a session runtime folder the suite provides "<root>/run", owner
// only even where it existed with a wider mode; a session's own stays.
TEST_F(PathTest, RuntimeFolderIsProvidedOnlyWhenTheSessionHasNone) {
  const char* session = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = session ? session : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string run = root() + "/run";
  ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
  ASSERT_TRUE(plat::path::provideRuntimeFolder());
  ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), run);
  EXPECT_TRUE(plat::path::runtimeFolderProvided());
  struct stat st;
  ASSERT_EQ(::stat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::setenv("XDG_RUNTIME_DIR", "/elsewhere", 1);
  EXPECT_TRUE(plat::path::provideRuntimeFolder());
  EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), "/elsewhere");
  EXPECT_FALSE(plat::path::runtimeFolderProvided());

  // A symbolic link in its place is not taken for the folder.
  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(::rmdir(run.c_str()), 0);
  ASSERT_EQ(::symlink("/tmp", run.c_str()), 0);
  EXPECT_FALSE(plat::path::provideRuntimeFolder());
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);

  ::unsetenv("NORVALENT_PROVIDED_RUNTIME_DIR");
  if (!kept.empty()) ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
}

}  // namespace

// A suite root that cannot be written is told with what to do about its
// cause: rights only where rights refuse it; a read-only mount or a full
// disk refuse every user, and the user is told that instead.
TEST(SuiteRoot, ARefusalSaysWhatToDoForItsCause) {
  namespace pd = plat::path::detail;
  struct Case {
    bool made;
    int error;
    const char* says;
  };
  const std::vector<Case> cases{
      {true, EACCES, "cannot be written (Permission denied).\nGive this user the right to write that folder, or name"},
      {false, ENOTDIR, "cannot be made (Not a directory).\nGive this user the right to write that folder, or name"},
      {true, EROFS,
       "cannot be written (Read-only file system).\nIts file system is mounted read-only: mount it for "
       "writing, or name another suite root in NORVALENT_ROOT, then start it again."},
      {false, ENOSPC, "cannot be made (No space left on device).\nFree space on its disk, or name"},
      {true, EFBIG,
       "cannot be written (File too large).\nThis session's file size limit (ulimit -f) is too small for the "
       "suite's files: raise it, then start it again."},
  };
  for (const Case& c : cases) {
    const std::string text = pd::suiteRootRefusalFor("Logbook", "/srv/fax root", c.made, c.error);
    EXPECT_EQ(text.rfind("Logbook cannot start: the suite root /srv/fax root, where the suite keeps its settings, "
                         "journals and documents, ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

// A store that found no room to open blames the file size limit only where
// the limit, not the disk, stops what the store must write: a limit far
// above the store's files on a disk that is short (or a quota the free
// room does not show) is the disk's fault.
TEST(SuiteRoot, AStoreWithoutRoomBlamesTheLimitOnlyBelowWhatItMustWrite) {
  constexpr uint64_t kib = 1024;
  constexpr uint64_t gib = kib * kib * kib;
  struct Case {
    uint64_t limit, freeRoom, needed;
    int error;
  };
  const Case cases[] = {
      {RLIM_INFINITY, 0, 64 * kib, ENOSPC},          // no limit: a full disk
      {RLIM_INFINITY, 100 * gib, 64 * kib, ENOSPC},  // no limit, room shown: a quota
      {16 * kib, 100 * gib, 64 * kib, EFBIG},        // the limit is below the store's file
      {2 * gib, 100 * gib, 64 * kib, ENOSPC},        // a site's limit far above it: a quota
      {2 * gib, 8 * kib, 64 * kib, ENOSPC},          // the disk is short
      {16 * kib, 8 * kib, 64 * kib, ENOSPC},         // both short: the disk stops it first
      {64 * kib, 100 * gib, 64 * kib, ENOSPC},       // a limit of just the size it needs
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::path::detail::storeNoRoomError(c.limit, c.freeRoom, c.needed), c.error)
        << c.limit << " " << c.freeRoom << " " << c.needed;
}

// No room to open the registry's store (its shared index is made anew by
// the first process that opens it) is told at the start, rather than every
// setting as missing.  Here a file size limit below the index leaves no
// room, in a child that no open store serves, while the disk has room: the
// start names the limit, since freeing space would not help.
TEST(SuiteRoot, AStoreUnderASmallFileSizeLimitNamesTheLimit) {
  testkit::TempFolder folder;
  const std::string root = folder.at("root");
  const auto inChild = [&root](const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("NORVALENT_ROOT", root.c_str(), 1);
      ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  };
  // The store is made, and closed again (its index removed) as the
  // process turns to another root.
  const std::string other = folder.at("other");
  ASSERT_EQ(inChild([&other] {
              plat::registry::Key key;
              const bool made = plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Test",
                                                            key) == plat::registry::Result::Ok;
              ::setenv("NORVALENT_ROOT", other.c_str(), 1);
              plat::registry::storeReachable();
              return made ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(std::filesystem::exists(root + "/registry.sqlite-shm"));
  EXPECT_EQ(inChild([] { return plat::path::suiteRootRefusal("Logbook").empty() ? 0 : 1; }), 0);
  EXPECT_EQ(inChild([] {
              testkit::FullDisk full(16 * 1024);
              if (!full.ok()) return 2;
              const std::string text = plat::path::suiteRootRefusal("Logbook");
              full.end();
              return text.find("cannot be written (File too large).\nThis session's file size limit (ulimit -f)") !=
                             std::string::npos
                         ? 0
                         : 1;
            }),
            0);
}
