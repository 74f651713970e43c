// The session start and end, the enquiry and the cancel.
#include "sequences.h"

#include "job_status.h"

#include <ledger/ledger.h>
#include <mfp/command_buffers.h>
#include <mfp/command_client.h>

#include <plat/process.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace faxsteps {

namespace {

constexpr size_t kCapabilityCopy = 2061;  // bytes of a capability answer kept, from its code word on
constexpr size_t kLocalFields = 40;       // parameter bytes kept in the table's capability fields
constexpr size_t kBufferKilobytesAt = 38;
// EnquiryStatus bits 2 and 5: a received document waits in device memory.
constexpr uint16_t kReceivedWaiting = 0x0024;

// Keeps the answer from its code word on in a capability buffer (which holds
// the first table size of the buffers).
void keepAnswer(Steps& s, uint8_t* into) {
  mfp::MfpPortBlock& p = s.port();
  if (into == nullptr || p.Sbuffsize <= mfp::kFrameHeaderSize) return;
  const size_t n = std::min<size_t>(kCapabilityCopy, std::min<size_t>(mfp::kInitialSbuffsize, p.Sbuffsize - 4));
  std::memcpy(into, p.lpsRecvBuf + mfp::kFrameHeaderSize, n);
}

int localCapabilities(Steps& s) {
  Answer a;
  int r = s.send(mfp::LocalCapabilitiesRequest, 0, 0, {}, Check::CommonClears, &a);
  if (r != kOk) return r;
  mfp::MfpPortBlock& p = s.port();
  keepAnswer(s, p.lpsLocBuf);
  a.params.copy(0, p.CapabilityWork, kLocalFields);
  const uint32_t kilobytes = a.params.word(kBufferKilobytesAt);
  s.log(static_cast<int32_t>(kilobytes * 1024), "<<装置ﾊﾞｯﾌｧｻｲｽﾞ>>");
  if (kilobytes < 3) return kOk;
  const uint32_t size = kilobytes * 1024 + 13;
  // Both buffers are made before the old ones go, so that a failed
  // allocation leaves a table whose buffers match its Sbuffsize.
  uint8_t* send = new (std::nothrow) uint8_t[size]();
  if (send == nullptr) {
    s.log(kNoMemory, "<<送信ｺﾏﾝﾄﾞﾊﾞｯﾌｧ再ｱﾛｹｰﾄｴﾗｰ>>");
    return kNoMemory;
  }
  uint8_t* recv = new (std::nothrow) uint8_t[size]();
  if (recv == nullptr) {
    delete[] send;
    s.log(kNoMemory, "<<受信ｺﾏﾝﾄﾞﾊﾞｯﾌｧ再ｱﾛｹｰﾄｴﾗｰ>>");
    return kNoMemory;
  }
  delete[] p.lpsSendBuf;
  p.lpsSendBuf = send;
  s.log(static_cast<int32_t>(size), "<<送信ｺﾏﾝﾄﾞﾊﾞｯﾌｧ再ｱﾛｹｰﾄ>>");
  delete[] p.lpsRecvBuf;
  p.lpsRecvBuf = recv;
  s.log(static_cast<int32_t>(size), "<<受信ｺﾏﾝﾄﾞﾊﾞｯﾌｧ再ｱﾛｹｰﾄ>>");
  p.Sbuffsize = size;
  return kOk;
}

// ListJobs or ListFiles for the clean-up: any failure is a failed send.
int listForCleanUp(Steps& s, uint16_t code, size_t countAt, std::vector<uint16_t>& out) {
  Answer a;
  const int r = s.send(code, 0, 0, {}, Check::CommonClears, &a);
  if (r != kOk) {
    if (r != kNotCarried) s.log(r, kLogSendFailed);
    s.port().ErrorCode = 0xFFFF;
    return kNotCarried;
  }
  out = listedWords(a.params, countAt);
  return kOk;
}

// Whether the device announces a received document in its memory (the
// enquiry of job 0).
bool receptionWaits(Steps& s) {
  Answer a;
  return s.send(mfp::EnquiryStatus, 0, 0, {}, Check::Common, &a) == kOk && (a.params.word(0) & kReceivedWaiting) != 0;
}

// Step 6 of the session start: the commands of a session.
int openSession(Steps& s) {
  mfp::MfpSystemTable& t = s.table();
  int r = s.send(mfp::OpenLink, static_cast<uint16_t>(t.WakeUpPending), 0, {}, Check::CommonClears);
  bool fresh = true;
  if (r != kOk) {
    if (r != kDeviceError || s.port().ErrorCode != mfp::kSessionAlreadyOpen) return r;
    fresh = false;  // a session is open already
  }
  if (fresh) {
    const std::vector<uint8_t> id = mfp::StartSessionParameters();
    if ((r = s.send(mfp::StartSession, 0, 0, id, Check::CommonClears)) != kOk) return r;
  }
  if ((r = localCapabilities(s)) != kOk) return r;
  if ((r = s.send(mfp::ExtendedCapabilitiesRequest, 0, 0, {}, Check::Common)) != kOk) return r;
  keepAnswer(s, s.port().lpsExtBuf);
  if (!fresh) return kOk;
  std::vector<uint16_t> jobs, files;
  if ((r = listForCleanUp(s, mfp::ListJobs, 0, jobs)) != kOk) return r;
  for (uint16_t job : jobs) {
    if (CancelJob(s, job) == kNotCarried) break;
    uint16_t detail;
    int32_t result;
    s.jobStatus(job, detail, result);
  }
  if ((r = listForCleanUp(s, mfp::ListFiles, 2, files)) != kOk) return r;
  // The device lists received documents among its files too: while one
  // waits to be fetched, every file stays (those left by earlier sends go
  // at a later session start).
  if (!files.empty() && receptionWaits(s)) {
    s.log(0, "受信文書あり: ﾌｧｲﾙを消去しない");
    files.clear();
  }
  for (uint16_t frn : files)
    if (s.eraseFile(frn) != kOk) break;
  std::vector<uint8_t> params(20, ' ');
  plat::bytes::appendLe16(params, s.port().MachineSetUpFlags);
  for (uint16_t w : {255, 7, 7, 255}) plat::bytes::appendLe16(params, w);
  params.push_back(0);
  return s.send(mfp::SetSessionParameters, 0x8000, 0, params, Check::Short);
}

bool ownsPortOpen(const mfp::MfpSystemTable& t) { return t.WakeUpPending == 0 && t.StartPhase == 0; }

// A port the server could not open because the user may not open it, or
// because another program holds it, ends the session start with a result
// of its own, which the send job's row keeps, so that the user is told what
// to see to.  Any other failed open keeps the client's result.
static_assert(kPortDenied == ledger::kErrPortDenied && kPortHeldElsewhere == ledger::kErrPortHeldElsewhere);
int32_t openFailure(int32_t result) {
  switch (mfp::OpenFailureOf(mfp::ClientLastPortFault())) {
    case mfp::kLinkPortDenied: return kPortDenied;
    case mfp::kLinkPortInUse: return kPortHeldElsewhere;
    default: return result;
  }
}

// The enquiries and the cancel of a job run on the open its start took, held
// across the port controller's polls.  An open that died with a port server
// killed meanwhile would fail them all, as if the device were off, until the
// job's end: the port is opened again, so that they go to the device
// through the next server, and then the dead open is closed (the client
// closes dead opens first; such a close reaches no server).  An open that
// fails leaves the dead open in place, so the job's closing close is taken
// by it too and never counts down another client's open of the new server.
void openAgainAfterServerEnd(Steps& s) {
  if (!mfp::OpenDiedWithServer()) return;
  s.log(0, "the port server of this open has ended: the port is opened again");
  if (const int r = mfp::ClientPortOpen(&s.port()); r != 0) {
    s.log(r, "the port did not open again");
    return;
  }
  mfp::ClientPortClose(&s.port());
}

}  // namespace

