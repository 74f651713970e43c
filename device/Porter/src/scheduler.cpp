#include "scheduler.h"

#include <ledger/ledger.h>

#include <plat/bytes.h>
#include <plat/library.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace porter {

namespace {

// A fax row without a number ends with this result, so that the journal
// shows it failed instead of leaving it "being sent".
constexpr int16_t kErrNoFaxNumber = -1;

// The journal library, loaded for one poll and freed after it.
struct PollJournal {
  plat::Library lib;
  ledger::MfpSendRecordFn take = nullptr;
  ledger::MfpWaitReadyFn waitReady = nullptr;
  ledger::MfpDoingNowDoneFn done = nullptr;
  ledger::MfpReadSendRecordFn read = nullptr;  // optional
  bool load(const std::string& folder) {
    lib = plat::Library::load(folder + "Ledger.DLL");
    if (!lib) return false;
    take = lib.function<ledger::MfpSendRecordFn>("MfpSendRecord");
    waitReady = lib.function<ledger::MfpWaitReadyFn>("MfpWaitReady");
    done = lib.function<ledger::MfpDoingNowDoneFn>("MfpDoingNowDone");
    read = lib.function<ledger::MfpReadSendRecordFn>("MfpReadSendRecord");
    return take != nullptr && waitReady != nullptr && done != nullptr;
  }
};

std::string tableFolder(const char (&field)[260]) { return std::string(field, strnlen(field, sizeof field)); }

}  // namespace

SchedulerEvent DecideEvent(mfp::MfpSystemTable& t, uint32_t now) {
  const mfp::MfpPortBlock& p = t.port;
  if (p.ExitRequest != 0) return kEventExit;
  if (t.port.CancelRequest != 0) {
    t.ReceiveRequest = 0;
    return kEventCancel;
  }
  if (p.EndWaitStamp != 0) return uint64_t{p.EndWaitStamp} + p.EndTimer < now ? kEventWait : kEventNone;
  if ((p.ReceiveStamp != 0 && p.ReceiveTimer != 0) || t.ReceiveRequest == 1) {
    if (uint64_t{p.ReceiveStamp} + p.ReceiveTimer < now && p.JobActive == 0) return kEventReceive;
  }
  if (t.ReceiveRequest == 2 && p.JobActive == 0) return kEventScan;
  if (p.SendStamp != 0 && p.OutputTimer != 0 && uint64_t{p.SendStamp} + p.OutputTimer < now && p.JobActive == 0)
    return kEventSend;
  return kEventNone;
}

void DialForm(char* number, size_t width) {
  for (size_t i = 0; i < width && number[i] != '\0'; ++i) {
    if (number[i] == ',') number[i] = '-';
    else if (number[i] == '-') number[i] = ' ';
  }
}

Scheduler::Scheduler(mfp::MfpSystemTable& table, JobControl jobs, uint32_t window)
    : t_(table), jobs_(jobs), window_(window) {}

