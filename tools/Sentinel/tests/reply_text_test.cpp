// The reply parsers over raw device texts.
#include <sentinel/printer_data.h>
#include <sentinel/trace.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sentinel::CPrinterData;
using sentinel::PrinterStatusEntry;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Collects the trace lines for the life of the object.
struct TraceLines {
  TraceLines() {
    sentinel::SetTraceHook([this](const std::string& t) { lines.push_back(t); });
  }
  ~TraceLines() { sentinel::SetTraceHook({}); }
  bool Contains(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Each trace is a line of its own in the log, whether its text ends in a
// line end or not; one that has one gets no second.
TEST(ReplyText, EachTraceIsOneLine) {
  TraceLines trace;
  sentinel::SentinelTrace("device name: %s", "Norvalent MFP");
  sentinel::SentinelTrace("WSAStartup function succeced!\n");
  sentinel::SentinelTrace("%s", "");
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{"device name: Norvalent MFP\n", "WSAStartup function succeced!\n", "\n"}));
}

TEST(ReplyText, StatusTextsGiveNumberedEntriesAndTheOnlineFlag) {
  const struct {
    const char* text;
    std::vector<PrinterStatusEntry> entries;
    bool online;
    bool formatError;
    bool offline = false;  // the device said it is offline
  } cases[] = {
      {"@MFP INFO STATUS\r\nCODE=M1000\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f", {{0, "M1000", "READY"}}, true, false},
      // CODE3 and DISPLAY3 merge; numbers are kept in order, whatever the order of the lines.
      {"echo\r\nCODE3=M3001\r\nCODE1=M2001\r\nDISPLAY3=\"Tray\\r\\nempty\"\r\n",
       {{1, "M2001", ""}, {3, "M3001", "Tray\r\nempty"}},
       false,
       false},
      {"echo\r\n ONLINE = FALSE \r\nCODE=M1\r\n", {{0, "M1", ""}}, false, true, true},
      {"echo\r\nONLINE=yes\r\n", {}, false, true},
      // A later empty text keeps the one before; a later text replaces it.
      {"echo\r\nCODE2=A\r\nDISPLAY2=x\r\nCODE2=\r\nDISPLAY2=y\r\n", {{2, "A", "y"}}, false, false},
      // Keys other than CODE, DISPLAY and ONLINE, lines without "=" or key, and the echo are skipped.
      {"CODE=ECHO\r\nLEVEL=3\r\nnothing\r\n=M1\r\nCODEX=M9\r\n", {}, false, false},
      {"", {}, false, false},
  };
  for (const auto& c : cases) {
    TraceLines trace;
    CPrinterData data;
    data.m_PrinterInfoData.Status.list = {{9, "old", "old"}};
    data.m_PrinterInfoData.Status.online = true;
    data.m_PrinterInfoData.Status.offline = true;
    EXPECT_TRUE(data.ReadInfoStatus(c.text));
    EXPECT_EQ(data.m_PrinterInfoData.Status.list, c.entries) << c.text;
    EXPECT_EQ(data.m_PrinterInfoData.Status.online, c.online) << c.text;
    EXPECT_EQ(data.m_PrinterInfoData.Status.offline, c.offline) << c.text;
    EXPECT_EQ(trace.Contains("ONLINE format error"), c.formatError) << c.text;
  }
}

TEST(ReplyText, IdConfigAndPageCountReplies) {
  CPrinterData data;
  const struct {
    const char* text;
    bool ok;
    const char* id;
  } ids[] = {
      {"@MFP INFO ID\r\n\"NORVALENT MFP\"\r\n\f", true, "NORVALENT MFP"},
      {"@MFP INFO ID\r\n  MFP1 \r\n", true, "MFP1"},
      {"@MFP INFO ID\r\n\"\r\n", true, "\""},
      {"@MFP INFO ID", false, ""},
  };
  for (const auto& c : ids) {
    data.m_PrinterInfoData.ID.text = "old";
    EXPECT_EQ(data.ReadInfoID(c.text), c.ok) << c.text;
    EXPECT_EQ(data.m_PrinterInfoData.ID.text, c.id) << c.text;
  }

  const struct {
    const char* text;
    bool ok;
    Pairs config;
  } configs[] = {
      {"echo\r\nCODE=M0000\r\nTRAY1=A4\r\nMEMORY = \"32 MB\"\r\n\f", true, {{"TRAY1", "A4"}, {"MEMORY", "32 MB"}}},
      {"echo\r\nTRAY1=A4\r\n", true, {{"TRAY1", "A4"}}},  // no CODE line: success
      {"echo\r\nCODE=M2001\r\nTRAY1=A4\r\n", false, {{"TRAY1", "A4"}}},
  };
  for (const auto& c : configs) {
    data.m_PrinterInfoData.Config.list = {{"old", "old"}};
    EXPECT_EQ(data.ReadInfoConfig(c.text), c.ok) << c.text;
    EXPECT_EQ(data.m_PrinterInfoData.Config.list, c.config) << c.text;
  }

  const struct {
    const char* text;
    bool ok;
    uint32_t count;
  } counts[] = {
      {"@MFP INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n\f", true, 1234},
      {"echo\r\nPAGECOUNT=4294967295\r\n", true, 4294967295u},
      {"echo\r\nPAGECOUNT=4294967296\r\n", false, 0},
      {"echo\r\nPAGECOUNT=12a\r\n", false, 0},
      {"echo\r\nCOUNT=12\r\n", false, 0},
      {"echo\r\nCODE=M0000\r\nPAGECOUNT=12\r\n", false, 0},  // the second line only
      {"echo", false, 0},
  };
  for (const auto& c : counts) {
    data.m_PrinterInfoData.PageCount.count = 77;
    EXPECT_EQ(data.ReadInfoPageCount(c.text), c.ok) << c.text;
    EXPECT_EQ(data.m_PrinterInfoData.PageCount.count, c.count) << c.text;
  }
}

TEST(ReplyText, TheTextObjectListFindsTheModelFile) {
  const struct {
    const char* text;
    bool ok, found;
  } cases[] = {
      {"echo\r\nCODE=M0000\r\nOBJ=CONFIG SIZE=18\r\nOBJ=Mfpsts.cfg SIZE=5\r\n\f", true, true},
      {"echo\r\nCODE=M0000\r\nOBJ=mfpsts.cfg SIZE=5\r\n", true, false},  // names compare exactly
      {"echo\r\nCODE=M0000\r\nOBJ=Mfpsts.cfg SIZE=\r\nOBJ=Mfpsts.cfg\r\n", true, false},
      {"echo\r\nCODE=UNDEF\r\nOBJ=Mfpsts.cfg SIZE=5\r\n", false, false},
      {"echo", true, false},
  };
  for (const auto& c : cases) {
    bool found = true;
    EXPECT_EQ(CPrinterData::ReadTextObjectList(c.text, "Mfpsts.cfg", found), c.ok) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
  }
}

}  // namespace
