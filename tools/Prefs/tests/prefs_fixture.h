#pragma once
// A fresh suite root with a CFG folder, the configuration log, scripted
// message boxes, and the records read back from the log.
#include <gtest/gtest.h>
#include <plat/ui/script.h>
#include <prefs/cfg_check.h>
#include <prefs/common_cfg.h>
#include <toollib/mfp_log.h>
#include <prefs/setting_cfg.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace prefs_test {

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spill(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

class PrefsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    plat::ui::script::setFailureHandler([this](const std::string& what) { unexpectedBoxes.push_back(what); });
    folder = root.path() + "/";
    common.SetFolder(folder);
    setting.SetFolder(folder);
    log.SetPath(folder, prefs::kCfgLogName);
  }
  void TearDown() override {
    plat::ui::script::setFailureHandler({});
    EXPECT_TRUE(unexpectedBoxes.empty()) << unexpectedBoxes.front();
  }

  // The texts of the log's records, in order.
  std::vector<std::string> logRecords() const {
    const std::string text = slurp(folder + prefs::kCfgLogName);
    static const std::regex record(R"((\d{3,}):([\s\S]*?)\t\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\t[^\n]*\n)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), record), end; it != end; ++it) out.push_back((*it)[2]);
    return out;
  }
  // Report texts (the first line of each record).
  std::vector<std::string> reportMessages() const {
    std::vector<std::string> out;
    for (const std::string& r : logRecords()) out.push_back(r.substr(0, r.find("\n  File = ")));
    return out;
  }

  testkit::TempRoot root;
  std::string folder;
  prefs::CMfpCommonCfg common;
  prefs::CMfpSettingCfg setting{common};
  toollib::CMfpLog log;
  prefs::CMfpCfgCheck check{common, setting, log};
  std::vector<std::string> unexpectedBoxes;
};

}  // namespace prefs_test
