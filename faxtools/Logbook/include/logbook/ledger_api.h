#pragma once
// The journal library's row operations as the viewer calls them: retry,
// cancel and the two deletes, each bound by name from "Ledger.dll" when it
// is first called.  A routine that cannot be bound answers 0, which the
// callers report as a failure of the row.
#include <ledger/ledger.h>

#include <plat/library.h>

#include <cstdint>
#include <string>
#include <vector>

namespace logbook {

class LedgerApi {
 public:
  // `folder` is the journal's folder ending in "\".
  int32_t retry(const std::string& folder, int32_t recId, int32_t resume);
  int32_t cancel(const std::string& folder, int32_t recId);
  int32_t deleteSend(const std::string& folder, const ledger::DeleteRequest& request);
  int32_t deleteReceive(const std::string& folder, const ledger::DeleteRequest& request);
  // Deletes the send rows `ids` in that order, each as deleteSend would:
  // their results in the same order (all 0 when the routine is not bound).
  std::vector<int32_t> deleteSendRows(const std::string& folder, const std::vector<int32_t>& ids,
                                      ledger::DeleteConfirmProc confirm);

 private:
  template <class F>
  F bind(F& slot, const char* name);

  plat::Library lib_;
  bool tried_ = false;
  ledger::MfpRetryRecordFn retry_ = nullptr;
  ledger::MfpCancelRecordFn cancel_ = nullptr;
  ledger::MfpDelSendRecordFn delSend_ = nullptr;
  ledger::MfpDelSendRecordsFn delSendRows_ = nullptr;
  ledger::MfpDelRecvRecordFn delRecv_ = nullptr;
};

}  // namespace logbook
