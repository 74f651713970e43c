#pragma once
// ScanSteps: the scanner's command sequences.  Every operation takes an
// unused 32-bit value (callers pass 0) and the caller's status table, runs
// one device command at a time on a fresh worker thread through the command
// client, and decodes the answer into the table or a record of the caller.
#include <mfp/scan_table.h>

#include <plat/message.h>

#include <plat/export.h>

#include <cstdint>
#include <thread>

NV_ENTRY int SeqInit(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqScanCapaReq(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqExit(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqCancel(uint32_t caller, mfp::ScanTable* table, uint32_t jobNumber);
NV_ENTRY int SeqScanParaSet(uint32_t caller, mfp::ScanTable* table, mfp::ScanJobBlock* job);
NV_ENTRY int SeqRecvProc(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqPageSetupRequest(uint32_t caller, mfp::ScanTable* table, mfp::PageSetupInfo* page);
NV_ENTRY int SeqPageTransferRequest(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqLocalCopyCall(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqJobStatus(uint32_t caller, mfp::ScanTable* table);
NV_ENTRY int SeqEraseFile(uint32_t caller, mfp::ScanTable* table);

namespace mfp {

using SeqPlainFn = int (*)(uint32_t, ScanTable*);
using SeqCancelFn = int (*)(uint32_t, ScanTable*, uint32_t);
using SeqScanParaSetFn = int (*)(uint32_t, ScanTable*, ScanJobBlock*);
using SeqPageSetupFn = int (*)(uint32_t, ScanTable*, PageSetupInfo*);

// Waits (without limit) for the worker thread recorded in the table, the
// EnquiryStatus polling thread after a memory scan or a copy, and forgets
// it.  False when none was recorded.  Inline, so that ScanProto and
// ScanSteps, which share the table, treat the record alike.
inline bool JoinRecordedWorker(ScanTable& table) {
  auto* worker = static_cast<std::thread*>(table.SeqThread);
  if (worker == nullptr) return false;
  if (worker->joinable()) worker->join();
  delete worker;
  table.SeqThread = nullptr;
  table.SeqThreadId = 0;
  table.SeqEvent = nullptr;
  return true;
}

// Wakes a polling thread so that it looks at CancelRequest.
inline constexpr uint32_t kSeqWakeMessage = plat::message::WM_USER + 0x30;

// Asks a recorded polling thread to stop (CancelRequest and a wake-up),
// waits for it and clears the flag, which was meant for that thread only.
inline void StopRecordedWorker(ScanTable& table) {
  if (table.SeqThread == nullptr) return;
  cancelRequestOf(table).store(1);
  if (table.SeqThreadId != 0) plat::message::postThreadMessage(table.SeqThreadId, kSeqWakeMessage, 0, 0);
  JoinRecordedWorker(table);
  cancelRequestOf(table).store(0);
}

}  // namespace mfp
