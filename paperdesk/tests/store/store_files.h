#pragma once
// The store tests' fixture (the shell's, with the settings loaded and a
// folder of documents) and reading a store file's bytes and its
// little-endian fields.
#include <gtest/gtest.h>
#include <plat/bytes.h>
#include <plat/file.h>
#include <sys/stat.h>
#include <testkit/qt_app.h>

#include <memory>

#include "../shell/shell_fixture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pdtest {

inline std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> out;
  EXPECT_EQ(plat::file::readWhole(path, out), plat::file::Status::Ok) << path;
  return out;
}
inline uint32_t wordAt(const std::vector<uint8_t>& b, size_t offset) {
  return offset + 4 <= b.size() ? plat::bytes::le32(b.data() + offset) : 0;
}
inline std::string textAt(const std::vector<uint8_t>& b, size_t offset) {
  return offset < b.size() ? std::string(reinterpret_cast<const char*>(b.data() + offset), strnlen(reinterpret_cast<const char*>(b.data() + offset), b.size() - offset)) : std::string();
}

class StoreTest : public ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    configure();
    ASSERT_EQ(app().LoadSettings(), 1);  // the image file library names the extension
    // The documents' folder lies inside a temporary folder of its own, so
    // that the files a test puts beside it ("../name") go with it.
    folder_ = std::make_unique<testkit::TempFolder>();
    ASSERT_EQ(::mkdir(folder_->at("desk").c_str(), 0700), 0);
  }
  void TearDown() override {
    folder_.reset();
    ShellTest::TearDown();
  }
  // Changes to Paperdesk.cfg before the settings are read.
  virtual void configure() {}
  std::string dir() const { return folder_->at("desk"); }
  std::string at(const std::string& name) const { return dir() + "/" + name; }

 private:
  std::unique_ptr<testkit::TempFolder> folder_;
};

}  // namespace pdtest
