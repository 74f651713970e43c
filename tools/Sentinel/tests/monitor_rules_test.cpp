// The monitoring cycle's decisions over the shipped configuration files:
// the level order and its consequences, the polling requests, the tip, the
// model folder and the reports of a failed connection step.
#include "sentinel_fixture.h"

#include <sentinel/monitor_rules.h>

#include <plat/path.h>

namespace {

using sentinel::ConnectErrorReport;
using sentinel::ConnectReport;
using sentinel::EvaluatedStatus;
using sentinel::kComFileName;
using sentinel::kDevFileName;
using sentinel::kIconError;
using sentinel::kIconNormal;
using sentinel::kIconPowerSave;
using sentinel::kIconWarning;
using sentinel::kPrinterDataBadConStart;
using sentinel::kPrinterDataQuit;
using sentinel::kPrinterDataReplyTimeOut;
using sentinel::kPrinterDataSendTimeOut;
using sentinel::kPrinterDataServiceError;
using sentinel::ModelFolderName;
using sentinel::MonitorPolling;
using sentinel::PollingChanged;
using sentinel::PrinterStatusEntry;
using sentinel::TrayIconOfLevel;
using sentinel::TrayTip;
using sentinel_test::SentinelFixture;

class MonitorRules : public SentinelFixture {
 protected:
  void SetUp() override {
    SentinelFixture::SetUp();
    const std::string cfg = plat::path::programFolder() + "/cfg/";
    ASSERT_TRUE(config.ReadComData(cfg + kComFileName));
    ASSERT_TRUE(config.ReadDevData(cfg + "NORVALENT MFP/" + kDevFileName));
  }
};

TEST_F(MonitorRules, CodesSortByLevelAndDecideModesAndTrayLevel) {
  struct Row {
    std::vector<std::string> codes;
    std::vector<std::string> levels;
    std::string trayLevel;
    bool powerSave, error, scanner;
    std::vector<std::string> errorLines;
  };
  const Row rows[] = {
      {{}, {}, "N", false, false, false, {}},
      {{"M1000"}, {"N"}, "N", false, false, false, {}},
      // Warnings before normal codes, errors before warnings; equal levels keep their order.
      {{"M1000", "M3101", "M2100", "M3201"}, {"E", "W", "W", "N"}, "E", false, true, false,
       {"Paper jam", "Tray 1: load plain paper", "Tray 2: load plain paper"}},
      // The power-save code is "P" and a special colour: it decides the tray even beside an error.
      {{"M2200", "M1010"}, {"P", "E"}, "P", true, true, false, {"Cover open"}},
      {{"M1600", "M1000"}, {"N", "N"}, "N", false, false, true, {}},
  };
  for (const Row& r : rows) {
    std::vector<PrinterStatusEntry> codes;
    for (const std::string& c : r.codes) codes.push_back({0, c, "LCD"});
    const EvaluatedStatus s = EvaluateCodes(config, codes);
    const std::string where = r.codes.empty() ? "no codes" : r.codes.front();
    EXPECT_EQ(s.levels, r.levels) << where;
    EXPECT_EQ(s.trayLevel, r.trayLevel) << where;
    EXPECT_EQ(s.powerSave, r.powerSave) << where;
    EXPECT_EQ(s.error, r.error) << where;
    EXPECT_EQ(s.scanner, r.scanner) << where;
    EXPECT_EQ(s.errorLines, r.errorLines) << where;
  }
}

TEST_F(MonitorRules, ADeviceOfflineIsAWarningBeforeItsCodes) {
  // "Ready" alone: the offline text leads, as a warning, and the tray says it.
  EvaluatedStatus s = EvaluateCodes(config, {{0, "M1000", ""}}, "Offline");
  EXPECT_EQ(s.levels, (std::vector<std::string>{"W", "N"}));
  EXPECT_EQ(s.texts.front(), "Offline");
  EXPECT_EQ(s.trayLevel, "W");
  EXPECT_TRUE(s.error);
  EXPECT_EQ(s.errorLines, (std::vector<std::string>{"Offline"}));
  // An error still goes first; other warnings follow the offline.
  s = EvaluateCodes(config, {{0, "M3101", ""}, {0, "M2100", ""}}, "Offline");
  EXPECT_EQ(s.levels, (std::vector<std::string>{"E", "W", "W"}));
  EXPECT_EQ(s.texts[1], "Offline");
  EXPECT_EQ(s.trayLevel, "E");
}

TEST_F(MonitorRules, SpecialColourOutranksTheSortedFirstLevel) {
  config.SpecialColors = {{"M3101", "N"}};
  const EvaluatedStatus s = EvaluateCodes(config, {{0, "M2100", ""}, {0, "M3101", ""}});
  EXPECT_EQ(s.levels.front(), "E");
  EXPECT_EQ(s.trayLevel, "N");
  EXPECT_EQ(TrayIconOfLevel(s.trayLevel), kIconNormal);
  EXPECT_EQ(TrayIconOfLevel("P"), kIconPowerSave);
  EXPECT_EQ(TrayIconOfLevel("E"), kIconError);
  EXPECT_EQ(TrayIconOfLevel("W"), kIconWarning);
  EXPECT_EQ(TrayIconOfLevel("X"), kIconNormal);
}

TEST_F(MonitorRules, PollingFollowsTheModesAndSendsOnlyChanges) {
  // The shipped intervals: icon 30 s, window 5 s, error 10 s, each polling "@MFP INFO STATUS".
  config.WindowPolling.commands = {{1, "window"}};
  config.ErrorPolling.commands = {{1, "error"}};
  EXPECT_EQ(ChooseMonitorPolling(config, {}), (MonitorPolling{30000, {"window"}}));
  EXPECT_EQ(ChooseMonitorPolling(config, {.windowOpen = true}), (MonitorPolling{5000, {"window"}}));
  EXPECT_EQ(ChooseMonitorPolling(config, {.error = true, .windowOpen = true}), (MonitorPolling{10000, {"error"}}));
  EXPECT_EQ(ChooseMonitorPolling(config, {.powerSave = true, .error = true}), (MonitorPolling{30000, {}}));
  config.IconPolling.interval = 0;
  EXPECT_EQ(ChooseMonitorPolling(config, {}), (MonitorPolling{-1, {"window"}}));

  // The start value is "-1, nothing": an icon interval of 0 sends nothing.
  const MonitorPolling start;
  EXPECT_FALSE(PollingChanged(start, {-1, {"window"}}));
  EXPECT_TRUE(PollingChanged(start, {30000, {"window"}}));
  EXPECT_FALSE(PollingChanged({5000, {"window"}}, {5000, {"window"}}));
  // An error whose interval equals the window's still changes what is polled.
  EXPECT_TRUE(PollingChanged({5000, {"window"}}, {5000, {"error"}}));
}

TEST(TrayTip, NameTextsAndTheCutAtSixtyThreeBytes) {
  const std::string a10(10, 'a');
  struct Row {
    std::string name;
    std::vector<std::string> texts;
    std::string tip;
  };
  const Row rows[] = {
      {"MFP", {}, "MFP"},
      {"MFP", {"Ready"}, "MFP - Ready"},
      {"", {"Ready", "Paper jam"}, " Ready Paper jam"},
      {"MFP", {"Cover open", "Paper jam"}, "MFP - Cover open Paper jam"},
      // 5 + 41 + 4 + 1 = 51 < 64 takes the text; 46 + 20 + 4 = 70 does not: three dots.
      {"MFP", {std::string(41, 'x'), std::string(20, 'y')}, "MFP - " + std::string(41, 'x') + "..."},
      // A tip of 61 before the dots takes two; of 62, one; of 63, none.
      {std::string(59, 'n'), {"z"}, std::string(59, 'n') + " -.."},
      {std::string(60, 'n'), {"z"}, std::string(60, 'n') + " -."},
      {std::string(61, 'n'), {"z"}, std::string(61, 'n') + " -"},
      // A name of its own longer than the field is cut at 63 bytes.
      {std::string(70, 'n'), {}, std::string(63, 'n')},
  };
  for (const Row& r : rows) EXPECT_EQ(TrayTip(r.name, r.texts), r.tip) << r.name.size() << " " << r.tip;

  // A two-byte character that would cross byte 63 is left out whole.
  const std::string name = std::string(62, 'n') + "\xc3\xa9";
  EXPECT_EQ(TrayTip(name, {}), std::string(62, 'n'));
  EXPECT_EQ(TrayTip(std::string(61, 'n') + "\xc3\xa9", {}), std::string(61, 'n') + "\xc3\xa9");
}

TEST(ModelFolder, IdBecomesAPlainFolderName) {
  struct Row {
    const char* id;
    const char* folder;
  };
  const Row rows[] = {
      {"NORVALENT MFP", "NORVALENT MFP"}, {"A\\B/C:D,E;F*G?H\"I<J>K|L", "A_B_C_D_E_F_G_H_I_J_K_L"},
      {"..", "__"},                       {".", "_"},
      {"", "MFP1"},                       {"../etc", ".._etc"},
  };
  for (const Row& r : rows) EXPECT_EQ(ModelFolderName(r.id), r.folder) << r.id;
}

TEST_F(MonitorRules, FailedStepsAreReportedByClassAndWord) {
  using Box = ConnectReport::Box;
  struct Row {
    int step;
    uint32_t errorClass, errorWord;
    Box box;
    std::string text;
  };
  const Row rows[] = {
      {1, 0, 0, Box::Warning, "Communication error (1-1)."},
      {4, kPrinterDataSendTimeOut, 0, Box::Warning, "Communication error (4-2)."},
      {5, kPrinterDataReplyTimeOut, 0, Box::Retry, "The device data service did not answer in time."},
      {2, kPrinterDataBadConStart, 0, Box::Warning, "Communication error (2-3)."},
      {3, kPrinterDataQuit, 0, Box::Warning, "Communication error (3-65536)."},
      {6, kPrinterDataServiceError, 2, Box::Warning, "Communication error (6-4)."},
      {6, kPrinterDataServiceError, 5, Box::Warning, "Communication error (6-7)."},
      {6, kPrinterDataServiceError, 7, Box::None, ""},
      {6, kPrinterDataServiceError, 9, Box::Warning, "Communication error (6-9)."},
      {6, kPrinterDataServiceError, 6, Box::Warning, "Communication error (6-65536)."},
      {7, kPrinterDataServiceError, 0x10000, Box::Retry, "The device cannot be reached.\r\nCheck that it is switched on and connected."},
      {7, kPrinterDataServiceError, 0x20002, Box::Retry, "The device is scanning."},
      {7, kPrinterDataServiceError, 0x20006, Box::Retry, "The device settings are being changed from a computer."},
      {8, kPrinterDataServiceError, 0x30000, Box::Warning,
       "The device reported an error, or stopped answering.\r\nCheck that it is switched on and connected."},
      {8, kPrinterDataServiceError, 0x40000, Box::Retry, "The device does not answer.\r\nCheck that it is switched on and connected."},
      {8, kPrinterDataServiceError, 0x50000, Box::Warning, "The device is not registered."},
      {9, kPrinterDataServiceError, 0x100000, Box::Retry, "The device data service does not answer."},
  };
  for (const Row& r : rows) {
    const ConnectReport report = ConnectErrorReport(r.step, r.errorClass, r.errorWord);
    EXPECT_EQ(report.box, r.box) << r.step << " " << r.errorWord;
    if (report.box != Box::None) {
      EXPECT_EQ(ConnectReportText(config, report), r.text) << r.errorWord;
    }
  }
}

// In place of the status, what keeps it from being read: a device busy
// with other work (a firmware upload holds its port) at the warning level,
// one that failed or is silent at the error level; a refused request is no
// state of the device.
TEST_F(MonitorRules, ErrorWordsOfStatusRequestsNameTheDevicesState) {
  using sentinel::DeviceProblem;
  using sentinel::DeviceProblemOf;
  const struct {
    uint32_t errorWord;
    DeviceProblem problem;
  } rows[] = {
      {0x10000, {"ConnectClass1", "E"}},
      {0x30000, {"ConnectClass3", "E"}},
      {0x40000, {"ConnectClass4", "E"}},
      {0x20000, {"ConnectClass2Other", "W"}},
      {0x20001, {"ConnectClass2Printer", "W"}},
      {0x20004, {"ConnectClass2Status", "W"}},
      {0x20005, {"ConnectClass2SetupIn", "W"}},
      {0x20006, {"ConnectClass2SetupOut", "W"}},
      {0x50000, {}},
      {7, {}},
      {0x100000, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(DeviceProblemOf(r.errorWord), r.problem) << std::hex << r.errorWord;
  EXPECT_EQ(config.ErrorMessage(DeviceProblemOf(0x20000).key), "The device is in use.");
}

}  // namespace
