// Paperdesk.log lines on an injected clock, the double-byte-aware search
// and the memory trace lines.
#include <paperdesk/app.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_log.h"
#include "shell_fixture.h"

namespace {

using paperdesk::CPaperdeskApp;
using paperdesk::LogStamp;

// Fixed time for every expected line. The single-digit fields show the padding: 3 becomes "03",
// and 4 milliseconds become "004".
constexpr LogStamp kStamp{2001, 11, 3, 9, 5, 7, 4};

TEST(LogLine, TimeStampNameElapsedAndMessage) {
  // Without an elapsed time the whole column goes, its tab included, so one tab stands between the
  // name and the message. With 61042 ticks the column reads "61.042sec" and a second tab follows
  // it.
  EXPECT_EQ(paperdesk::formatLogLine(kStamp, "CFdrDocCtrl::DestroyWindow()", "", std::nullopt),
            "[2001/11/03 09:05:07:004]CFdrDocCtrl::DestroyWindow()\t\r\n");
  EXPECT_EQ(paperdesk::formatLogLine(kStamp, "Folder open : ", "[3document(s)]", 61042u),
            "[2001/11/03 09:05:07:004]Folder open : \t61.042sec\t[3document(s)]\r\n");
}

TEST(LogLine, ElapsedTimeAcrossTheTickWrap) {
  struct Row {
    uint32_t start, end;
    const char* text;
  };
  // The first row passes the end of the 32-bit tick count: 0x100 - 0xFFFFFF00 is 0x200 in unsigned
  // arithmetic, thus 512 ms. A signed or widened difference would fail here.
  for (const Row& r : {Row{0xFFFFFF00u, 0x100u, "0.512sec"}, Row{10, 15, "0.005sec"}, Row{0, 61042, "61.042sec"},
                       Row{7, 7, "0.000sec"}})
    EXPECT_EQ(paperdesk::elapsedText(r.start, r.end), r.text) << r.start << " " << r.end;
}

TEST(LogLine, ALongLineIsCutAtACharacterInsideItsBuffer) {
  // Three-byte characters put the 2046th byte inside a character.
  std::string message;
  while (message.size() < 3000) message += "表";
  const std::string line = paperdesk::formatLogLine(kStamp, "N", message, std::nullopt);
  // The two bounds let the line fall at most three bytes short of the limit, enough to drop a
  // split character but not to cut much earlier. The line end has to survive the cut, or the next
  // line would run into this one.
  ASSERT_LE(line.size(), paperdesk::kLogLineBytes);
  EXPECT_GT(line.size(), paperdesk::kLogLineBytes - 4);
  EXPECT_TRUE(line.ends_with("表\r\n"));
}

class LogFile : public pdtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The stamp and the tick stand still, so the tests can compare the file with literal text.
    app().SetClock({[] { return kStamp; }, [] { return 0u; }});
  }
  std::string log() { return testkit::readFile(app().LogFilePath()); }
  // Reads the settings with `debugMode` and ends before the libraries.
  void readSettings(const std::string& debugMode) {
    replaceLine("DebugMode=0", "DebugMode=" + debugMode);
    // With the library's name gone, LoadSettings shows a box and returns 0, but the log mode has
    // been read by then. The script must exist before the call, since the box appears inside it.
    replaceLine("Name=Retouch.dll", "");
    plat::ui::script::Script script;
    script.messageBox(plat::ui::IDOK, "Image correction library");
    ASSERT_EQ(app().LoadSettings(), 0);
  }
};

TEST_F(LogFile, DebugModeZeroWritesNothing) {
  readSettings("0");
  app().WriteLog("CMainFrame::OnCreate()", "");
  EXPECT_FALSE(plat::path::exists(app().LogFilePath()));
}

TEST_F(LogFile, ModesOtherThanZeroAppendOneLineACall) {
  readSettings("257");  // the low eight bits: mode 1
  EXPECT_EQ(app().settings().debugMode, 1);
  app().WriteLog("A()", "");
  // The last argument turns the elapsed column on; the two ticks before it again wrap to 512 ms.
  app().WriteLog("Timed : ", "[2file(s)]", 0xFFFFFF00u, 0x100u, true);
  EXPECT_EQ(log(),
            "[2001/11/03 09:05:07:004]A()\t\r\n"
            "[2001/11/03 09:05:07:004]Timed : \t0.512sec\t[2file(s)]\r\n");
}