int CancelJob(Steps& s, uint16_t jobNumber) {
  Answer a;
  const int r = s.send(mfp::CancelJob, 0, jobNumber, {}, Check::Common, &a);
  if (r == kDeviceError && s.port().ErrorCode == 8) {
    s.port().JobNumber = a.job;
    s.table().DcJobNumber = a.job;
  }
  return r;
}

int32_t SeqInit(Steps& s) {
  mfp::MfpSystemTable& t = s.table();
  int32_t result = kOk;
  bool claimed = false;
  do {
    if (t.WakeUpPending == 0 && t.StartPhase != 2) {
      result = mfp::ClientPortOpen(&t.port);
      if (result < 0) result = openFailure(result);
      if (t.StartPhase == 1 || result != 0) break;
    }
    if (t.StartPhase == 1) {
      result = kOk;
      break;
    }
    mfp::SharedBuffer demand;
    if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand) || demand.size() < mfp::kDemandBufferSize) {
      s.log(0, "▽[seqInit] CreateDemandBuffer 失敗");
      result = kNotCarried;
      break;
    }
    const int32_t me = static_cast<int32_t>(plat::process::currentProcessId());
    s.log(me, "▽[seqInit] 初期処理中確認開始");
    // Another process's session start runs while the word names it; one that
    // ended without clearing the word is waited for no longer.
    bool waited = false;
    std::atomic_ref<int32_t> holder = mfp::SharedWord(demand.data(), mfp::kInitProcessId);
    for (;;) {
      int32_t other = 0;
      if (holder.compare_exchange_strong(other, me) || other == me) break;
      if (!mfp::ProcessAlive(static_cast<uint32_t>(other))) {
        holder.compare_exchange_strong(other, 0);
        waited = false;  // its result was never written
        continue;
      }
      waited = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s.log(0, "▽[seqInit] 初期処理中確認完了");
    claimed = true;
    result = mfp::LoadWord(demand.data(), mfp::kInitResult);
    demand.reset();
    if (waited && result != 0) {
      if (ownsPortOpen(t)) mfp::ClientPortClose(&t.port);
      t.port.ErrorCode = static_cast<uint16_t>(result);
      s.log(0, "▽[seqInit] 他ｽﾚｯﾄﾞの初期処理でｴﾗｰ発生の為、本ｽﾚｯﾄﾞもｴﾗｰﾘﾀｰﾝする。");
      break;
    }
    result = openSession(s);
    if (result != kOk && ownsPortOpen(t)) mfp::ClientPortClose(&t.port);
  } while (false);
  if (claimed) {
    mfp::SharedBuffer demand;
    if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand) || demand.size() < mfp::kDemandBufferSize) {
      // The server has gone with its buffers: nobody waits any more.
      s.log(0, "▽[seqInit] CreateDemandBuffer 失敗");
    } else {
      mfp::StoreWord(demand.data(), mfp::kInitResult, result);
      const int32_t me = static_cast<int32_t>(plat::process::currentProcessId());
      int32_t mine = me;
      mfp::SharedWord(demand.data(), mfp::kInitProcessId).compare_exchange_strong(mine, 0);
    }
  }
  return result;
}

