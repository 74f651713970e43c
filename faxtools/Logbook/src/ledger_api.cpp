// The journal library's row operations, bound by name.
#include <logbook/ledger_api.h>

namespace logbook {

template <class F>
F LedgerApi::bind(F& slot, const char* name) {
  if (slot != nullptr) return slot;
  if (!lib_ && !tried_) {
    tried_ = true;
    lib_ = plat::Library::load("Ledger.dll");
  }
  if (lib_) slot = lib_.function<F>(name);
  return slot;
}

int32_t LedgerApi::retry(const std::string& folder, int32_t recId, int32_t resume) {
  auto f = bind(retry_, "MfpRetryRecord");
  return f ? f(folder.c_str(), &recId, &resume) : 0;
}

int32_t LedgerApi::cancel(const std::string& folder, int32_t recId) {
  auto f = bind(cancel_, "MfpCancelRecord");
  return f ? f(folder.c_str(), &recId) : 0;
}

int32_t LedgerApi::deleteSend(const std::string& folder, const ledger::DeleteRequest& request) {
  auto f = bind(delSend_, "MfpDelSendRecord");
  return f ? f(folder.c_str(), &request) : 0;
}

int32_t LedgerApi::deleteReceive(const std::string& folder, const ledger::DeleteRequest& request) {
  auto f = bind(delRecv_, "MfpDelRecvRecord");
  return f ? f(folder.c_str(), &request) : 0;
}

}  // namespace logbook
