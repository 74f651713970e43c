#include "process_state.h"

#include <mutex>
#include <utility>

namespace sheetkit {

namespace {

struct ProcessState {
  std::mutex lock;
  std::string installFolder;
  std::vector<std::string> faxCodes;
};

ProcessState& state() {
  static ProcessState s;
  return s;
}

}  // namespace

void setInstallFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(state().lock);
  state().installFolder = folder;
}

std::string installFolder() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().installFolder;
}

bool queueFaxCode(const std::string& code) {
  std::lock_guard<std::mutex> g(state().lock);
  if (state().faxCodes.size() >= kMaxFaxCodes) return false;
  state().faxCodes.push_back(code);
  return true;
}

std::vector<std::string> takeFaxCodes() {
  std::lock_guard<std::mutex> g(state().lock);
  return std::exchange(state().faxCodes, {});
}

}  // namespace sheetkit
