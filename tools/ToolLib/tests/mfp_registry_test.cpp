/*
 * Checks that registry entries given as comma-separated text are created without disturbing what
 * is already there. The results are read back through plat::registry itself, so the creating code
 * is not its own witness.
 */
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <toollib/mfp_registry.h>
#include <testkit/suite_root.h>

namespace reg = plat::registry;

TEST(AutoRegistry, CreatesMissingKeysAndValuesAndKeepsExistingOnes) {
  testkit::TempRoot root;
  reg::Key prefs;
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Prefs", prefs), reg::Result::Ok);
  ASSERT_EQ(prefs.setString("ServiceMan", "kept"), reg::Result::Ok);

  // An entry is a key, a value name and a default. Quotes around the default are not stored, a
  // missing default gives an empty string, and an entry without a key is passed over without
  // making the whole call fail.
  EXPECT_TRUE(toollib::CMfpRegistry::AutoCreateAll({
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

TEST(AutoRegistry, AKeyAloneWritesNothingAndStringsMustBeStrings) {
  testkit::TempRoot root;
  using toollib::CMfpRegistry;
  EXPECT_TRUE(CMfpRegistry::AutoCreate("SOFTWARE\\X\\Y"));
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, "SOFTWARE\\X\\Y", key), reg::Result::Ok);
  reg::Value v;
  // The key exists by now, but not even its unnamed value was written.
  EXPECT_EQ(key.query("", v), reg::Result::ValueMissing);
  ASSERT_EQ(key.setDword("Mode", 5), reg::Result::Ok);
  EXPECT_TRUE(CMfpRegistry::AutoCreate("SOFTWARE\\X\\Y,Mode,\"1\""));
  // Starts non-empty so that the failed read can be seen to clear it.
  std::string s = "stale";
  EXPECT_FALSE(CMfpRegistry::ReadString("SOFTWARE\\X\\Y", "Mode", s)) << "a number is kept and is no string";
  EXPECT_EQ(s, "");
  EXPECT_TRUE(CMfpRegistry::WriteString("SOFTWARE\\X\\Z", "Path", "/opt/tool"));
  EXPECT_TRUE(CMfpRegistry::ReadString("SOFTWARE\\X\\Z", "Path", s));
  EXPECT_EQ(s, "/opt/tool");
  // An empty value name refuses the write, and an empty key refuses the read.
  EXPECT_FALSE(CMfpRegistry::WriteString("SOFTWARE\\X\\Z", "", "x"));
  EXPECT_FALSE(CMfpRegistry::ReadString("", "Path", s));
}