namespace {

// An answer that names another job than the one asked about tells nothing
// of this one: it counts as an enquiry that did not reach the device, which
// the caller asks again and gives up on after its bounded time.
int32_t foreignAnswer(Steps& s, uint16_t answeredJob) {
  char line[96];
  std::snprintf(line, sizeof line, "    > error: the answer is for job %u, not for job %u", answeredJob,
                static_cast<unsigned>(s.job().OutJobNumber));
  s.log(-1, line);
  s.port().ErrorCode = 0xFFFF;
  return kEnqRunning;
}

// A send job whose document the job block does not know (Frn 0: a job the
// port controller took up again after a crash) learns it from its JobStatus
// answer, whose seventh word names it.
void takeJobFile(Steps& s, uint16_t jobNumber, const Answer& st) {
  mfp::MfpJobBlock& jb = s.job();
  if (jb.Frn != 0 || st.job != jobNumber) return;
  jb.Frn = st.params.word(kJobFileAt);
  s.log(jb.Frn, "<-FRN (JobStatus)");
}

// The ended output job's result into the send row, and the device's copy
// of the document erased unless rows of the same broadcast still use it.
int32_t endOutputJob(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  uint16_t detail;
  int32_t result;
  Answer st;
  const int r = s.jobStatus(jb.OutJobNumber, detail, result, &st);
  if (r == kOk && st.job != jb.OutJobNumber) return foreignAnswer(s, st.job);
  if (r == kOk) {
    takeJobFile(s, jb.OutJobNumber, st);
    // A job whose upload met a damaged job file ends with that code once
    // the device sent its whole pages without an error of its own: its
    // pages after the damage never went, and a try again would not send
    // them.  With none sent (a new session's clean-up stopped the
    // transmission, say), or fewer than the file still shows whole, it goes
    // back into the queue as any such job.  A file gone or repaired since
    // keeps the damage: its pages after the damage still never went.
    // The file is read again only for such a job.
    const int32_t sent = st.params.word(kPagesSentAt);
    const bool damagedSent = result == 0 && rowInt(s.outRow(), out_row::ErrCode) == ledger::kErrJobFileDamaged &&
                             sent != 0 && [&] {
                               uint32_t whole = 0;
                               return !JobFileDamaged(s, &whole) ||
                                      fieldNumber(s.outRow(), out_row::CSPages) + sent >= int64_t{whole};
                             }();
    if (!damagedSent) s.setOutError(result);
    s.log(0, DecodeOutputResult(st.flags, st.params, s.outRow()));
  } else {
    s.setOutError(-1);  // the device gave no result
  }
  const int32_t rest = rowInt(s.outRow(), out_row::RestRecCnt);
  if (rest != 0) {
    s.log(rest, "ERASE FILE NOP");
  } else {
    s.log(jb.Frn, ">>>ERASE FILE START");
    s.eraseFile(jb.Frn);
    s.log(jb.Frn, "<<<ERASE FILE END");
  }
  return kOk;
}

}  // namespace

