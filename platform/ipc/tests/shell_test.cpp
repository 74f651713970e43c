// The folder opener, with a stand-in xdg-open first in PATH that records
// what it was given, and the file opener over a desktop set-up of the test's
// own: the system's MIME database, a default program that records its
// arguments, and associations in mimeapps.list.
#include <plat/shell.h>

#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeText(const std::string& path, const std::string& content) {
  std::ofstream s(path);
  s << content;
}

// The desktop of this process, named before the program's main so that no
// test of the program reads the desktop's settings first (GIO reads them
// once a process): the system's MIME database, a default program that
// records its arguments, and associations in mimeapps.list.
class TestDesktop : public ::testing::Environment {
 public:
  TestDesktop() : dir_(fs::temp_directory_path() / ("nv-shell-" + std::to_string(::getpid()))) {
    const std::string& d = dir_;
    ::setenv("XDG_DATA_DIRS", (d + "/data:" + d + "/mime-dirs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (d + "/home-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (d + "/config").c_str(), 1);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (d + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }
  // Its files, made before the first test.
  void SetUp() override {
    const std::string& d = dir_;
    for (const char* sub : {"/data/applications", "/mime-dirs", "/config", "/home-data", "/bin"})
      fs::create_directories(d + sub);
    fs::create_symlink("/usr/share/mime", d + "/mime-dirs/mime");
    writeText(d + "/bin/nv-record", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record() +
                                        "'\npwd >> '" + record() + "'\n");
    fs::permissions(d + "/bin/nv-record", fs::perms::owner_all);
    writeText(d + "/data/applications/nvtest-reader.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Reader\nExec=nv-record --open %f\nPath=/\n");
    writeText(d + "/data/applications/nvtest-console.desktop",
              "[Desktop Entry]\nType=Application\nName=Console Reader\nExec=nv-record --console %f\nTerminal=true\n"
              "Path=/\n");
    // A terminal emulator that notes its start and runs what follows -e.
    fs::create_directories(d + "/terminal");
    writeText(d + "/terminal/xterm", "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + d + "/terminal.txt'\nshift\nexec \"$@\"\n");
    fs::permissions(d + "/terminal/xterm", fs::perms::owner_all);
    writeText(d + "/data/applications/nvtest-broken.desktop",
              "[Desktop Entry]\nType=Application\nName=Broken\nExec=nv-record \"bad \\\\q\" %f\n");
    // Another suite root installed last: its entry owns TIFF documents.
    const std::string other = d + "/other root/c/Norvalent/Paperdesk";
    fs::create_directories(other);
    writeText(other + "/Paperdesk", "#!/bin/sh\necho \"$NORVALENT_ROOT\" > '" + d + "/other-started.txt'\n");
    fs::permissions(other + "/Paperdesk", fs::perms::owner_all);
    writeText(d + "/data/applications/nvtest-paperdesk.desktop",
              "[Desktop Entry]\nType=Application\nName=Paperdesk\nTryExec=" + other +
                  "/Paperdesk\nExec=env \"NORVALENT_ROOT=" + d + "/other root\" \"" + other +
                  "/Paperdesk\" %F\nPath=" + other + "\nX-Norvalent-Root=" + d + "/other root\n");
    writeText(d + "/config/mimeapps.list",
              "[Default Applications]\ntext/plain=nvtest-reader.desktop\nimage/png=nvtest-broken.desktop\n"
              "image/tiff=nvtest-paperdesk.desktop\ntext/csv=nvtest-console.desktop\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  // Where the default program records its arguments and folder.
  std::string record() const { return dir_ + "/args.txt"; }

 private:
  std::string dir_;
};

TestDesktop* const theTestDesktop =
    static_cast<TestDesktop*>(::testing::AddGlobalTestEnvironment(new TestDesktop));

class ShellTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    SuiteRootTest::TearDown();
  }
  std::string oldPath_;
};

TEST_F(ShellTest, OpensAFolderThroughTheDesktopOpenerWithoutAShell) {
  const std::string bin = rootPath("bin"), record = rootPath("opened.txt");
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  {
    std::ofstream s(bin + "/xdg-open");
    s << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << record << "'\n";
  }
  ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0755), 0);
  ::setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
  // Blanks and shell characters reach the opener as one argument.
  const std::string folder = rootPath("scans; echo x $(id)");
  ASSERT_EQ(plat::shell::openFolder(folder), plat::ipc::Result::Ok);
  std::string got;
  testkit::waitUntil([&] {
    std::ifstream in(record);
    std::getline(in, got);
    return !got.empty();
  });
  EXPECT_EQ(got, "1|" + folder);
  EXPECT_EQ(plat::shell::openFolder(""), plat::ipc::Result::InvalidArgument);
  ::setenv("PATH", bin.c_str(), 1);
  ASSERT_EQ(::unlink((bin + "/xdg-open").c_str()), 0);
  EXPECT_EQ(plat::shell::openFolder(folder), plat::ipc::Result::NotFound);
}

}  // namespace

