// The debug log: lines to the byte, the elapsed time across the tick wrap,
// the log's folder; the export lines with the debug switch on.
#include "log.h"
#include <testkit/scribe_support.h>

#include <scribe/scribe.h>

#include <fstream>
#include <sstream>

namespace scribetest {
namespace {

// The values go into Stamp by position, so the order here must stay that of its fields. A fixed
// time makes the expected lines constant.
plat::log::Stamp stampAt(int year, int month, int day, int hour, int minute, int second, int ms) {
  return {year, month, day, hour, minute, second, ms};
}

TEST(ScribeLog, LinesAreWrittenToTheByte) {
  // Single digits throughout, so the zero padding is tested: month 3 becomes 03 and 4 ms becomes
  // 004.
  auto stamp = stampAt(2001, 3, 2, 9, 5, 7, 4);
  EXPECT_EQ(scribe::formatLogLine(stamp, "ScribeOpenFile()", "Exit", 0, 0, false),
            "[2001/03/02 09:05:07:004]ScribeOpenFile()\tExit\r\n");
  // Ticks are 32-bit milliseconds. In the last case the counter wraps: 296 ticks remain up to
  // 4294967296, and 704 more make 1000, or 1.000sec. Longer times stay in seconds, 61005 giving
  // 61.005 without minutes.
  struct Case {
    uint32_t start, end;
    const char* elapsed;
  } cases[] = {{0, 61005, "61.005sec"}, {100, 107, "0.007sec"}, {4294967000u, 704, "1.000sec"}};
  // With the last argument true the elapsed time stands between the name and the message, with a
  // tab on both sides.
  for (const auto& c : cases) {
    EXPECT_EQ(scribe::formatLogLine(stamp, "Read\t\t\t\t: ", "a.tif,1pg (Entry No = 0)", c.start, c.end, true),
              std::string("[2001/03/02 09:05:07:004]Read\t\t\t\t: \t") + c.elapsed + "\ta.tif,1pg (Entry No = 0)\r\n");
  }
  // A long message is cut inside the line buffer, never inside a character.
  std::string longText(3000, 'x');
  longText.replace(2038, 3, "\xE2\x82\xAC");
  std::string line = scribe::formatLogLine(stamp, "F", longText, 0, 0, false);
  // The limit covers the whole line, so the cut must leave room for the line ending checked next.
  EXPECT_LE(line.size(), 2048u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  EXPECT_EQ(line.find('\xE2'), std::string::npos);
}

TEST(ScribeLog, LogLivesBesideTheConfiguration) {
  EXPECT_EQ(scribe::logFilePath("/x/y/Scribe.cfg"), "/x/y/Scribe5.log");
  EXPECT_EQ(scribe::logFilePath("Scribe.cfg"), "Scribe5.log");
  // A slash in first place counts as no folder, so the bare name comes back and not a path in the
  // root.
  EXPECT_EQ(scribe::logFilePath("/Scribe.cfg"), "Scribe5.log");
}

class ScribeLogExports : public ScribeTest {};

TEST_F(ScribeLogExports, DebugModeWritesTheExportLines) {
  // The switch is set before init(), so logging is on from the start.
  cfg_.set("File I/O library", "DebugMode", "1");
  ASSERT_EQ(init(), 1u);
  installTestBackend();
  testLog().pages = 1;
  std::string file = rootPath("doc.tif");
  CfgText{}.write(file);
  ScribeOpenParam open = openRecord(FIAT_READ, file, CFILEFRM_TIFF, 1);
  int8_t entry = ScribeOpenFile(&open);
  ASSERT_GE(entry, 0);
  ScribeOpenParam missing = openRecord(FIAT_READ, rootPath("none.tif"), CFILEFRM_TIFF, 2);
  // A failed open writes its own line, with the page and the reason, looked for below.
  EXPECT_EQ(ScribeOpenFile(&missing), FIER_NOTFOUND);
  EXPECT_EQ(ScribeCloseFile(entry), 1u);
  EXPECT_EQ(ScribeExit(), 1u);
  // Opened in binary so that the \r\n endings reach the comparisons unchanged.
  std::ifstream in(rootPath("Scribe5.log"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string log = s.str();
  EXPECT_NE(log.find("]ScribeOpenFile()\tbyAType = FIAT_READ\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]ScribeOpenFile()\tExit\r\n"), std::string::npos);
  // Times vary from run to run, so the searches stop before the elapsed time and resume after it.
  EXPECT_NE(log.find("]Read open error\t: \t"), std::string::npos);
  EXPECT_NE(log.find("none.tif,2pg (File not found.)\r\n"), std::string::npos);
  EXPECT_NE(log.find("]ScribeCloseFile()\tbyPgFileForm = CFILEFRM_TIFF\r\n"), std::string::npos);
  EXPECT_NE(log.find("]Read\t\t\t\t: \t"), std::string::npos);
  EXPECT_NE(log.find("doc.tif,1pg (Entry No = 0)\r\n"), std::string::npos);
  EXPECT_NE(log.find("doc.tif (1pages)\r\n"), std::string::npos);
  for (const char* line : {"Start", "byInit == 1", "End"})
    EXPECT_NE(log.find(std::string("]ScribeExit()\t") + line + "\r\n"), std::string::npos) << line;
}

}  // namespace
}  // namespace scribetest