int32_t SeqEnq(Steps& s) {
  openAgainAfterServerEnd(s);
  mfp::MfpPortBlock& p = s.port();
  mfp::MfpJobBlock& jb = s.job();
  int32_t outResult = kOk;
  if (p.OutputJobActive == 1 && jb.OutJobNumber == p.JobNumber) {
    Answer a;
    const int r = s.send(mfp::EnquiryStatus, 0, jb.OutJobNumber, {}, Check::Common, &a);
    // A busy answer comes from the PC side, not from the device: the
    // enquiry did not reach it, so the job is not known to have ended.
    const bool busy = r == kDeviceError && mfp::IsSystemBusyCode(p.ErrorCode);
    const bool ended = (r == kDeviceError && !busy) || (r == kOk && (a.params.word(0) & 0x0002) != 0);
    if (r == kOk && a.job != jb.OutJobNumber) {
      outResult = foreignAnswer(s, a.job);
    } else if (!ended) {
      outResult = kEnqRunning;
    } else if (jb.OutJobKind == 5) {
      outResult = kEnqNothingToAsk;
    } else {
      outResult = endOutputJob(s);
    }
  }
  if (p.InputJobActive != 1) return outResult;
  Answer a;
  const int r = s.send(mfp::EnquiryStatus, 0, jb.InJobNumber, {}, Check::Common, &a);
  if (r != kOk) return r;
  if ((a.params.word(0) & kReceivedWaiting) == 0) return kOk;
  jb.InFrn = a.params.word(2);
  jb.InJobNumber = a.job;
  uint16_t detail;
  int32_t result;
  Answer st;
  if (s.jobStatus(jb.InJobNumber, detail, result, &st) == kOk) DecodeInputResult(st.flags, st.params, s.inRow());
  return kEnqReceived;
}

int32_t SeqListsJob(Steps& s, uint16_t jobNumber) {
  Answer a;
  const int r = s.send(mfp::ListJobs, 0, 0, {}, Check::CommonClears, &a);
  if (r != kOk) return r;
  const std::vector<uint16_t> jobs = listedWords(a.params, 0);
  return std::find(jobs.begin(), jobs.end(), jobNumber) != jobs.end() ? kJobListed : kJobNotListed;
}

int32_t SeqDropJob(Steps& s, uint16_t jobNumber) {
  // The answer's seventh word names the job's document; an answer for
  // another job names nothing of this one.
  uint16_t detail, frn = 0;
  int32_t result;
  Answer st;
  if (s.jobStatus(jobNumber, detail, result, &st) == kOk && st.job == jobNumber) frn = st.params.word(kJobFileAt);
  const int r = CancelJob(s, jobNumber);
  if (r != kOk) return r;
  if (frn == 0) {
    s.log(jobNumber, "the device names no document of the job: nothing to erase");
    return kOk;
  }
  s.log(frn, ">>>ERASE FILE START");
  s.eraseFile(frn);
  s.log(frn, "<<<ERASE FILE END");
  return kOk;
}

int32_t SeqCancel(Steps& s, uint16_t jobNumber) {
  openAgainAfterServerEnd(s);
  int r = CancelJob(s, jobNumber);
  if (r != kOk) {
    s.setOutError(s.failureCode());
    return r;
  }
  if (s.port().OutputJobActive != 1) return kOk;
  uint16_t detail;
  int32_t result;
  Answer st;
  r = s.jobStatus(jobNumber, detail, result, &st);
  if (r == kOk) {
    takeJobFile(s, jobNumber, st);
    // The pages that went before the cancel count as sent, so that a job
    // queued again goes on after them.
    s.log(0, DecodeOutputResult(st.flags, st.params, s.outRow()));
  }
  s.setOutError(r != kOk ? s.failureCode() : result);
  if (s.table().EraseFileRequest != 0) {
    s.eraseFile(s.job().Frn);
    s.table().EraseFileRequest = 0;
  }
  return r;
}

int32_t SeqExit(Steps& s) {
  mfp::MfpSystemTable& t = s.table();
  int32_t result = kOk;
  if (t.StartPhase == 0) {
    result = s.send(mfp::EndSession, 0, 0, {}, Check::Quiet);
    if (result == kDeviceError && t.port.ErrorCode == mfp::kSessionAlreadyOpen) result = kOk;
  }
  mfp::ClientPortClose(&t.port);
  return result;
}

}  // namespace faxsteps
