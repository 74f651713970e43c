// The eleven sequence operations of the scanner.
#include "page_setup.h"
#include "requests.h"

#include <mfp/command_buffers.h>
#include <mfp/command_client.h>
#include <mfp/scan_steps.h>
#include <plat/bytes.h>

#include <plat/process.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace scansteps {

namespace {

constexpr uint16_t kListJobsCode = 26;
constexpr uint16_t kRefusedJobCode = 100;
constexpr int kMemoryScanSettleMs = 500;

bool supported(mfp::ScanTable& t, uint16_t code) {
  const size_t count = plat::bytes::le16(t.SupportedCommands);
  for (size_t i = 0; i < count && 2 + 2 * i + 1 < sizeof t.SupportedCommands; ++i)
    if (plat::bytes::le16(t.SupportedCommands + 2 + 2 * i) == code) {
      Trace(t, "command " + std::to_string(code) + " supported.");
      return true;
    }
  Trace(t, "command " + std::to_string(code) + " not supported.");
  return false;
}

// -1 for a failed request or the command result -1, -2 for -2, else the
// command result.
int32_t request(mfp::ScanTable& t, int32_t number) {
  int32_t result = 0;
  if (!RunRequest(t, number, result)) return -1;
  return result;
}

// Writes the initialisation result for processes that wait for it.
bool publishInit(mfp::ScanTable& t, bool writeResult, int32_t result) {
  if (OpenPortCount() <= 0) return true;
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) {
    Trace(t, "デマンドバッファを開けません。");
    return true;
  }
  if (writeResult) mfp::StoreWord(demand.data(), mfp::kInitResult, result);
  mfp::StoreWord(demand.data(), mfp::kInitProcessId, 0);
  demand.reset();
  return true;
}

int32_t seqInit(mfp::ScanTable& t) {
  mfp::MfpPortBlock& port = t.sys.port;
  const int open = mfp::ClientPortOpen(&port);
  // A port server that answers the open with a failure, or refuses opens,
  // found no device at the port, unless it keeps that another program holds
  // the port or that the user may not open it.
  if (open == 0) t.LinkFailure = mfp::kLinkCarried;
  else if (mfp::ClientLastOutcome() == mfp::ClientOutcome::NoServer) t.LinkFailure = mfp::kLinkStackDown;
  else t.LinkFailure = mfp::OpenFailureOf(mfp::ClientLastPortFault());
  int32_t result = 0;
  if (open != 0) {
    // A positive answer (1024: the server waits for the device to come back)
    // counted this open all the same; a start that fails gives its open
    // back, or the port would stay open after the last client's close.
    if (open > 0) mfp::ClientPortClose(&port);
    result = open < 0 ? open : -1;
    publishInit(t, true, result);
    return result;
  }
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) {
    publishInit(t, true, -1);
    return -1;
  }
  const int32_t me = static_cast<int32_t>(plat::process::currentProcessId());
  bool waited = false;
  for (;;) {
    int32_t holder = 0;
    if (mfp::SharedWord(demand.data(), mfp::kInitProcessId).compare_exchange_strong(holder, me) || holder == me) break;
    // Another process initialises; a holder that has ended lets go.
    if (!mfp::ProcessAlive(static_cast<uint32_t>(holder))) {
      mfp::SharedWord(demand.data(), mfp::kInitProcessId).compare_exchange_strong(holder, 0);
      waited = false;
      continue;
    }
    waited = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int32_t earlier = mfp::LoadWord(demand.data(), mfp::kInitResult);
  demand.reset();
  if (waited && earlier != 0) {
    mfp::ClientPortClose(&port);
    port.ErrorCode = static_cast<uint16_t>(earlier);
    Trace(t, "他のプロセスの初期化が失敗しました (" + std::to_string(earlier) + ")");
    publishInit(t, true, earlier);
    return earlier;
  }

  int32_t r = 0;
  if (!RunRequest(t, kReqOpenLink, r)) {
    result = -1;
  } else if (r == -2 && port.ErrorCode == mfp::kSessionAlreadyOpen) {
    result = 0;  // another process holds the session
  } else if (r != 0) {
    result = r;
  } else if (!RunRequest(t, kReqStartSession, r)) {
    result = -1;
  } else {
    result = r;
  }
  if (result != 0) mfp::ClientPortClose(&port);
  publishInit(t, true, result);
  return result;
}

