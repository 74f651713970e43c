// The journal library's row operations, bound by name.
#include <logbook/ledger_api.h>

#include <algorithm>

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

std::vector<int32_t> LedgerApi::deleteSendRows(const std::string& folder, const std::vector<int32_t>& ids,
                                               ledger::DeleteConfirmProc confirm) {
  std::vector<int32_t> results(ids.size(), 0);
  auto f = bind(delSendRows_, "MfpDelSendRecords");
  if (f == nullptr || ids.empty()) return results;
  if (f(folder.c_str(), ids.data(), int32_t(ids.size()), confirm, results.data()) != 1)
    std::fill(results.begin(), results.end(), 0);
  return results;
}

int32_t LedgerApi::deleteReceive(const std::string& folder, const ledger::DeleteRequest& request) {
  auto f = bind(delRecv_, "MfpDelRecvRecord");
  return f ? f(folder.c_str(), &request) : 0;
}

}  // namespace logbook
