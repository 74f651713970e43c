#pragma once
// A fresh suite root and a program folder of its own holding a
// Paperdesk.cfg written by the test, with the real libraries and the
// image libraries' configuration files linked in from the build's program
// folder.
#include <gtest/gtest.h>
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pdtest {

// The shipped file as the build copied it.
inline std::string shippedConfig() { return plat::path::join(plat::path::programFolder(), "Paperdesk.cfg"); }

// The folder of the test program (stand-in libraries lie below it).
inline std::string testFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? plat::path::folderOf(std::string(buf, size_t(n))) : std::string(".");
}

// The key of the common sub-routine library, which its installation makes.
inline constexpr const char* kAdjunctKey = "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines";

class ShellTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ::getcwd(cwd_, sizeof cwd_);
    program_ = std::make_unique<testkit::TempFolder>();
    // The libraries find the libraries they link beside themselves: every
    // one of the program folder comes along.
    for (const auto& e : std::filesystem::directory_iterator(plat::path::programFolder())) {
      const std::string name = e.path().filename().string();
      if (!name.ends_with(".so") && name != "Scribe.cfg" && name != "Adjunct.cfg") continue;
      ASSERT_EQ(::symlink(e.path().c_str(), program_->at(name).c_str()), 0) << name;
    }
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kAdjunctKey, key),
              plat::registry::Result::Ok);
    writeConfig(testkit::readFile(shippedConfig()));
  }
  void TearDown() override {
    app_.reset();
    (void)::chdir(cwd_);
    program_.reset();
    SuiteRootTest::TearDown();
  }

  std::string programFolder() const { return program_->path(); }
  std::string configPath() const { return program_->at("Paperdesk.cfg"); }
  void writeConfig(const std::string& text) { ASSERT_TRUE(testkit::writeFile(configPath(), text)); }
  // The shipped file with one line replaced ("Key=old" by "Key=new"), or
  // removed when `to` is empty.
  void replaceLine(const std::string& from, const std::string& to) {
    std::string text = testkit::readFile(configPath());
    const size_t at = text.find(from + "\r\n");
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size() + 2, to.empty() ? "" : to + "\r\n");
    writeConfig(text);
  }

  static plat::registry::Key programKey() {
    plat::registry::Key key;
    EXPECT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager", key),
              plat::registry::Result::Ok);
    return key;
  }

  paperdesk::CPaperdeskApp& app() {
    if (!app_) app_ = std::make_unique<paperdesk::CPaperdeskApp>(programFolder());
    return *app_;
  }
  void resetApp() { app_.reset(); }

 private:
  char cwd_[4096] = {};
  std::unique_ptr<testkit::TempFolder> program_;
  std::unique_ptr<paperdesk::CPaperdeskApp> app_;
};

}  // namespace pdtest