int32_t cleanUpDevice(mfp::ScanTable& t) {
  if (supported(t, kListJobsCode) && supported(t, mfp::CancelJob)) {
    if (request(t, kReqListJobs) != 0) return -1;
    const mfp::MfpPortBlock& port = t.sys.port;
    mfp::CommandView block;
    // The answer is still in the response buffer; read as far as it goes.
    std::vector<uint16_t> jobs;
    if (mfp::ReadCommandBlock(port.lpsRecvBuf, port.Sbuffsize, block) && block.paramLength >= 2) {
      const size_t n = plat::bytes::le16(block.params);
      for (size_t i = 0; i < n && 2 * (i + 1) + 1 < block.paramLength; ++i)
        jobs.push_back(plat::bytes::le16(block.params + 2 * (i + 1)));
    }
    for (uint16_t job : jobs) {
      t.CancelJobNumber = job;
      if (request(t, kReqCancelJob) != 0 || request(t, kReqJobStatus) != 0) return -1;
    }
  }
  if (supported(t, mfp::ListFiles) && supported(t, mfp::EraseFile)) {
    if (request(t, kReqListFiles) != 0) return -1;
    const mfp::MfpPortBlock& port = t.sys.port;
    mfp::CommandView block;
    std::vector<uint16_t> files;
    if (mfp::ReadCommandBlock(port.lpsRecvBuf, port.Sbuffsize, block) && block.paramLength >= 4) {
      const size_t n = plat::bytes::le16(block.params + 2);
      for (size_t i = 0; i < n && 2 * (i + 2) + 1 < block.paramLength; ++i)
        files.push_back(plat::bytes::le16(block.params + 2 * (i + 2)));
    }
    for (uint16_t frn : files) {
      t.FileRefNumber = frn;
      if (request(t, kReqEraseFile) != 0) return -1;
    }
  }
  return 0;
}

int32_t seqScanCapaReq(mfp::ScanTable& t) {
  mfp::MfpPortBlock& port = t.sys.port;
  const uint16_t onEntry = port.ErrorCode;
  int32_t result = 0;
  int32_t r = 0;
  for (int32_t number : {kReqLocalCapabilities, kReqExtendedCapabilities}) {
    if (!RunRequest(t, number, r)) {
      result = -1;
      break;
    }
    if (r != 0) {
      result = r;
      break;
    }
  }
  if (result == 0 && onEntry == 0) result = cleanUpDevice(t);
  if (result != 0) mfp::ClientPortClose(&port);
  publishInit(t, false, 0);
  return result;
}

int32_t afterRefusal(mfp::ScanTable& t) {
  // A scan command that did not reach the device keeps its link failure
  // past the JobStatus that follows, whose answer would clear it.
  const mfp::StepFailure failure = mfp::stepFailureOf(t);
  request(t, kReqJobStatus);
  mfp::keepStepFailure(t, failure);
  if (t.sys.port.ErrorCode == 0) t.sys.port.ErrorCode = kRefusedJobCode;
  return -1;
}

int32_t startPolling(mfp::ScanTable& t) {
  int32_t r = 0;
  return RunRequest(t, kReqEnquiryPolling, r) && r == 0 ? 0 : -1;
}

int32_t seqScanParaSet(mfp::ScanTable& t, mfp::ScanJobBlock* job) {
  if (job == nullptr) return -1;
  t.lpScanJob = job;
  int32_t r = 0;
  if (job->MemoryScan == 0) {
    Trace(t, "ダイレクトスキャン");
    t.ScanType = 1;
    if (!RunRequest(t, kReqDirectScan, r)) return -1;
    return r == -1 ? -1 : r == -2 ? -2 : 0;
  }
  Trace(t, "メモリスキャン");
  t.ScanType = 2;
  if (!RunRequest(t, kReqMemoryScan, r)) return -1;
  if (r != 0) return afterRefusal(t);
  mfp::jobStateOf(t).store(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(kMemoryScanSettleMs));
  return startPolling(t);
}