TEST_F(LogFile, TwoProcessesWritingAtOnceLeaveWholeLines) {
  readSettings("4");
  constexpr int kLines = 400;
  const std::string body(300, 'x');
  pid_t children[2];
  // The children inherit the loaded settings and the fixed clock, so their lines differ only in
  // the digit after "P". They leave by _exit, because a normal return would run the rest of the
  // test and the fixture's TearDown in each child as well.
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      for (int i = 0; i < kLines; ++i) app().WriteLog("P" + std::to_string(c), body);
      ::_exit(0);
    }
  }
  // Both writers must have ended before the file is read, or the counts below could come out
  // short.
  for (pid_t p : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(p, &status, 0), p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = log();
  const std::string stamp = "[2001/11/03 09:05:07:004]";
  int counts[2] = {};
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    // A line mixed from both writers matches neither text. The counts after the loop find what
    // this check cannot: whole lines lost because one process wrote over the other's.
    ASSERT_TRUE(line == stamp + "P0\t" + body || line == stamp + "P1\t" + body) << line.substr(0, 60);
    ++counts[line[stamp.size() + 1] - '0'];
  }
  EXPECT_EQ(counts[0], kLines);
  EXPECT_EQ(counts[1], kLines);
}

TEST_F(LogFile, MemoryTraceLines) {
  readSettings("2");
  // Used memory is the total less the available: 1000000 - 50000 = 950000. The load of 95 is
  // passed in, not worked out here.
  app().SetMemoryStatusSource([] { return paperdesk::MemoryStatus{1000000, 50000, 95}; });
  EXPECT_EQ(app().GetUsedPhysicalMemory(), 950000u);
  app().WritePhysicalMemoryLog("m");
  // The arguments are the use before and after. The sign of the difference picks "Allocated" or
  // "Freed", 950000 - 1000 giving +949000, and each call adds a second line with the current load.
  app().WritePhysicalMemoryChangeLog("grew", 1000, 950000);
  app().WritePhysicalMemoryChangeLog("shrank", 950000, 1000);
  EXPECT_EQ(log(),
            "[2001/11/03 09:05:07:004]Physical memory [950000/1000000(95%)] :\tm\r\n"
            "[2001/11/03 09:05:07:004]Allocated physical memory\t[    +949000(    950000)]\tgrew\r\n"
            "[2001/11/03 09:05:07:004]Loaded physical memory = 95% :\tgrew\r\n"
            "[2001/11/03 09:05:07:004]Freed physical memory\t\t[    -949000(      1000)]\tshrank\r\n"
            "[2001/11/03 09:05:07:004]Loaded physical memory = 95% :\tshrank\r\n");
}

TEST(MemoryStatus, FromProcMeminfo) {
  // The load counts MemAvailable, not MemFree: (2000 - 500) / 2000 is 75%, whereas the 10 kB free
  // would give 99%. Text without the fields gives a total of 0.
  const auto m = plat::parseMeminfo("MemTotal:        2000 kB\nMemFree:  10 kB\nMemAvailable:     500 kB\n");
  EXPECT_EQ(m.total, 2000u * 1024);
  EXPECT_EQ(m.available, 500u * 1024);
  EXPECT_EQ(m.loadPercent, 75u);
  EXPECT_EQ(plat::parseMeminfo("garbage").total, 0u);
  CPaperdeskApp app("/nonexistent");
  EXPECT_GT(app.GetUsedPhysicalMemory(), 0u);  // this machine's
}

TEST(ReverseFindChar, LastRealCharacter) {
  struct Row {
    std::string text;
    char ch;
    int index;
  };
  // The index counts bytes, so the three-byte character in the last row puts the final slash at 6.
  // An empty text or one without the character gives 0, the same as a match at the start.
  const Row rows[] = {
      {"C:\\Data\\", '\\', 7},
      {"C:\\Data", '\\', 2},
      {"", '\\', 0},
      {"Data", '\\', 0},
      {"/home/x/", '/', 7},
      {"C:\\\x95\x5C", '\\', 2},      // Shift-JIS "表" ends in 0x5C
      {"C:\\\x95\x5C\\", '\\', 5},    // and a real one after it
      {"C:/表/", '/', 6},              // UTF-8
  };
  for (const Row& r : rows) EXPECT_EQ(CPaperdeskApp::ReverseFindChar(r.text, r.ch), r.index) << r.text;
}

}  // namespace
