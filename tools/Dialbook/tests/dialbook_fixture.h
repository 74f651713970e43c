#pragma once
// A fresh folder holding the CFG files under test and the configuration
// log, scripted message boxes, and the log's records read back.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/cfg_check.h>
#include <dialbook/common_cfg.h>
#include <toollib/mfp_log.h>

#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace dialbook_test {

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

inline std::string shipped(const std::string& name) { return slurp(plat::path::programFolder() + "/CFG/" + name); }

class DialbookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    plat::ui::script::setFailureHandler([this](const std::string& what) { unexpectedBoxes.push_back(what); });
    folder = root.path() + "/";
    common.SetFolder(folder);
    book.SetFolder(folder);
    log.SetPath(folder, dialbook::kCfgLogName);
  }
  void TearDown() override {
    plat::ui::script::setFailureHandler({});
    EXPECT_TRUE(unexpectedBoxes.empty()) << unexpectedBoxes.front();
  }

  // The definition read from text (the states of an earlier read carry on).
  void readBook(const std::string& text) {
    spill(folder + dialbook::kBookCfgName, text);
    ASSERT_GE(book.Load("open failed", "read failed", "caption"), 0);
  }
  int readCommon(const std::string& text) {
    spill(folder + dialbook::kCommonCfgName, text);
    return common.Load();
  }

  // The texts of the log's records, in order.
  std::vector<std::string> logRecords() const {
    const std::string text = slurp(folder + dialbook::kCfgLogName);
    static const std::regex record(R"((\d{3,}):([\s\S]*?)\t\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\t[^\n]*\n)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), record), end; it != end; ++it) out.push_back((*it)[2]);
    return out;
  }

  testkit::TempRoot root;
  std::string folder;
  dialbook::CAddrCommonCfg common;
  dialbook::CAddrBookCfg book;
  toollib::CMfpLog log;
  dialbook::CAddrCfgCheck check{common, book, log};
  dialbook::CAddressData data{book, common};
  std::vector<std::string> unexpectedBoxes;
};

}  // namespace dialbook_test
