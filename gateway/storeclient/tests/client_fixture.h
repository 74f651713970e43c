#pragma once
// A real database server (the service program in daemon mode) on
// 127.0.0.1 with free ports in a fresh suite root, and the client's
// settings pointing at it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/suite_root.h>

#include "gatedb_fixture.h"
#include "server_harness.h"
#include "storeclient/StoreClient.h"

namespace storeclient::testing {

inline std::string programFolder() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : ".";
}

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = root_.at("c/gw");
    ASSERT_TRUE(plat::path::ensureFolder(data_));
    gatedb::harness::HostOptions options;
    options.dataFolders = {"C:\\gw"};
    ASSERT_TRUE(server_.start(programFolder() + "/gatedbsvc", options));
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kClientKey, key),
              plat::registry::Result::Ok);
    key.setDword("RequestPort", server_.requestPort);
    key.setDword("ReplyPort", server_.replyPort);
    key.setDword("Timeout", 5000);
  }
  std::string db(const std::string& name = "test.gwd") { return data_ + "/" + name; }

  testkit::TempRoot root_;
  std::string data_;
  gatedb::harness::ServerProcess server_;
};

}  // namespace storeclient::testing
