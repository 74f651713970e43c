#include <gtest/gtest.h>
#include <plat/registry.h>
#include <prefs/auto_registry.h>
#include <testkit/suite_root.h>

namespace reg = plat::registry;

TEST(AutoRegistry, CreatesMissingKeysAndValuesAndKeepsExistingOnes) {
  testkit::TempRoot root;
  reg::Key prefs;
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Prefs", prefs), reg::Result::Ok);
  ASSERT_EQ(prefs.setString("ServiceMan", "kept"), reg::Result::Ok);

  EXPECT_TRUE(prefs::CMfpRegistry::AutoCreateAll({
      "SOFTWARE\\Norvalent\\Prefs, ServiceMan, default",
      "SOFTWARE\\Norvalent\\Prefs\\Log,FileName,\"SETNG_EN.LOG\"",
      "SOFTWARE\\Norvalent\\Prefs\\Log,Empty",
      ",NoKey,skipped",
  }));
  std::string v;
  EXPECT_EQ(prefs.queryString("ServiceMan", v), reg::Result::Ok);
  EXPECT_EQ(v, "kept");
  reg::Key logKey;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Prefs\\Log", logKey), reg::Result::Ok);
  EXPECT_EQ(logKey.queryString("FileName", v), reg::Result::Ok);
  EXPECT_EQ(v, "SETNG_EN.LOG");
  EXPECT_EQ(logKey.queryString("Empty", v), reg::Result::Ok);
  EXPECT_EQ(v, "");
}
