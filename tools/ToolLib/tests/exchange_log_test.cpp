// The exchange log's settings from the registry and its limit of 0.
#include <toollib/exchange_log.h>
#include <toollib/mfp_registry.h>

#include <plat/file.h>

#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using toollib::CExchangeLog;
using toollib::CMfpRegistry;

constexpr const char* kKey = "SOFTWARE\\Norvalent\\Tool\\Log";

TEST(ExchangeLog, SettingsComeFromTheRegistryAndTheNameStaysInTheProgramFolder) {
  struct Case {
    std::optional<std::string> size, name;
    long long limit;
    const char* path;
  };
  const Case cases[] = {
      {"200", "MINE.LOG", 204800, "/p/MINE.LOG"},
      {std::nullopt, std::nullopt, 1024 * 1024, "/p/ADDRS_EN.LOG"},
      {"0", "", 0, "/p/ADDRS_EN.LOG"},
      {"lots", "../up.log", 0, "/p/ADDRS_EN.LOG"},
      {"1", "/tmp/away.log", 1024, "/p/ADDRS_EN.LOG"},
      {"1", "C:\\away.log", 1024, "/p/ADDRS_EN.LOG"},
      {"1", "sub/x.log", 1024, "/p/ADDRS_EN.LOG"},
  };
  for (const Case& c : cases) {
    testkit::TempRoot root;
    if (c.size) {
      ASSERT_TRUE(CMfpRegistry::WriteString(kKey, "FileSize", *c.size));
    }
    if (c.name) {
      ASSERT_TRUE(CMfpRegistry::WriteString(kKey, "FileName", *c.name));
    }
    CExchangeLog log;
    log.ReadSettings(kKey, "FileSize", "FileName", "ADDRS_EN.LOG", "/p/");
    EXPECT_EQ(log.Limit(), c.limit) << c.size.value_or("none");
    EXPECT_EQ(log.Path(), c.path) << c.name.value_or("none");
  }
}

TEST(ExchangeLog, ALimitOfZeroNeverTrims) {
  testkit::TempRoot root;
  CExchangeLog log;
  log.SetPath(root.path() + "/x.log");
  log.SetLimit(0);
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(log.Write(toollib::ExchangeKind::Send, "OBJ", {"A=1", "B=2"}, 0));
    expected += log.RecordText(toollib::ExchangeKind::Send, "OBJ", {"A=1", "B=2"}, 0);
  }
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(log.Path(), bytes), plat::file::Status::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

}  // namespace
