#include <plat/ui/help.h>

#include <mutex>

namespace plat::ui {

namespace {
std::mutex& helpLock() {
  static std::mutex m;
  return m;
}
std::vector<HelpCall>& helpLog() {
  static std::vector<HelpCall> calls;
  return calls;
}
}  // namespace

void winHelp(QWidget*, std::string_view file, uint32_t command, uint32_t data) {
  std::lock_guard lock(helpLock());
  helpLog().push_back(HelpCall{std::string(file), command, data});
}

std::vector<HelpCall> helpCalls() {
  std::lock_guard lock(helpLock());
  return helpLog();
}

}  // namespace plat::ui
