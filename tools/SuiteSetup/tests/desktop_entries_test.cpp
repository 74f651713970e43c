// The installer's desktop entries, as a user with an empty home meets
// them: valid entries naming the installed programs, their icons in the
// hicolor theme, the user's choice of the document manager for TIFF, a
// second run that writes them again, and the removal that takes them away
// and keeps the documents unless asked.
#include <plat/ipc.h>
#include <plat/path.h>
#include <testkit/cupsd.h>
#include <testkit/environment.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder of a suite root's named objects, found by a name made there.
std::string runtimeFolderOf(const std::string& root) {
  const std::string kept = std::getenv("NORVALENT_ROOT") ? std::getenv("NORVALENT_ROOT") : "";
  ::setenv("NORVALENT_ROOT", root.c_str(), 1);
  // A name of this process and moment only: other roots' folders are in the
  // same place, and may hold a probe an earlier process of the same number left.
  const std::string name = "runtime-folder-probe-" + std::to_string(::getpid()) + "-" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string found;
  plat::ipc::Event probe;
  if (plat::ipc::Event::create(name, plat::ipc::Event::Reset::Manual, false, probe) == plat::ipc::Result::Ok) {
    for (const char* base : {static_cast<const char*>("/dev/shm"), static_cast<const char*>(std::getenv("TMPDIR"))}) {
      DIR* d = base ? ::opendir(base) : nullptr;
      while (dirent* e = d ? ::readdir(d) : nullptr) {
        const std::string folder = std::string(base) + "/" + e->d_name;
        if (std::string_view(e->d_name).starts_with("norvalent-") && fs::exists(folder + "/o/n" + name)) found = folder;
      }
      if (d) ::closedir(d);
    }
  }
  ::setenv("NORVALENT_ROOT", kept.c_str(), 1);
  return found;
}

class DesktopEntriesTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    home = rootPath("home");
    fs::create_directories(home);
    suite = rootPath("suite");
  }
  // A command as the user runs it: the empty home, no data or config
  // folders named, no desktop.
  testkit::ToolRun asUser(const std::vector<std::string>& command) const {
    std::vector<std::string> argv = {"env",
                                     "-u",
                                     "XDG_DATA_HOME",
                                     "-u",
                                     "XDG_CONFIG_HOME",
                                     "-u",
                                     "XDG_CURRENT_DESKTOP",
                                     "-u",
                                     "NORVALENT_ROOT",
                                     "HOME=" + home};
    argv.insert(argv.end(), command.begin(), command.end());
    return testkit::runTool(argv);
  }
  testkit::ToolRun setup(const std::vector<std::string>& more = {}) const { return setupAt(suite, more); }
  testkit::ToolRun setupAt(const std::string& root, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> argv = {plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", root};
    argv.insert(argv.end(), more.begin(), more.end());
    return asUser(argv);
  }
  std::string entry(const std::string& id) const { return home + "/.local/share/applications/" + id + ".desktop"; }
  // The removal with the documents of `root`, held (stopped by strace)
  // right after it removed `file` while the shell command `meanwhile` runs,
  // then let go; "ended <exit status>" closes the output.  The removal
  // names `file` as `named`: whole, or, for what it removes through its
  // open folder, by its name alone.  With `mounting`, a mount namespace of
  // its own holds that shell command first, and the removal runs again
  // there once the first has ended ("second <exit status>").
  testkit::ToolRun removalHeldAfter(const std::string& root, const std::string& file, const std::string& meanwhile,
                                    const std::string& named = {}, const std::string& mounting = {}) const {
    const std::string held =
        (mounting.empty() ? "" : mounting + " || exit 9; ") +
        "alive() { test -d /proc/$1 && ! grep -q '^State:.*Z' /proc/$1/status; }; strace -f -o /dev/null -P \"$5\" "
        "-e trace=unlink,unlinkat -e inject=unlink,unlinkat:signal=STOP \"$2\" --remove "
        "--with-documents --root \"$1\" & s=$!; while test -e \"$3\" && alive $s; do sleep 0.01; done; c=$(cat "
        "/proc/$s/task/$s/children); eval \"$4\"; while alive $s; do kill -CONT $c 2> /dev/null; sleep 0.01; done; "
        "wait $s; echo \"ended $?\"" +
        (mounting.empty() ? "" : "; \"$2\" --remove --with-documents --root \"$1\"; echo \"second $?\"");
    std::vector<std::string> argv = {"sh", "-c",      held,
                                     "sh", root,      plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"),
                                     file, meanwhile, named.empty() ? file : named};
    if (!mounting.empty()) argv.insert(argv.begin(), {"unshare", "-m"});
    return asUser(argv);
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string key(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
    return "";
  }
  std::string home, suite;
};

const std::vector<std::string> kIds = {"norvalent-paperdesk",   "norvalent-viewer",         "norvalent-faxsender",
                                       "norvalent-journal",     "norvalent-phonebook",      "norvalent-coversheet",
                                       "norvalent-faxsettings", "norvalent-devicesettings", "norvalent-monitor",
                                       "norvalent-scanner",     "norvalent-gateway"};

TEST_F(DesktopEntriesTest, AnEmptyHomeGetsValidEntriesWithIconsAndTheRemovalTakesThemAway) {
  const testkit::ToolRun run = setup();
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  for (const std::string& id : kIds) {
    SCOPED_TRACE(id);
    const std::string text = read(entry(id));
    ASSERT_FALSE(text.empty());
    const testkit::ToolRun valid = testkit::runTool({"desktop-file-validate", entry(id)});
    EXPECT_TRUE(valid.ok() && valid.out.empty()) << valid.out << valid.err;
    // The installed program, in the folder it starts from, on this root.
    const std::string program = key(text, "TryExec");
    EXPECT_TRUE(program.starts_with(suite + "/c/Norvalent/")) << program;
    EXPECT_TRUE(fs::is_regular_file(program)) << program;
    EXPECT_EQ(key(text, "Path"), fs::path(program).parent_path().string());
    EXPECT_NE(key(text, "Exec").find("\"NORVALENT_ROOT=" + suite + "\" \"" + program + "\""), std::string::npos)
        << key(text, "Exec");
    EXPECT_EQ(key(text, "MimeType").find("pdf"), std::string::npos);
    const std::string theme = home + "/.local/share/icons/hicolor/";
    EXPECT_TRUE(fs::exists(theme + "scalable/apps/" + id + ".svg"));
    for (const char* size : {"16x16", "48x48", "256x256"})
      EXPECT_TRUE(fs::exists(theme + size + "/apps/" + id + ".png"));
  }
  EXPECT_EQ(key(read(entry("norvalent-paperdesk")), "MimeType"), "image/tiff;image/bmp;image/jpeg;image/png;");
  EXPECT_EQ(key(read(entry("norvalent-faxsender")), "MimeType"), "");

  // The user chooses the document manager for TIFF files.
  ASSERT_TRUE(asUser({"xdg-mime", "default", "norvalent-paperdesk.desktop", "image/tiff"}).ok());
  EXPECT_EQ(asUser({"xdg-mime", "query", "default", "image/tiff"}).out, "norvalent-paperdesk.desktop\n");

  // A second run writes a changed entry again.
  { std::ofstream(entry("norvalent-journal"), std::ios::trunc) << "[Desktop Entry]\n"; }
  ASSERT_TRUE(setup().ok());
  EXPECT_EQ(key(read(entry("norvalent-journal")), "Name"), "Fax Journal");

  // The removal keeps the documents and journals, and says how to lose them.
  const std::string sample = suite + "/c/Norvalent/Samples/SampleFax.tif";
  ASSERT_TRUE(fs::exists(sample));
  const testkit::ToolRun removed = setup({"--remove"});
  ASSERT_TRUE(removed.ok()) << removed.out << removed.err;
  EXPECT_NE(removed.out.find("--with-documents"), std::string::npos) << removed.out;
  for (const std::string& id : kIds) {
    EXPECT_FALSE(fs::exists(entry(id))) << id;
    EXPECT_FALSE(fs::exists(home + "/.local/share/icons/hicolor/48x48/apps/" + id + ".png")) << id;
  }
  EXPECT_TRUE(fs::exists(sample));
  EXPECT_TRUE(fs::exists(suite + "/c/Norvalent/Out/SndLogbook.mdb"));
  EXPECT_FALSE(fs::exists(suite + "/c/Norvalent/Program/Paperdesk"));
  // Asked, the documents go too, and the root's named objects.
  const std::string names = runtimeFolderOf(suite);
  ASSERT_FALSE(names.empty());
  // The installer's own name went with each run.
  EXPECT_FALSE(fs::exists(names + "/o/nSuiteSetup.Installing"));
  ASSERT_TRUE(setup({"--remove", "--with-documents"}).ok());
  EXPECT_FALSE(fs::exists(suite));
  EXPECT_FALSE(fs::exists(names)) << names << " was left";
  EXPECT_EQ(setup({"--with-documents"}).exitCode, 2);
}

// Three roots under one home: the latest installed owns the entries.  Its
// removal gives them back to the latest earlier root still installed (one
// removed in between is passed over), and that root's programs start from
// them; the last removal takes entries and icons away.  A root's name may
// hold the characters that the entry's values escape.
TEST_F(DesktopEntriesTest, RemovingTheRootThatOwnsTheEntriesGivesThemBackToAnInstalledRoot) {
  const std::string first = rootPath("first; one"), second = rootPath("second"), third = rootPath("third");
  for (const std::string& root : {first, second, third}) {
    const testkit::ToolRun run = setupAt(root);
    ASSERT_TRUE(run.ok()) << root << run.out << run.err;
  }
  const std::string theme = home + "/.local/share/icons/hicolor/";
  EXPECT_EQ(key(read(entry("norvalent-viewer")), "X-Norvalent-Root"), third);

  // A root that owns no entry leaves them as they are.
  const std::string owned = read(entry("norvalent-viewer"));
  ASSERT_TRUE(setupAt(second, {"--remove"}).ok());
  EXPECT_EQ(read(entry("norvalent-viewer")), owned);

  const testkit::ToolRun removed = setupAt(third, {"--remove"});
  ASSERT_TRUE(removed.ok()) << removed.out << removed.err;
  EXPECT_NE(removed.out.find("Desktop: 0 entries removed"), std::string::npos) << removed.out;
  EXPECT_NE(removed.out.find("entries start the programs of the suite root " + first + " again"), std::string::npos)
      << removed.out;
  for (const std::string& id : kIds) {
    SCOPED_TRACE(id);
    const std::string text = read(entry(id));
    EXPECT_EQ(key(text, "X-Norvalent-Root"), first);
    EXPECT_EQ(key(text, "X-Norvalent-Earlier-Roots"), "");
    const std::string program = key(text, "TryExec");
    EXPECT_TRUE(program.starts_with(first + "/c/Norvalent/")) << program;
    EXPECT_TRUE(fs::is_regular_file(program)) << program;
    EXPECT_NE(key(text, "Exec").find("\"NORVALENT_ROOT=" + first + "\" \"" + program + "\""), std::string::npos)
        << key(text, "Exec");
    const testkit::ToolRun valid = testkit::runTool({"desktop-file-validate", entry(id)});
    EXPECT_TRUE(valid.ok() && valid.out.empty()) << valid.out << valid.err;
    EXPECT_TRUE(fs::exists(theme + "48x48/apps/" + id + ".png"));
  }

  const testkit::ToolRun last = setupAt(first, {"--remove"});
  ASSERT_TRUE(last.ok()) << last.out << last.err;
  EXPECT_EQ(last.out.find("again"), std::string::npos) << last.out;
  for (const std::string& id : kIds) {
    EXPECT_FALSE(fs::exists(entry(id))) << id;
    EXPECT_FALSE(fs::exists(theme + "48x48/apps/" + id + ".png")) << id;
  }
}

// A home without room, or mounted read-only (a small file system of its
// own, where this process may make one), or with a folder on the way to the
// entries that this user may not write, fails the run with the entry it
// could not write, why, and what to do for the entries (another --root would
// not move them), and leaves no temporary beside the entries.  The refused
// rights name the folder that refused, not the program folder the words
// name before it.
TEST_F(DesktopEntriesTest, AHomeThatCannotTakeTheEntriesFailsTheRunSaysWhyAndLeavesNothingBesideThem) {
  if (!testkit::runTool({"unshare", "-m", "true"}).ok()) GTEST_SKIP() << "no mount namespace for a small home";
  struct Home {
    const char* mount;  // the home's own file system, or none
    std::string why;
  } homes[] = {
      {"size=8k", "(disk full), so the desktop's menu has no entries for the suite"},
      {"ro", "(its file system is mounted read-only), so the desktop's menu has no entries for the suite"},
      {nullptr, "(access denied), so the desktop's menu has no entries for the suite; its programs start from " +
                    suite + "/c/Norvalent/Program. For the entries, give this user the right to write " + home +
                    "/.local, or name a folder"}};
  for (const Home& h : homes) {
    SCOPED_TRACE(h.mount ? h.mount : "not writable");
    std::string inHome =
        std::string("\"$@\"; echo \"ended $?\"; ls -A \"$HOME/.local/share/applications\" 2>/dev/null");
    std::vector<std::string> command = {"unshare", "-m", "sh", "-c"};
    if (h.mount) {
      inHome = std::string("mount -t tmpfs -o ") + h.mount + " tmpfs \"$HOME\" && " + inHome;
    } else {
      // A folder of the home that only its owner's rights would let this
      // user write; root, which may write any folder, runs without that right.
      fs::create_directories(home + "/.local");
      fs::permissions(home + "/.local", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
      if (::geteuid() == 0) command = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "sh", "-c"};
    }
    command.insert(command.end(),
                   {inHome, "sh", plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", suite});
    const testkit::ToolRun run = asUser(command);
    ASSERT_NE(run.out.find("ended 1\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("cannot write " + home + "/.local/share/applications/norvalent-"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(h.why), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("its programs start from " + suite + "/c/Norvalent/Program"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("name a folder that can be written in XDG_DATA_HOME"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("another --root"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("that folder"), std::string::npos) << run.err;
    std::istringstream names(run.out.substr(run.out.find("ended 1\n") + 8));
    for (std::string name; std::getline(names, name);) EXPECT_TRUE(name.ends_with(".desktop")) << name;
  }
}

// The removal with the documents takes a whole folder away: given a folder
// that no installer prepared or an empty root (slips of --root), it refuses
// and says so.
TEST_F(DesktopEntriesTest, TheRemovalWithTheDocumentsLeavesAFolderThatIsNoSuiteRoot) {
  const std::string thesis = suite + "/Thesis/chapter 1.txt";
  fs::create_directories(fs::path(thesis).parent_path());
  std::ofstream(thesis) << "years of work";
  const testkit::ToolRun removed = setup({"--remove", "--with-documents"});
  EXPECT_EQ(removed.exitCode, 1) << removed.out << removed.err;
  EXPECT_NE(removed.err.find(suite + " is not a suite root"), std::string::npos) << removed.err;
  EXPECT_EQ(read(thesis), "years of work");

  // An empty --root (an unset variable in a script) is no way to name the
  // default root, which is the user's suite.
  const std::string own = home + "/.local/share/norvalent";
  fs::create_directories(own + "/c/Norvalent");
  const testkit::ToolRun empty = asUser(
      {plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--remove", "--with-documents", "--root", ""});
  EXPECT_EQ(empty.exitCode, 2) << empty.out << empty.err;
  EXPECT_NE(empty.err.find("--root names no folder"), std::string::npos) << empty.err;
  EXPECT_TRUE(fs::is_directory(own + "/c/Norvalent"));
}

// A removal with the documents cut short (here by a root on a file system
// mounted read-only, which not even root can change) takes the registry
// store last, so what it leaves is still a suite root: the next removal,
// once that is mended, takes the rest.
TEST_F(DesktopEntriesTest, TheRemovalWithTheDocumentsCutShortIsFinishedByTheNext) {
  if (!testkit::runTool({"unshare", "-m", "true"}).ok()) {
    ASSERT_TRUE(setup().ok());
    // Without a mount namespace for a read-only folder: what a removal
    // killed after the installed folders went leaves.
    fs::remove_all(suite + "/c/Norvalent");
    ASSERT_TRUE(fs::exists(suite + "/registry.sqlite"));
    const testkit::ToolRun again = setup({"--remove", "--with-documents"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("Suite root " + suite + " removed"), std::string::npos) << again.out;
    EXPECT_FALSE(fs::exists(suite));
    return;
  }
  fs::create_directories(suite);
  const std::string cutShort =
      "mount -t tmpfs tmpfs \"$1\" && \"$2\" --root \"$1\" > /dev/null && mount -o remount,ro \"$1\" || exit 9; "
      "\"$2\" --remove --with-documents --root \"$1\"; echo \"first $?\"; test -f \"$1/registry.sqlite\" && "
      "echo 'store kept'; mount -o remount,rw \"$1\"; \"$2\" --remove --with-documents --root \"$1\"; echo "
      "\"second $?\"; ls -A \"$1\"";
  const testkit::ToolRun run = asUser({"unshare", "-m", "sh", "-c", cutShort, "sh", suite,
                                       plat::path::join(testkit::buildProgramFolder(), "SuiteSetup")});
  EXPECT_NE(run.out.find("first 1\nstore kept\n"), std::string::npos) << run.out << run.err;
  EXPECT_NE(
      run.err.find(": Read-only file system, so the suite root " + suite +
                   " is removed only in part; once that is mended, SuiteSetup --remove --with-documents --root '" +
                   suite + "' removes the rest\n"),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("Suite root " + suite + " removed with its documents and journals; the empty folder " + suite +
                         " stays: Device or resource busy\nsecond 0\n"),
            std::string::npos)
      << run.out << run.err;
  EXPECT_TRUE(run.out.ends_with("second 0\n")) << run.out;
}

// A file system mounted in the suite root (a network share, or a bind
// mount of the user's folder) is not entered: what is on it stays, and so
// do the folders that lead to it, and the report says so; a second
// removal says the same.
TEST_F(DesktopEntriesTest, TheRemovalWithTheDocumentsLeavesAFileSystemMountedInTheRoot) {
  if (!testkit::runTool({"unshare", "-m", "true"}).ok()) GTEST_SKIP() << "no mount namespace for a mount in the root";
  ASSERT_TRUE(setup().ok());
  const std::string share = home + "/Share";
  fs::create_directories(share);
  std::ofstream(share + "/contract.tif") << "signed";
  fs::create_directories(suite + "/Scans");
  // A bind mount is on the root's own device; the other file system is not.
  const std::string mounted =
      "mount --bind \"$3\" \"$1/c/Norvalent/In\" && mount -t tmpfs tmpfs \"$1/Scans\" && echo page > "
      "\"$1/Scans/page\" || exit 9; for n in first second; do \"$2\" --remove --with-documents --root \"$1\"; echo "
      "\"$n $?\"; done; ls \"$1/Scans\"";
  const testkit::ToolRun run = asUser({"unshare", "-m", "sh", "-c", mounted, "sh", suite,
                                       plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), share});
  const std::string stays = "what is mounted at " + suite + "/";
  EXPECT_NE(run.out.find("Suite root " + suite + " removed with its documents and journals; " + stays),
            std::string::npos)
      << run.out << run.err;
  for (const std::string& at : {suite + "/c/Norvalent/In", suite + "/Scans"})
    EXPECT_NE(run.out.find(at), std::string::npos) << at << run.out;
  EXPECT_NE(run.out.find(", with the folders that lead there, stays: a file system mounted in the suite root is not "
                         "removed with it\nfirst 0\n"),
            std::string::npos)
      << run.out << run.err;
  EXPECT_NE(run.out.find("second 0\npage\n"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(read(share + "/contract.tif"), "signed");
  EXPECT_FALSE(fs::exists(suite + "/registry.sqlite"));
  EXPECT_FALSE(fs::exists(suite + "/c/Norvalent/Program"));
  EXPECT_TRUE(fs::is_directory(suite + "/c/Norvalent/In"));
}

// A folder kept as it leads to a mount is not removed, so its removal
// cannot tell of a write into it: a file a running program writes there
// after the folder was listed is named, and the store stays as for any
// other late write; the second removal, once the writer has ended, takes
// it and leaves the mount.
TEST_F(DesktopEntriesTest, AFileWrittenBesideAMountInTheRootKeepsTheStore) {
  if (!testkit::runTool({"unshare", "-m", "true"}).ok()) GTEST_SKIP() << "no mount namespace for a mount in the root";
  if (!testkit::runTool({"strace", "-o", "/dev/null", "true"}).ok()) GTEST_SKIP() << "no strace to hold a removal";
  ASSERT_TRUE(setup().ok());
  const std::string share = home + "/Share";
  fs::create_directories(share);
  std::ofstream(share + "/contract.tif") << "signed";
  const testkit::ToolRun run = removalHeldAfter(suite, suite + "/c/Norvalent/Out/SndLogbook.mdb",
                                                "echo page > '" + suite + "/c/Norvalent/late.tif'", "SndLogbook.mdb",
                                                "mount --bind '" + share + "' '" + suite + "/c/Norvalent/In'");
  EXPECT_NE(run.out.find("ended 1\n"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.err.find("SuiteSetup: " + suite + "/c/Norvalent/late.tif was written into " + suite +
                         " while it was removed (is a suite program still running?)"),
            std::string::npos)
      << run.out << run.err;
  EXPECT_NE(run.out.find("Suite root " + suite + " removed with its documents and journals; what is mounted at " +
                         suite + "/c/Norvalent/In, with the folders that lead there, stays"),
            std::string::npos)
      << run.out << run.err;
  EXPECT_TRUE(run.out.ends_with("second 0\n")) << run.out << run.err;
  EXPECT_FALSE(fs::exists(suite + "/c/Norvalent/late.tif"));
  EXPECT_FALSE(fs::exists(suite + "/registry.sqlite"));
  EXPECT_EQ(read(share + "/contract.tif"), "signed");

  // A store made anew after the store went (a program still running opened
  // the registry) is a late write too: the root stays for the mount, and
  // would be a suite root again with an empty store if that went unsaid.
  ASSERT_TRUE(setup().ok());
  const testkit::ToolRun remade =
      removalHeldAfter(suite, suite + "/registry.sqlite", "echo page > '" + suite + "/registry.sqlite'",
                       "registry.sqlite", "mount --bind '" + share + "' '" + suite + "/c/Norvalent/In'");
  EXPECT_NE(remade.out.find("ended 1\n"), std::string::npos) << remade.out << remade.err;
  EXPECT_NE(remade.err.find("SuiteSetup: " + suite + "/registry.sqlite was written into " + suite +
                            " after its store went (is a suite program still running?); the suite's own files are "
                            "removed, and what was written there stays"),
            std::string::npos)
      << remade.out << remade.err;
  EXPECT_EQ(read(share + "/contract.tif"), "signed");
}

// The removal with the documents takes the folder the root names, however
// it is named (a link, a trailing slash), then the link; the entries of the
// root go too, and what the user put there, named like the store or not.  A folder that cannot go once it is empty (a
// mount point) is said to stay, with no promise that a second removal takes it: that one would find no suite root.
TEST_F(DesktopEntriesTest, TheRemovalWithTheDocumentsTakesTheFolderTheRootNames) {
  struct Case {
    std::string named;  // the --root given, of the folder suite + "-" + n
    bool link;          // rootPath("link") leads to the folder
  };
  const std::string link = rootPath("link");
  const Case cases[] = {{link + "/", true}, {link, true}, {suite + "-3/", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const std::string folder = suite + "-" + std::to_string(++n);
    ASSERT_TRUE(setupAt(folder).ok());
    std::ofstream(folder + "/letter.txt") << "draft";
    // Named like the store, but the user's: it goes in the first pass.
    fs::create_directories(folder + "/registry.sqlite.old");
    std::ofstream(folder + "/registry.sqlite.old/notes") << "kept aside";
    if (c.link) fs::create_symlink(folder, link);
    const testkit::ToolRun removed = setupAt(c.named, {"--remove", "--with-documents"});
    EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
    const std::string line = "Suite root " + c.named + (c.link ? " (the folder " + folder + ")" : "") +
                             " removed with its documents and journals\n";
    EXPECT_NE(removed.out.find(line), std::string::npos) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::is_symlink(link));
    for (const std::string& id : kIds) EXPECT_FALSE(fs::exists(entry(id))) << id;
  }

  // Named through a chain of links, the root's folder goes with the link
  // named; the link further along is another folder's and stays.
  const std::string chain = rootPath("chain");
  const std::string folder = suite + "-4";
  ASSERT_TRUE(setupAt(folder).ok());
  fs::create_symlink(folder, link);
  fs::create_symlink(link, chain);
  const testkit::ToolRun removed = setupAt(chain + "/", {"--remove", "--with-documents"});
  EXPECT_NE(removed.out.find("Suite root " + chain + "/ (the folder " + folder +
                             ") removed with its documents and journals\n"),
            std::string::npos)
      << removed.out << removed.err;
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::is_symlink(chain));
  EXPECT_TRUE(fs::is_symlink(link)) << "another folder's link went too";

  if (!testkit::runTool({"unshare", "-m", "true"}).ok()) GTEST_SKIP() << "no mount namespace for a mounted root";
  fs::create_directories(suite);
  const std::string mounted =
      "mount -t tmpfs tmpfs \"$1\" || exit 9; \"$2\" --root \"$1\" > /dev/null || exit 8; \"$2\" --remove "
      "--with-documents --root \"$1\"; echo \"ended $?\"; ls -A \"$1\"";
  const testkit::ToolRun run = asUser({"unshare", "-m", "sh", "-c", mounted, "sh", suite,
                                       plat::path::join(testkit::buildProgramFolder(), "SuiteSetup")});
  EXPECT_NE(run.out.find("Suite root " + suite + " removed with its documents and journals; the empty folder " + suite +
                         " stays: Device or resource busy\nended 0\n"),
            std::string::npos)
      << run.out << run.err;
  EXPECT_TRUE(run.out.ends_with("ended 0\n")) << run.out;
  EXPECT_EQ(run.out.find("again"), std::string::npos) << run.out;
}

// The removal with the documents empties only the suite root it found when
// it began, and says when that changed under it: a link re-pointed while
// the printers and entries went (at the user's documents), removed, or the
// folder moved away is refused with nothing removed, naming where the suite
// root is now and how to finish or undo.  A file written into the root, or
// into any folder of it, while it was emptied (a suite program still
// running) stops it, rather than being reported as an empty folder left:
// while the registry store is there, the store stays, and a second
// removal, once the writer has ended, takes the rest; after the store
// went, nothing of the suite is left to find, and the user is told to
// remove the folder.  A folder moved away while it was emptied stays where
// it is now, and the one made in its place is left alone.
TEST_F(DesktopEntriesTest, TheRemovalWithTheDocumentsStopsWhenTheRootChangesUnderIt) {
  if (!testkit::runTool({"strace", "-o", "/dev/null", "true"}).ok()) GTEST_SKIP() << "no strace to hold a removal";
  const testkit::EnvironmentVariable down("CUPS_SERVER", rootPath("no-cupsd.sock"));
  const std::string link = rootPath("link");
  const std::string documents = home + "/Documents";
  fs::create_directories(documents);
  std::ofstream(documents + "/thesis.txt") << "years of work";
  const std::string late = "echo page > '" + suite + "/late scan.tif'";
  struct Case {
    std::string heldAfter;  // the file whose removal holds the removal
    std::string named;      // the name the removal gives it ("" for the whole path)
    std::string meanwhile;  // what happens while it is held
    int exitCode;
    std::string says;
    std::string stays;  // a file that must stay
    std::string again;  // what a second removal says ("" for none run)
  };
  const std::string runAgain =
      " is removed only in part: end the program that wrote it, then run SuiteSetup --remove "
      "--with-documents --root '" +
      link +
      "' again, which removes what was written too (move it out of the suite root first to "
      "keep it)\n";
  const std::string removed =
      "Suite root " + link + " (the folder " + suite + ") removed with its documents and journals";
  // No CUPS server is reachable here: the queues of the root's printers are
  // named as not removed, and the refusal does not call them gone.
  const std::string gone = "the desktop entries of " + link +
                           " are gone already, and its printers but for the CUPS queues named above as not removed";
  const Case cases[] = {
      {entry(kIds[0]), "", "ln -sfn '" + documents + "' '" + link + "'", 1,
       "SuiteSetup: " + link + " leads to " + documents + " now, no longer to the suite root " + suite +
           " (changed while the removal ran), so nothing was removed with the documents; " + gone +
           "; the suite root " + suite + " is kept: SuiteSetup --remove --with-documents --root '" + suite +
           "' removes it, SuiteSetup --root '" + suite + "' makes its desktop entries and printers again\n",
       documents + "/thesis.txt", ""},
      {suite + "/c", "c", late, 1,
       "SuiteSetup: " + suite + "/late scan.tif was written into " + link +
           " while it was removed (is a suite program still running?), so the suite root " + link + runAgain,
       suite + "/registry.sqlite", removed + "\n"},
      // Written into a folder the removal had listed already.
      {suite + "/c/Norvalent/Out/SndLogbook.mdb", "SndLogbook.mdb",
       "echo page > '" + suite + "/c/Norvalent/Out/late scan.tif'", 1,
       "SuiteSetup: " + suite + "/c/Norvalent/Out/late scan.tif was written into " + link +
           " while it was removed (is a suite program still running?), so the suite root " + link + runAgain,
       suite + "/registry.sqlite", removed + "\n"},
      {suite + "/registry.sqlite", "registry.sqlite", late, 1,
       "SuiteSetup: cannot remove " + suite + ": Directory not empty (something wrote into " + link +
           " meanwhile; is a suite program still running?); the suite's own files are removed, and what was "
           "written there stays: end the program that wrote it, then remove " +
           suite + " yourself\n",
       suite + "/late scan.tif", "SuiteSetup: " + link + " is not a suite root"},
      // The suite root moved away, or the link naming it removed: the
      // folder is named where it is now, with how to finish or undo.
      {entry(kIds[0]), "", "mv '" + suite + "' '" + suite + ".moved'", 1,
       "SuiteSetup: the suite root " + suite + " was moved to " + suite + ".moved and " + link +
           " leads nowhere now (changed while the removal ran), so nothing was removed with the documents; " + gone +
           "; the suite root " + suite + ".moved is kept: SuiteSetup --remove --with-documents --root '" + suite +
           ".moved' removes it, SuiteSetup --root '" + suite +
           ".moved' makes its desktop entries and printers "
           "again\n",
       suite + ".moved/c/Norvalent/Out/SndLogbook.mdb", ""},
      {entry(kIds[0]), "", "rm '" + link + "'", 1,
       "SuiteSetup: cannot find " + link +
           " any more: No such file or directory (changed while the removal ran), so nothing was removed with the "
           "documents; " +
           gone + "; the suite root " + suite + " is kept: SuiteSetup --remove --with-documents --root '" + suite +
           "' removes it, SuiteSetup --root '" + suite + "' makes its desktop entries and printers again\n",
       suite + "/c/Norvalent/Out/SndLogbook.mdb", ""},
      // The folder moved away and another made in its place: the one
      // emptied stays where it is now, the new one is left alone.
      {suite + "/c", "c",
       "mv '" + suite + "' '" + suite + ".old' && mkdir '" + suite + "' && echo new > '" + suite + "/new.txt'", 0,
       removed + "; the emptied folder, now " + suite + ".old, stays: it was moved while the removal ran\n",
       suite + "/new.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heldAfter + ": " + c.meanwhile);
    fs::remove(link);
    fs::create_directories(suite);
    fs::create_symlink(suite, link);
    const testkit::ToolRun installed = setupAt(link);
    ASSERT_TRUE(installed.ok()) << installed.out << installed.err;
    const testkit::ToolRun run = removalHeldAfter(link, c.heldAfter, c.meanwhile, c.named);
    EXPECT_TRUE(run.out.ends_with("ended " + std::to_string(c.exitCode) + "\n")) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    EXPECT_TRUE(fs::exists(c.stays)) << c.stays;
    // Nothing made a store, nor the folder, where the root was moved from.
    if (c.meanwhile.starts_with("mv ") && c.meanwhile.find("mkdir") == std::string::npos) {
      EXPECT_FALSE(fs::exists(suite)) << suite;
    }
    if (c.again.empty()) continue;
    // The writer has ended: the second removal does what the words said.
    const testkit::ToolRun again = setupAt(link, {"--remove", "--with-documents"});
    EXPECT_NE((again.out + again.err).find(c.again), std::string::npos) << again.out << again.err;
  }
  EXPECT_TRUE(fs::is_empty(suite + ".old"));
  EXPECT_FALSE(fs::exists(suite + "/registry.sqlite"));
  EXPECT_EQ(read(documents + "/thesis.txt"), "years of work");
  EXPECT_EQ(std::distance(fs::directory_iterator(documents), fs::directory_iterator()), 1);
}

// The root moved away while the removal with the documents ran: its
// printers' queues print into a folder that is no longer there, so they go
// all the same, read through the folder opened when the removal began, and
// the refusal says they are gone only when they are.
TEST_F(DesktopEntriesTest, TheRootMovedWhileItIsRemovedLosesItsQueuesAndIsToldSo) {
  if (!testkit::runTool({"strace", "-o", "/dev/null", "true"}).ok()) GTEST_SKIP() << "no strace to hold a removal";
  testkit::Cupsd cupsd(testkit::suiteBackends(), "");
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(setup().ok());
  ASSERT_NE(testkit::runTool({"lpstat", "-v"}).out.find("Norvalent_Fax:"), std::string::npos);
  const testkit::ToolRun run = removalHeldAfter(suite, entry(kIds[0]), "mv '" + suite + "' '" + suite + ".moved'");
  EXPECT_TRUE(run.out.ends_with("ended 1\n")) << run.out << run.err;
  EXPECT_NE(run.out.find("Printer: the CUPS queue Norvalent_Fax of \"Norvalent Fax\" removed from "), std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find("so nothing was removed with the documents; the desktop entries and printers of " + suite +
                         " are gone already; the suite root " + suite + ".moved is kept"),
            std::string::npos)
      << run.err;
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_EQ(queues.find("Norvalent_"), std::string::npos) << queues;
  EXPECT_TRUE(fs::exists(suite + ".moved/registry.sqlite"));
  EXPECT_FALSE(fs::exists(suite));
}

// A suite root its user may enter but not list: the removal with the
// documents removes nothing (not the entries, not the printers) and says
// how to finish once that is mended.  Only root can take another user id.
TEST_F(DesktopEntriesTest, TheRemovalWithTheDocumentsOfARootThatCannotBeListedRemovesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take another user id";
  ASSERT_TRUE(setup().ok());
  uid_t user = 54321;
  while (::getpwuid(user)) ++user;
  const std::string id = std::to_string(user);
  for (const std::string& own : {suite, home}) ASSERT_TRUE(testkit::runTool({"chown", "-R", id + ":" + id, own}).ok());
  // The folders the test made on the way to the root, for the user to pass.
  for (fs::path up = fs::path(suite).parent_path(); up.filename().string().starts_with("norvalent-root-");
       up = up.parent_path())
    fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(suite, static_cast<fs::perms>(0311));
  const std::vector<std::string> asOther = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  std::vector<std::string> reach = asOther;
  reach.insert(reach.end(), {"test", "-f", suite + "/registry.sqlite"});
  if (!testkit::runTool(reach).ok()) GTEST_SKIP() << "the other user cannot reach " << suite;
  std::vector<std::string> removal = asOther;
  removal.insert(removal.end(), {"env", "-u", "XDG_DATA_HOME", "-u", "XDG_CONFIG_HOME", "-u", "NORVALENT_ROOT",
                                 "HOME=" + home, plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"),
                                 "--remove", "--with-documents", "--root", suite});
  const testkit::ToolRun run = testkit::runTool(removal);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_EQ(run.err, "SuiteSetup: cannot open " + suite + ": Permission denied, so nothing of the suite root " + suite +
                         " was removed; once that is mended, SuiteSetup --remove --with-documents --root '" + suite +
                         "' removes it\n");
  fs::permissions(suite, static_cast<fs::perms>(0755));
  EXPECT_TRUE(fs::exists(suite + "/registry.sqlite"));
  for (const std::string& id : kIds) EXPECT_TRUE(fs::exists(entry(id))) << id;
  const testkit::ToolRun again = setup({"--remove", "--with-documents"});
  EXPECT_NE(again.out.find("Suite root " + suite + " removed with its documents and journals\n"), std::string::npos)
      << again.out << again.err;
}

// A user without a home folder (unknown to the user database, no HOME) has
// no default root: the installer says what to set, rather than install into
// a folder every user shares.  Only root can take such a
// user id.
TEST_F(DesktopEntriesTest, WithoutAHomeFolderTheInstallerSaysWhatToSet) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take a user id the user database does not know";
  uid_t unknown = 54321;
  while (::getpwuid(unknown)) ++unknown;
  const std::string id = std::to_string(unknown);
  const testkit::ToolRun run = testkit::runTool({"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "env",
                                                 "-u", "HOME", "-u", "XDG_DATA_HOME", "-u", "NORVALENT_ROOT", "-C", "/",
                                                 plat::path::join(testkit::buildProgramFolder(), "SuiteSetup")});
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("SuiteSetup: no home folder, where the suite root is by default: set HOME, or name a suite "
                         "root in NORVALENT_ROOT or with --root"),
            std::string::npos)
      << run.err;
}

// A first run stopped before it wrote the desktop entries and icons, then
// removed: the links go, and the removal says nothing of caches that were
// never made (the icon cache's tool would say it failed).
TEST_F(DesktopEntriesTest, TheRemovalOfARootStoppedBeforeItsEntriesSaysNoFailure) {
  const std::string program = suite + "/c/Norvalent/Program";
  fs::create_directories(program);
  fs::create_symlink(plat::path::join(testkit::buildProgramFolder(), "Porter"), program + "/Porter");
  const testkit::ToolRun removed = setup({"--remove"});
  ASSERT_TRUE(removed.ok()) << removed.out << removed.err;
  EXPECT_EQ(removed.err, "");
  EXPECT_NE(removed.out.find("Programs: 1 links removed"), std::string::npos) << removed.out;
  EXPECT_FALSE(fs::is_symlink(program + "/Porter"));
}

}  // namespace
