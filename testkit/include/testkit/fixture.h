#pragma once
// GoogleTest fixture that gives each test a fresh suite root.
#include <gtest/gtest.h>
#include <testkit/suite_root.h>

#include <memory>

namespace testkit {

class SuiteRootTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = std::make_unique<TempRoot>(); }
  void TearDown() override { root_.reset(); }

  const std::string& root() const { return root_->path(); }
  std::string rootPath(std::string_view relative) const { return root_->at(relative); }

 private:
  std::unique_ptr<TempRoot> root_;
};

}  // namespace testkit