int32_t seqPageSetup(mfp::ScanTable& t, mfp::PageSetupInfo* page) {
  if (page == nullptr) return -1;
  int32_t r = 0;
  if (!RunRequest(t, kReqPageSetup, r) || r == -1) return -1;
  if (r != 0) return -2;
  mfp::MfpPortBlock& port = t.sys.port;
  mfp::CommandView block;
  if (!mfp::ReadCommandBlock(port.lpsRecvBuf, port.Sbuffsize, block)) return -1;
  bool widthKnown = true;
  DecodePageSetup(block.params, block.paramLength, *page, widthKnown);
  if (widthKnown) t.ScanWidth = static_cast<uint16_t>(page->Width);
  if (t.lpPageSetup != nullptr) {
    std::memset(t.lpPageSetup, 0, port.Sbuffsize);
    const size_t answer = mfp::kCommandBlockHeader + size_t{block.paramLength};
    std::memcpy(t.lpPageSetup, port.lpsRecvBuf + mfp::kFrameHeaderSize, std::min<size_t>(answer, port.Sbuffsize - 4));
  }
  static const char* const kTurns[] = {"回転なし", "90度回転", "180度回転", "270度回転"};
  Trace(t, kTurns[page->Rotation & 3]);
  return 0;
}

int32_t seqPageTransfer(mfp::ScanTable& t) {
  t.PageDataLength = 0;
  int32_t r = 0;
  if (!RunRequest(t, kReqPageTransfer, r) || r == -1) return -1;
  if (r < 0) return -2;
  t.ScanSize = static_cast<int32_t>(t.PageDataLength);
  return r;
}

int32_t plainResult(mfp::ScanTable& t, int32_t number) {
  int32_t r = 0;
  return RunRequest(t, number, r) && r == 0 ? 0 : -1;
}

// The command client lets go of its count buffer when the library is
// unloaded.
struct DetachOnUnload {
  ~DetachOnUnload() { mfp::DetachCommandClient(); }
} detachOnUnload;

}  // namespace

}  // namespace scansteps

namespace ss = scansteps;

NV_ENTRY int SeqInit(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] { return table ? ss::seqInit(*table) : -1; });
}

NV_ENTRY int SeqScanCapaReq(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] { return table ? ss::seqScanCapaReq(*table) : -1; });
}

NV_ENTRY int SeqExit(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] {
    if (table == nullptr) return -1;
    const int32_t r = ss::plainResult(*table, ss::kReqEndSession);
    mfp::ClientPortClose(&table->sys.port);
    return r;
  });
}

NV_ENTRY int SeqCancel(uint32_t, mfp::ScanTable* table, uint32_t jobNumber) {
  return plat::guardedEntry(-1, [&] {
    if (table == nullptr) return -1;
    table->CancelJobNumber = static_cast<uint16_t>(jobNumber);
    return ss::plainResult(*table, ss::kReqCancelJob);
  });
}

NV_ENTRY int SeqScanParaSet(uint32_t, mfp::ScanTable* table, mfp::ScanJobBlock* job) {
  return plat::guardedEntry(-1, [&] { return table ? ss::seqScanParaSet(*table, job) : -1; });
}

NV_ENTRY int SeqRecvProc(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] {
    if (table == nullptr) return -1;
    int32_t r = 0;
    if (!ss::RunRequest(*table, ss::kReqMemoryUpload, r) || r == -1) return -1;
    return r == -2 ? -2 : 0;
  });
}

NV_ENTRY int SeqPageSetupRequest(uint32_t, mfp::ScanTable* table, mfp::PageSetupInfo* page) {
  return plat::guardedEntry(-1, [&] { return table ? ss::seqPageSetup(*table, page) : -1; });
}

NV_ENTRY int SeqPageTransferRequest(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] { return table ? ss::seqPageTransfer(*table) : -1; });
}

NV_ENTRY int SeqLocalCopyCall(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] {
    if (table == nullptr) return -1;
    int32_t r = 0;
    if (!ss::RunRequest(*table, ss::kReqLocalCopy, r)) return -1;
    if (r != 0) return ss::afterRefusal(*table);
    mfp::jobStateOf(*table).store(2);
    return ss::startPolling(*table);
  });
}

NV_ENTRY int SeqJobStatus(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] { return table ? ss::plainResult(*table, ss::kReqJobStatus) : -1; });
}

NV_ENTRY int SeqEraseFile(uint32_t, mfp::ScanTable* table) {
  return plat::guardedEntry(-1, [&] { return table ? ss::plainResult(*table, ss::kReqEraseFile) : -1; });
}

NV_ENTRY int NvLibraryAttach() {
  return plat::guardedEntry(0, [] { return mfp::AttachCommandClient() ? 1 : 0; });
}
