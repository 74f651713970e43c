#pragma once
// A fresh folder for CFG files, the readers' message boxes recorded in order
// through the platform's script, and a small valid Mfpstsc.cfg [General].
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <sentinel/sentinel_config.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sentinel_test {

// Every key [General] needs, after the header on line 1: lines 2 to 9.
inline const std::string kGeneralLines =
    "[General]\n"
    "FormatVersion\t1.0\n"
    "ContentsVersion\t2.1\n"
    "FaxReceiveCode\tM1500\n"
    "ScannerCode\tM1600\n"
    "PowerSaveCode\tM1010\n"
    "ListRegKey\tSOFTWARE\\Devices\n"
    "StatsRegKey\tSOFTWARE\\Trays\n"
    "CfpWaitTime\t30\n";

// The four required sections of Mfpsts.cfg, lines 1 to 14.
inline const std::string kDevRequired =
    "[General]\n"
    "FormatVersion\t1.0\n"
    "ContentsVersion\t1.0\n"
    "ModelName\tModel\n"
    "SetngEnable\tNo\n"
    "[IntervalInitialize]\n"
    "UStatus1\tinit\n"
    "[IntervalIcon]\n"
    "Interval\t30\n"
    "[IntervalWindow]\n"
    "Interval\t5\n"
    "[IntervalError]\n"
    "Interval\t10\n"
    "UStatus1\terror\n";

class SentinelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    script_ = std::make_unique<plat::ui::script::Script>();
    // The boxes take no scripted answer: the tests compare what was asked.
    plat::ui::script::setFailureHandler([](const std::string&) {});
  }
  void TearDown() override {
    EXPECT_EQ(boxes(), std::vector<std::string>{}) << "boxes no test looked at";
    plat::ui::script::setFailureHandler({});
  }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = root.path() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  bool readCom(const std::string& text) { return config.ReadComData(write(sentinel::kComFileName, text)); }
  bool readDev(const std::string& text) { return config.ReadDevData(write(sentinel::kDevFileName, text)); }

  // The texts of the OK boxes shown so far, in order; forgets them.
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& a : script_->asked()) {
      EXPECT_EQ(a.caption, sentinel::kMessageCaption);
      EXPECT_EQ(a.style, plat::ui::mb::Ok);
      out.push_back(a.text);
    }
    script_.reset();
    script_ = std::make_unique<plat::ui::script::Script>();
    return out;
  }

  testkit::TempRoot root;
  sentinel::CSentinelConfig config;

 private:
  std::unique_ptr<plat::ui::script::Script> script_;
};

}  // namespace sentinel_test
