#pragma once
// A suite root with the fax program's registry key and a PtlCtrl.cfg of the
// test's own.
#include <herald/notice.h>

#include <gtest/gtest.h>
#include <plat/registry.h>
#include <testkit/suite_root.h>

#include <string>

namespace heraldtest {

class NoticeFiles : public ::testing::Test {
 protected:
  void writeCfg(const std::string& displayItems) {
    ASSERT_TRUE(testkit::writeFile(cfg_, "[initialization]\nfax_subkey=SOFTWARE\\Test\\Fax Sender\n\n[DisplayItem]\n" +
                                             displayItems));
  }
  void setSoftwareName(const std::string& value) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Test\\Fax Sender", key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("SOFTWARE NAME", value), plat::registry::Result::Ok);
  }
  testkit::TempRoot root_;
  testkit::TempFolder folder_;
  std::string cfg_ = folder_.at("PtlCtrl.cfg");
};

}  // namespace heraldtest
