// The exported operations.  No exception leaves one: a failure inside is a
// failed statement for the send journal and 0 for the receive journal.
#include "operations.h"

#include <plat/export.h>

#include <string>

namespace {

std::string folderText(const char* folder) { return folder != nullptr ? folder : ""; }
int32_t valueAt(const int32_t* p) { return p != nullptr ? *p : 0; }

}  // namespace

NV_ENTRY int32_t MfpCreateRecord(const char* folder, const char* record, const int32_t* broadcastId) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return ledger::CreateRecord(folderText(folder), record, valueAt(broadcastId));
  });
}
NV_ENTRY int32_t MfpTiffFileRename(const char* folder, const int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed},
                            [&] { return ledger::TiffFileRename(folderText(folder), valueAt(recId)); });
}
NV_ENTRY int32_t MfpRemakeRecord(const char* folder, const int32_t* bcId) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed},
                            [&] { return ledger::RemakeRecord(folderText(folder), valueAt(bcId)); });
}
NV_ENTRY int32_t MfpWaitReady(const char* folder, const int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed},
                            [&] { return ledger::WaitReady(folderText(folder), valueAt(recId)); });
}
NV_ENTRY int32_t MfpSendRecord(const char* folder, uint8_t* row) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return row == nullptr ? int32_t{ledger::kNothing} : ledger::SendRecord(folderText(folder), row);
  });
}
NV_ENTRY int32_t MfpDoingNowDone(const char* folder, uint8_t* row, const int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return row == nullptr ? int32_t{ledger::kStatementFailed}
                          : ledger::DoingNowDone(folderText(folder), row, valueAt(recId));
  });
}
NV_ENTRY int32_t MfpEndSendTry(const char* folder, uint8_t* row, const int32_t* recId,
                               const ledger::SendRetryRule* rule) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return row == nullptr ? int32_t{ledger::kStatementFailed}
                          : ledger::EndSendTry(folder == nullptr ? "" : folder, row, valueAt(recId), rule);
  });
}
NV_ENTRY int32_t MfpSendRowInWork(const char* folder, const uint8_t* row, const int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kRecordsetFailed}, [&] {
    return row == nullptr ? int32_t{ledger::kRecordsetFailed}
                          : ledger::SendRowInWork(folderText(folder), row, valueAt(recId));
  });
}
NV_ENTRY int32_t MfpReadSendRecord(const char* folder, const int32_t* recId, uint8_t* row) {
  return plat::guardedEntry(int32_t{ledger::kRecordsetFailed}, [&] {
    return row == nullptr ? int32_t{ledger::kRecordsetFailed}
                          : ledger::ReadSendRecord(folderText(folder), valueAt(recId), row);
  });
}
NV_ENTRY int32_t MfpSettleSendRecords(const char* folder, ledger::SettledSendProc each, void* context) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed},
                            [&] { return ledger::SettleSendRecords(folderText(folder), each, context); });
}
NV_ENTRY int32_t MfpRetryRecord(const char* folder, const int32_t* recId, const int32_t* pageChoice) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return ledger::RetryRecord(folderText(folder), valueAt(recId), valueAt(pageChoice));
  });
}
NV_ENTRY int32_t MfpCancelRecord(const char* folder, const int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed},
                            [&] { return ledger::CancelRecord(folderText(folder), valueAt(recId)); });
}
NV_ENTRY int32_t MfpDelSendRecord(const char* folder, const ledger::DeleteRequest* request) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return request == nullptr ? int32_t{ledger::kRecordsetFailed}
                              : ledger::DelSendRecord(folderText(folder), *request);
  });
}
NV_ENTRY int32_t MfpDelSendRecords(const char* folder, const int32_t* recIds, int32_t count,
                                   ledger::DeleteConfirmProc confirm, int32_t* results) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    if (count < 0 || (count > 0 && (recIds == nullptr || results == nullptr))) return int32_t{ledger::kRecordsetFailed};
    ledger::DelSendRecords(folderText(folder), recIds, size_t(count), confirm, results);
    return int32_t{ledger::kDone};
  });
}
NV_ENTRY int32_t MfpCreateRecvRecord(const char* folder, uint8_t* row, int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kNothing}, [&] {
    return row == nullptr ? int32_t{ledger::kNothing} : ledger::CreateRecvRecord(folderText(folder), row, recId);
  });
}
NV_ENTRY int32_t MfpWaitRecvReady(const char* folder, uint8_t* row, const int32_t* recId) {
  return plat::guardedEntry(int32_t{ledger::kNothing}, [&] {
    return row == nullptr ? int32_t{ledger::kNothing}
                          : ledger::WaitRecvReady(folderText(folder), row, valueAt(recId));
  });
}
NV_ENTRY int32_t MfpDelRecvRecord(const char* folder, const ledger::DeleteRequest* request) {
  return plat::guardedEntry(int32_t{ledger::kStatementFailed}, [&] {
    return request == nullptr ? int32_t{ledger::kRecordsetFailed}
                              : ledger::DelRecvRecord(folderText(folder), *request);
  });
}
NV_ENTRY int32_t MfpSettleRecvRecords(const char* folder, const int32_t* keepRecId) {
  return plat::guardedEntry(int32_t{ledger::kNothing},
                            [&] { return ledger::SettleRecvRecords(folderText(folder), valueAt(keepRecId)); });
}
NV_ENTRY int32_t MfpSetNetwork() {
  return plat::guardedEntry(int32_t{0}, [] { return ledger::SetNetwork(); });
}
NV_ENTRY int32_t MfpReleaseNetwork() {
  return plat::guardedEntry(int32_t{1}, [] { return ledger::ReleaseNetwork(); });
}
