#pragma once
// A fresh folder holding the CFG files under test and the configuration
// log, scripted message boxes, and the log's records read back.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/cfg_check.h>
#include <dialbook/common_cfg.h>

#include <plat/path.h>
#include <testkit/tool_cfg_fixture.h>

#include <string>

namespace dialbook_test {

using testkit::toolcfg::slurp;
using testkit::toolcfg::spill;

inline std::string shipped(const std::string& name) { return slurp(plat::path::programFolder() + "/CFG/" + name); }

class DialbookFixture : public testkit::toolcfg::ToolCfgFixture {
 protected:
  DialbookFixture() : ToolCfgFixture(dialbook::kCfgLogName) {}
  void SetUp() override {
    ToolCfgFixture::SetUp();
    common.SetFolder(folder);
    book.SetFolder(folder);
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

  dialbook::CAddrCommonCfg common;
  dialbook::CAddrBookCfg book;
  dialbook::CAddrCfgCheck check{common, book, log};
  dialbook::CAddressData data{book, common};
};

}  // namespace dialbook_test