uint32_t Scheduler::now() const {
  if (clock) return clock();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void Scheduler::note(int32_t code, std::string_view text) const {
  if (log) log(code, text);
}

void Scheduler::startPolls() {
  t_.port.ReceiveStamp = now();
  t_.port.SendStamp = now();
}

void Scheduler::stopPolls() {
  t_.port.ReceiveStamp = 0;
  t_.port.SendStamp = 0;
}

void Scheduler::powerSave(bool on) { t_.port.ReceiveStamp = on ? 0 : now(); }

int32_t Scheduler::sessionStart() {
  t_.StartPhase = 2;
  const int32_t r = jobs_.init(window_, &t_);
  t_.StartPhase = 0;
  note(r, "Init_ProcCtrl (session start)");
  if (r == 0) startPolls();
  return r;
}

int32_t Scheduler::tick() { return runEvent(DecideEvent(t_, now())); }

int32_t Scheduler::runEvent(SchedulerEvent event) {
  switch (event) {
    case kEventReceive:
    case kEventScan: return receiveEvent();
    case kEventSend: return sendEvent();
    case kEventWait: return waitEvent();
    case kEventExit: return exitEvent();
    case kEventCancel: return cancelEvent();
    case kEventNone: break;
  }
  return 0;
}

int32_t Scheduler::receiveEvent() {
  note(t_.ReceiveRequest, "MFPrecieve_EVENT");
  t_.port.ReceiveStamp = 0;
  const uint16_t request = t_.ReceiveRequest;
  t_.ReceiveRequest = 0;
  // A receive that takes up a waiting document gives it the port's next job
  // number; a session that did not start, or found nothing, leaves it.
  const uint16_t jobBefore = t_.port.JobNumber;
  const int32_t r = request == 2 ? jobs_.scnRecv(window_, &t_) : jobs_.faxRecv(window_, &t_);
  if (receiveEnded) receiveEnded(r, request == 2, t_.port.JobNumber != jobBefore);
  if (r == 0) {
    t_.port.EndWaitStamp = now() - t_.port.EndTimer;
    t_.port.ReceiveStamp = now();
    return 0;
  }
  if (r == -1 && t_.CfpStartFlag != 2 && t_.EnableWriteFileError != 0) return -1;
  t_.port.ReceiveStamp = now();
  return 0;
}

int32_t Scheduler::sendEvent() {
  note(0, "MFPsend_EVENT");
  t_.port.SendStamp = 0;
  mfp::MfpJobBlock& jb = *t_.lpJobBlock;
  if (jb.OutRecId == -1 && !reviveAfterWatch_ && jobs_.resume != nullptr) {
    // A job the device was given before a crash is never sent again before
    // the device told what became of it.
    const int32_t resumed = jobs_.resume(window_, &t_);
    note(resumed, "Resume_ProcCtrl");
    if (resumed < 0) {
      jb.OutRecId = -1;  // asked again at the next send poll
      t_.port.SendStamp = now();
      return 0;
    }
    if (resumed == 2) {
      reviveAfterWatch_ = true;
      t_.port.EndWaitStamp = now() - t_.port.EndTimer;
      t_.port.SendStamp = now();
      return 0;
    }
    jb.OutRecId = -1;
  }
  if (jb.OutRecId == -1 || reviveAfterWatch_) {
    reviveAfterWatch_ = false;
    note(-1, "Revive the jobs left running or cut off");
    PollJournal j;
    const int32_t all = -1;
    const std::string folder = tableFolder(t_.OutDataPath);
    const std::string lib = journalFolder ? journalFolder() : std::string();
    if (!j.load(lib)) note(-1, "Ledger.DLL LoadLibrary NG");
    else if (const int32_t r = j.waitReady(folder.c_str(), &all); r != 1) note(r, "MfpWaitReady Error");
    jb.OutRecId = 0;
  }
  const int32_t r = sendPoll();
  if (r == kPollTaken) {
    const int32_t started = jobs_.dispatcher(window_, &t_);
    if (started == 0) t_.port.EndWaitStamp = now() - t_.port.EndTimer;
    else if (started != 2) sendEndedWith();
  } else {
    note(r, "No output request");
  }
  t_.port.SendStamp = now();
  return 0;
}

int32_t Scheduler::waitEvent() {
  note(0, "MFPwait_EVENT");
  t_.port.EndWaitStamp = 0;
  const bool sending = t_.port.OutputJobActive != 0;
  if (jobs_.endWait(window_, &t_) != 2) {
    if (sending && t_.port.OutputJobActive == 0) sendEndedWith();
    return 0;
  }
  if (t_.port.OutputJobActive != 0) {
    if (sendPoll() == kPollTaken) {
      if (jobs_.cancel(window_, &t_) == 0) {
        t_.port.EnquiryActive = 0;
        t_.port.OutputJobActive = 0;
        return 0;
      }
    } else {
      note(0, "No cancel request");
    }
  }
  t_.port.EndWaitStamp = now();
  return 0;
}

void Scheduler::sendEndedWith() {
  const uint8_t* row = t_.lpJobBlock->OutRow;
  // A job put back into the queue (a busy device, or a try the retry rule
  // repeats) has not ended: nobody is told yet.
  if (ledger::FieldInt(row, ledger::out_job::Status) == ledger::kWaiting) {
    note(static_cast<int16_t>(plat::bytes::le16(row + ledger::out_job::ErrCode.offset)),
         "The send job waits in the queue for its next try");
    return;
  }
  if (!sendEnded) return;
  const int16_t code = static_cast<int16_t>(plat::bytes::le16(row + ledger::out_job::ErrCode.offset));
  // The job is named by its row in the journal, as the user entered it: the
  // job block's row holds the fax number in the form the device dials.  Only
  // a journal that cannot be read leaves that row to name it.
  uint8_t entered[ledger::kOutJobRowSize] = {};
  PollJournal j;
  const std::string folder = tableFolder(t_.OutDataPath);
  const int32_t recId = t_.lpJobBlock->OutRecId;
  const bool read = code != 0 && j.load(journalFolder ? journalFolder() : std::string()) && j.read != nullptr &&
                    j.read(folder.c_str(), &recId, entered) == 1;
  sendEnded(code, read ? entered : row);
}

int32_t Scheduler::exitEvent() {
  note(0, "MFPexit_EVENT");
  t_.port.ExitRequest = 0;
  t_.port.ReceiveStamp = 0;
  t_.port.SendStamp = 0;
  t_.port.EndWaitStamp = 0;
  // A job that still runs is ended whatever the start flag: left alone, the
  // device would go on sending a fax that the next start sends once more.
  const bool jobRuns = t_.port.OutputJobActive != 0 || t_.port.InputJobActive != 0;
  if (t_.CfpStartFlag == 1 || t_.CfpStartFlag == 2 || jobRuns) note(jobs_.exit(window_, &t_), "Exit_ProcCtrl");
  return kEventExit;
}

int32_t Scheduler::cancelEvent() {
  note(0, "MFPcancel_EVENT");
  t_.port.CancelRequest = 0;
  note(jobs_.cancel(window_, &t_), "Cancel_ProcCtrl");
  return 0;
}

int32_t Scheduler::sendPoll() {
  PollJournal j;
  if (!j.load(journalFolder ? journalFolder() : std::string())) {
    note(-1, "Ledger.DLL LoadLibrary NG");
    return kPollNoJournal;
  }
  std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[ledger::kOutJobRowSize]);
  if (!row) return kPollNoMemory;
  t_.SendRowCount = 0;
  const std::string folder = tableFolder(t_.OutDataPath);
  mfp::MfpJobBlock& jb = *t_.lpJobBlock;
  for (;;) {
    std::memset(row.get(), 0, ledger::kOutJobRowSize);
    const int32_t base = t_.port.EnquiryActive == 1 ? 10 : 0;
    ledger::PutFieldInt(row.get(), ledger::out_job::Status, base);
    note(base, "MfpSendRecord Status");
    if (j.take(folder.c_str(), row.get()) != 1) return kPollNoRow;
    note(ledger::FieldInt(row.get(), ledger::out_job::RecId),
         base == 10 ? "Cancel request found" : "Output request found");
    jb.OutJobKind = 0;
    jb.OutRecId = ledger::FieldInt(row.get(), ledger::out_job::RecId);
    std::memcpy(jb.OutRow, row.get(), sizeof jb.OutRow);
    const char jobId = static_cast<char>(row[ledger::out_job::JobId.offset]);
    if (jobId == '0') {
      char* number = reinterpret_cast<char*>(jb.OutRow + ledger::out_job::CSNumber.offset);
      if (number[0] == ' ' || number[0] == '\0') {
        note(jb.OutRecId, "Fax Number Nothing ERROR -> To Next");
        // The row ends with an error result rather than staying in progress.
        if (base == 0) {
          ledger::PutFieldInt(jb.OutRow, ledger::out_job::ErrCode, kErrNoFaxNumber);
          const int32_t id = jb.OutRecId;
          if (const int32_t r = j.done(folder.c_str(), jb.OutRow, &id); r != 1) note(r, "MfpDoingNowDone Error");
        }
        continue;
      }
      DialForm(number, ledger::out_job::CSNumber.width);
      jb.OutJobKind = 3;
    } else if (jobId == '3') {
      const char* driver = reinterpret_cast<const char*>(jb.OutRow + ledger::out_job::DRVName.offset);
      const uint8_t mode = driver[0] == 'P' ? t_.port.PrinterDriverMode : t_.port.FaxDriverMode;
      jb.OutJobKind = mode != 0 ? 2 : 1;
    }
    t_.SendRowCount = 1;
    return kPollTaken;
  }
}

}  // namespace porter
