#pragma once
// The settings editor's CFG files under test in a fresh folder, with its
// configuration log and scripted message boxes.
#include <prefs/cfg_check.h>
#include <prefs/common_cfg.h>
#include <prefs/setting_cfg.h>
#include <testkit/tool_cfg_fixture.h>

#include <memory>
#include <string>
#include <vector>

namespace prefs_test {

using testkit::toolcfg::slurp;
using testkit::toolcfg::spill;

class PrefsFixture : public testkit::toolcfg::ToolCfgFixture {
 protected:
  PrefsFixture() : ToolCfgFixture(prefs::kCfgLogName) {}
  void SetUp() override {
    ToolCfgFixture::SetUp();
    common.SetFolder(folder);
    setting.SetFolder(folder);
  }

  // Report texts (the first line of each record).
  std::vector<std::string> reportMessages() const {
    std::vector<std::string> out;
    for (const std::string& r : logRecords()) out.push_back(r.substr(0, r.find("\n  File = ")));
    return out;
  }

  prefs::CMfpCommonCfg common;
  prefs::CMfpSettingCfg setting{common};
  prefs::CMfpCfgCheck check{common, setting, log};
};

}  // namespace prefs_test
