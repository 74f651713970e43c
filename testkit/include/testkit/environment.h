#pragma once
// A variable of the process environment set while an EnvironmentVariable
// lives, then given back as it was, unset if it was unset (later tests of
// the same program read it).  Header only.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testkit {

class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* was = std::getenv(name_.c_str())) was_ = was;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~EnvironmentVariable() {
    if (was_) ::setenv(name_.c_str(), was_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> was_;
};

}  // namespace testkit