namespace {

using plat::shell::OpenStatus;

std::string readRecord(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(DesktopExec, LinesAreSplitAndFilledAsTheDesktopEntryRulesSay) {
  const std::string path = "/tmp/a b/notes; $(id).txt";
  struct Case {
    const char* exec;
    std::vector<std::string> args;  // empty: refused
  } cases[] = {
      {"viewer %f", {"viewer", path}},
      {"viewer %U", {"viewer", "file:///tmp/a%20b/notes%3B%20$(id).txt"}},
      {"viewer --file=%f --x", {"viewer", "--file=" + path, "--x"}},
      {"viewer", {"viewer", path}},  // no file code: the file goes last
      {"\"/opt/my viewer/bin\" %F", {"/opt/my viewer/bin", path}},
      {"viewer \"a \\\"b\\\" \\$c \\\\d\" %f", {"viewer", "a \"b\" $c \\d", path}},
      {"viewer \"%f\"", {"viewer", "%f", path}},  // codes inside quotes stay text
      {"viewer %i %c %k 100%% %f", {"viewer", "--icon", "viewer-icon", "Viewer", "/e/viewer.desktop", "100%", path}},
      {"viewer %d %D %n %N %v %m %f", {"viewer", path}},
      {"viewer  \t %f", {"viewer", path}},
      {"viewer \"\" %f", {"viewer", "", path}},
      {"viewer \"open", {}},
      {"viewer \"bad \\q\"", {}},
      {"viewer %x", {}},
      {"viewer %", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    auto got = plat::shell::desktopExecArguments(c.exec, path, "Viewer", "viewer-icon", "/e/viewer.desktop");
    if (c.args.empty()) {
      EXPECT_FALSE(got.has_value()) << c.exec;
    } else {
      ASSERT_TRUE(got.has_value()) << c.exec;
      EXPECT_EQ(*got, c.args) << c.exec;
    }
  }
  // Without an icon %i gives nothing.
  EXPECT_EQ(*plat::shell::desktopExecArguments("viewer %i %f", "/x"), (std::vector<std::string>{"viewer", "/x"}));
}

TEST_F(ShellTest, OpensAFileWithTheDefaultProgramOfItsType) {
  const std::string& desk = theTestDesktop->dir();
  const std::string record = theTestDesktop->record();

  // A text file whose name a shell would read as a command: it is only an
  // argument of its program.
  const std::string file = rootPath("notes; touch pwned $(id).txt");
  writeText(file, "plain words\n");
  plat::shell::OpenedFile opened = plat::shell::openFile(file);
  ASSERT_EQ(opened.status, OpenStatus::Started);
  EXPECT_EQ(opened.mimeType, "text/plain");
  EXPECT_EQ(opened.application, "nvtest-reader.desktop");
  EXPECT_EQ(plat::shell::defaultApplication(file), "nvtest-reader.desktop");
  EXPECT_EQ(plat::shell::defaultApplication(rootPath("no such file.txt")), "");
  ASSERT_TRUE(opened.process.wait(10000).signalled());
  EXPECT_EQ(opened.process.exitCode(), 0u);
  EXPECT_EQ(readRecord(record), "--open\n" + file + "\n/\n");  // the entry's Path is the current folder

  // The caller's folder goes before the entry's; the type comes from the
  // content when the name tells nothing.
  const std::string noName = rootPath("README");
  writeText(noName, "more plain words\n");
  opened = plat::shell::openFile(noName, desk);
  ASSERT_EQ(opened.status, OpenStatus::Started);
  ASSERT_TRUE(opened.process.wait(10000).signalled());
  EXPECT_EQ(readRecord(record), "--open\n" + noName + "\n" + desk + "\n");

  const std::string png = rootPath("p.png");
  writeText(png, std::string("\x89PNG\r\n\x1a\n", 8));
  // GIO takes the line, the desktop entry rules do not (a backslash before 'q' inside quotes).
  EXPECT_EQ(plat::shell::openFile(png).status, OpenStatus::StartFailed);

  const std::string unknown = rootPath("data.nvzz");
  writeText(unknown, std::string("\x01\x02\x03\x00\xff", 5));
  opened = plat::shell::openFile(unknown);
  EXPECT_EQ(opened.status, OpenStatus::NoApplication);
  EXPECT_EQ(opened.mimeType, "application/octet-stream");

  EXPECT_EQ(plat::shell::openFile(rootPath("missing.txt")).status, OpenStatus::FileMissing);
  EXPECT_EQ(plat::shell::openFile("").status, OpenStatus::FileMissing);

  // A default entry whose program is not in PATH is no program for the type.
  ::setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(plat::shell::openFile(file).status, OpenStatus::NoApplication);
}

// A program that runs in a terminal is started in the terminal emulator;
// without one it is not started and the caller hears so (it would run with
// nothing on the screen, and the user would see nothing happen).
TEST_F(ShellTest, AProgramThatAsksForATerminalRunsInOneOrNotAtAll) {
  const std::string& desk = theTestDesktop->dir();
  const std::string record = theTestDesktop->record();
  const std::string csv = rootPath("table.csv");
  writeText(csv, "a,b\n1,2\n");
  fs::remove(record);

  ::setenv("PATH", (desk + "/bin").c_str(), 1);
  plat::shell::OpenedFile opened = plat::shell::openFile(csv);
  EXPECT_EQ(opened.status, OpenStatus::StartFailed);
  EXPECT_EQ(opened.application, "nvtest-console.desktop");
  EXPECT_FALSE(fs::exists(record));

  ::setenv("PATH", (desk + "/terminal:" + desk + "/bin").c_str(), 1);
  opened = plat::shell::openFile(csv);
  ASSERT_EQ(opened.status, OpenStatus::Started);
  ASSERT_TRUE(opened.process.wait(10000).signalled());
  EXPECT_EQ(readRecord(desk + "/terminal.txt"), "-e\n");
  EXPECT_EQ(readRecord(record), "--console\n" + csv + "\n/\n");
}

// The suite's entry of another root starts this root's program of the same
// folder and name, on this root, in its folder; never the other root's.
TEST_F(ShellTest, ASuiteEntryOfAnotherRootStartsThisRootsProgram) {
  const std::string& desk = theTestDesktop->dir();
  const std::string own = rootPath("c/Norvalent/Paperdesk"), record = rootPath("own-started.txt");
  fs::create_directories(own);
  fs::create_directories(rootPath("c/Norvalent/Program"));
  const char* was = std::getenv("NORVALENT_PROGRAM_DIR");
  const std::shared_ptr<void> restore(
      nullptr, [old = std::string(was ? was : "")](void*) { ::setenv("NORVALENT_PROGRAM_DIR", old.c_str(), 1); });
  ::setenv("NORVALENT_PROGRAM_DIR", rootPath("c/Norvalent/Program").c_str(), 1);
  const std::string tiff = rootPath("page one.tif");
  writeText(tiff, std::string("II*\0\x08\0\0\0\0\0\0\0", 12));

  // No such program in this root: nothing starts.
  plat::shell::OpenedFile opened = plat::shell::openFile(tiff);
  EXPECT_EQ(opened.status, OpenStatus::StartFailed);
  EXPECT_EQ(opened.application, "nvtest-paperdesk.desktop");

  writeText(own + "/Paperdesk",
            "#!/bin/sh\n{ echo \"$NORVALENT_ROOT\"; printf '%s\\n' \"$@\"; pwd; } > '" + record + "'\n");
  fs::permissions(own + "/Paperdesk", fs::perms::owner_all);
  opened = plat::shell::openFile(tiff);
  ASSERT_EQ(opened.status, OpenStatus::Started);
  ASSERT_TRUE(opened.process.wait(10000).signalled());
  EXPECT_EQ(readRecord(record), root() + "\n" + tiff + "\n" + own + "\n");
  EXPECT_FALSE(fs::exists(desk + "/other-started.txt"));
}

TEST_F(ShellTest, TellsProgramsAndScriptsFromDocuments) {
  std::ifstream program("/bin/true", std::ios::binary);
  std::stringstream elf;
  elf << program.rdbuf();
  struct Case {
    const char* name;
    std::string content;
    bool program;
  };
  for (const Case& c :
       {Case{"run.sh", "#!/bin/sh\necho hi\n", true}, Case{"noname", "#!/bin/sh\necho hi\n", true},
        Case{"tool.py", "print(1)\n", true}, Case{"tool.desktop", "[Desktop Entry]\nType=Application\n", true},
        Case{"setup.exe", "MZ\x90", true}, Case{"prog", elf.str(), true}, Case{"notes.txt", "plain words\n", false},
        Case{"scan.pdf", "%PDF-1.4\n", false}, Case{"photo.png", std::string("\x89PNG\r\n\x1a\n", 8), false}}) {
    const std::string path = rootPath(c.name);
    writeText(path, c.content);
    EXPECT_EQ(plat::shell::runsAsProgram(path), c.program) << c.name;
  }
  EXPECT_TRUE(plat::shell::runsAsProgram(rootPath("missing.txt")));

  // The type's name: one for one type, another for another, none without a file.
  const std::string pdf = plat::shell::typeName(rootPath("scan.pdf"));
  EXPECT_FALSE(pdf.empty());
  EXPECT_EQ(plat::shell::typeName(rootPath("notes.txt")) == pdf, false);
  EXPECT_EQ(plat::shell::typeName(rootPath("missing.txt")), "");
  // The type itself, and its kinds.
  EXPECT_EQ(plat::shell::mimeType(rootPath("scan.pdf")), "application/pdf");
  EXPECT_EQ(plat::shell::mimeType(rootPath("missing.txt")), "");
  EXPECT_TRUE(plat::shell::mimeTypeIs(plat::shell::mimeType(rootPath("notes.txt")), "text/plain"));
  EXPECT_TRUE(plat::shell::mimeTypeIs("text/x-csrc", "text/plain"));
  EXPECT_FALSE(plat::shell::mimeTypeIs("application/pdf", "text/plain"));
}

namespace {

// A Windows program's head as a linker writes it: the DOS stub's "MZ" and a
// PE header for the i386.
std::string windowsProgram() {
  std::string h(0x200, '\0');
  const auto put16 = [&](size_t at, unsigned v) {
    h[at] = char(v & 0xff);
    h[at + 1] = char(v >> 8);
  };
  h[0] = 'M', h[1] = 'Z';
  put16(2, 0x90), put16(4, 3), put16(8, 4), put16(12, 0xffff), put16(16, 0xb8), put16(24, 0x40);
  put16(0x3c, 0x80);
  h.replace(0x80, 4, std::string("PE\0\0", 4));
  put16(0x84, 0x14c), put16(0x86, 1), put16(0x94, 0xe0), put16(0x96, 0x102), put16(0x98, 0x10b);
  return h;
}

}  // namespace

TEST_F(ShellTest, TheExecutableTestAgreesWithTheFileCommand) {
  std::ifstream program("/bin/true", std::ios::binary);
  std::stringstream elf;
  elf << program.rdbuf();
  // What `file --mime-type` calls a program, for the cases its magic can tell.
  const std::vector<std::string> programTypes = {
      "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
      "text/x-shellscript", "application/vnd.microsoft.portable-executable", "application/x-dosexec"};
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    bool executable;
    bool byContent;  // the content alone tells (so `file` must agree)
  };
  const std::string text = "plain words\n";
  for (const Case& c : {
           Case{"prog", elf.str(), 0644, true, true},
           Case{"run", "#!/bin/sh\necho hi\n", 0644, true, true},
           Case{"winprog", windowsProgram(), 0644, true, true},
           Case{"launcher", "[Desktop Entry]\nType=Application\nExec=true\n", 0644, true, false},
           Case{"tool.desktop", text, 0644, true, false},
           Case{"permitted.txt", text, 0754, true, false},
           Case{"SETUP.EXE", text, 0644, true, false},
           Case{"a.com", text, 0644, true, false},
           Case{"b.bat", text, 0644, true, false},
           Case{"c.Cmd", text, 0644, true, false},
           Case{"d.scr", text, 0644, true, false},
           Case{"e.msi", text, 0644, true, false},
           Case{"notes.txt", text, 0644, false, true},
           Case{".exe", text, 0644, false, true},  // a hidden file named ".exe" has no extension
           Case{"scan.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", 0644, false, true},
           Case{"photo.png", std::string("\x89PNG\r\n\x1a\n", 8), 0600, false, true},
       }) {
    const std::string path = rootPath(c.name);
    writeText(path, c.content);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(plat::shell::isExecutable(path), c.executable) << c.name;
    EXPECT_TRUE(!c.executable || plat::shell::runsAsProgram(path)) << c.name;
    if (!c.byContent) continue;
    const testkit::ToolRun run = testkit::runTool({"file", "--mime-type", "-b", path});
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string told = run.out.substr(0, run.out.find('\n'));
    const bool fileSaysProgram = std::find(programTypes.begin(), programTypes.end(), told) != programTypes.end();
    EXPECT_EQ(fileSaysProgram, c.executable) << c.name << ": file says " << told;
  }
  EXPECT_FALSE(plat::shell::isExecutable(rootPath("missing")));
  EXPECT_FALSE(plat::shell::isExecutable(rootPath("")));  // the root folder itself
}
