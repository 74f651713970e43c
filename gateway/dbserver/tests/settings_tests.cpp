// The server's settings: the shared secret made once, and the data folders
// that the paths clients name must lie in.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <plat/path.h>
#include <testkit/suite_root.h>
#include <testkit/without_suite_root.h>

#include "gatedb/server.h"

namespace {

TEST(ServerSettings, DefaultsAndASecretMadeOnce) {
  testkit::TempRoot root;
  gatedb::ServerSettings first, second;
  ASSERT_TRUE(gatedb::loadServerSettings(first));
  EXPECT_EQ(first.listenAddress, "");
  EXPECT_EQ(first.requestPort, 5001);
  EXPECT_EQ(first.replyPort, 5002);
  EXPECT_EQ(first.maxRecords, 10000u);
  EXPECT_EQ(first.secret.size(), 64u);
  ASSERT_TRUE(gatedb::loadServerSettings(second));
  EXPECT_EQ(second.secret, first.secret);
  testkit::TempRoot other;
  gatedb::ServerSettings elsewhere;
  ASSERT_TRUE(gatedb::loadServerSettings(elsewhere));
  EXPECT_NE(elsewhere.secret, first.secret);
}

TEST(ServerSettings, DefaultDataFoldersAreTheRootsDrivesAndNetworkAreas) {
  testkit::TempRoot root;
  ASSERT_TRUE(plat::path::ensureFolder(root.at("c/gw")));
  ASSERT_TRUE(plat::path::ensureFolder(root.at("unc/host/share")));
  ASSERT_TRUE(plat::path::ensureFolder(root.at("other")));
  gatedb::ServerSettings settings;
  struct Case {
    std::string path;
    bool accepted;
  } cases[] = {
      {"C:\\gw\\a.gwd", true},          {"c:\\GW\\log.GWL", true},
      {"\\\\host\\share\\a.gwd", true}, {root.at("c/gw/native.gwd"), true},
      {root.at("other/a.gwd"), false},  {"C:\\gw\\a.mdb", false},
      {"C:\\gw\\.gwd", false},          {"C:\\missing\\a.gwd", false},
      {"C:\\gw\\.\\a.gwd", false},      {"/tmp/a.gwd", false},
  };
  for (const Case& c : cases) {
    std::string native;
    EXPECT_EQ(gatedb::resolveDataPath(c.path, settings, native), c.accepted) << c.path;
  }
  // A folder symbolic link inside the root that leads out is refused.
  testkit::TempFolder outside;
  ASSERT_EQ(symlink(outside.path().c_str(), root.at("c/gw/out").c_str()), 0);
  std::string native;
  EXPECT_FALSE(gatedb::resolveDataPath("C:\\gw\\out\\a.gwd", settings, native));
}

// Without a suite root there are no default data folders: the drive
// folders of the folder the server was started in are not offered or opened.
TEST(ServerSettings, WithoutASuiteRootNoDataFileIsOffered) {
  if (!testkit::canRunWithoutSuiteRoot()) GTEST_SKIP() << "only root can take a user id without a home";
  const testkit::RunWithoutSuiteRoot run = testkit::runWithoutSuiteRoot([] {
    if (!plat::path::ensureFolder("c/gw") || !testkit::writeFile("c/gw/a.gwd", "")) return 2;
    const gatedb::ServerSettings settings;
    std::string native;
    const bool opened =
        gatedb::resolveDataPath(std::filesystem::current_path().string() + "/c/gw/a.gwd", settings, native);
    return gatedb::listDataFiles(settings).empty() && !opened ? 0 : 1;
  });
  EXPECT_EQ(run.status, 0);
}

}  // namespace
