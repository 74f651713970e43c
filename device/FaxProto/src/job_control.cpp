// Whole device jobs for the port controller: the session start, a fax or
// scan receive, the next send job of the queue, the end wait, the cancel
// and the shutdown, with the journal rows each job writes.
#include "job_control.h"

#include "in_flight.h"
#include "reception_note.h"

#include <faxsteps/job_rows.h>
#include <ledger/ledger.h>
#include <mfp/settings.h>

#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace faxproto {

namespace {

namespace out_row = faxsteps::out_row;
namespace in_row = faxsteps::in_row;

constexpr int32_t kNoSoftwareName = -10;
constexpr int32_t kProcNotFound = 127;  // the system's "procedure not found"

void* callerOf(plat::message::HWND window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

std::string folderText(const char (&field)[260]) { return std::string(field, strnlen(field, sizeof field)); }

// The journal library, loaded for one operation and freed after it.
struct JournalLib {
  plat::Library lib;
  ledger::MfpSendRecordFn sendRecord = nullptr;
  ledger::MfpDoingNowDoneFn doingNowDone = nullptr;
  ledger::MfpEndSendTryFn endSendTry = nullptr;         // optional: an older journal library lacks it
  ledger::MfpSettleRecvRecordsFn settleRecv = nullptr;  // optional as well
  ledger::MfpSendRowInWorkFn rowInWork = nullptr;       // optional as well
  ledger::MfpCreateRecvRecordFn createRecv = nullptr;
  ledger::MfpWaitRecvReadyFn waitRecvReady = nullptr;
  ledger::MfpWaitReadyFn waitReady = nullptr;
};

}  // namespace

std::string JournalFolder(std::string_view softwareName) {
  const size_t at = softwareName.find_last_of("\\/");
  return at == std::string_view::npos ? std::string() : std::string(softwareName.substr(0, at + 1));
}

int32_t ReceiveNoticeKind(int16_t inJobKind, const uint8_t* inRow) {
  if (inJobKind != 7) return 1;
  const char* file = reinterpret_cast<const char*>(inRow + in_row::JobFile.offset);
  const void* dot = std::memchr(file, '.', in_row::JobFile.width);
  if (dot == nullptr) return 0;
  const size_t from = static_cast<size_t>(static_cast<const char*>(dot) - file) + 1;
  std::string ext;
  for (size_t i = from; i < in_row::JobFile.width && file[i] != '\0' && file[i] != ' '; ++i) ext += file[i];
  if (ext == "bmp") return 10;
  if (ext == "jpg") return 12;
  return 11;
}

bool JournalEntryWanted(int16_t dataBaseReg, bool scan) {
  if (dataBaseReg == 0) return false;
  return scan ? dataBaseReg != 2 : dataBaseReg != 1;
}

namespace {

// Loads Ledger from the folder of "SOFTWARE NAME" and binds its five
// entries; 0, -10 without the setting, or the system's error.
int32_t loadJournal(Proto& p, JournalLib& j) {
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(mfp::PtlCtrlPath());
  char name[260] = {};
  if (keys.faxSubkey.empty() ||
      !mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.faxSubkey, "SOFTWARE NAME", name, sizeof name, ""))
    return kNoSoftwareName;
  j.lib = plat::Library::load(JournalFolder(name) + "Ledger.DLL");
  if (!j.lib) {
    p.log(-1, j.lib.error());
    return -1;
  }
  bool ok = true;
  auto bind = [&](auto& fn, const char* entry) {
    fn = j.lib.function<std::remove_reference_t<decltype(fn)>>(entry);
    if (fn == nullptr) ok = false;
  };
  bind(j.sendRecord, "MfpSendRecord");
  bind(j.doingNowDone, "MfpDoingNowDone");
  bind(j.createRecv, "MfpCreateRecvRecord");
  bind(j.waitRecvReady, "MfpWaitRecvReady");
  bind(j.waitReady, "MfpWaitReady");
  if (!ok) {
    j.lib = plat::Library();
    return kProcNotFound;
  }
  j.endSendTry = j.lib.function<ledger::MfpEndSendTryFn>("MfpEndSendTry");
  j.settleRecv = j.lib.function<ledger::MfpSettleRecvRecordsFn>("MfpSettleRecvRecords");
  j.rowInWork = j.lib.function<ledger::MfpSendRowInWorkFn>("MfpSendRowInWork");
  return 0;
}

bool journal(Proto& p, JournalLib& j) {
  if (loadJournal(p, j) == 0) return true;
  p.log(-1, "Ledger.DLL LoadLibrary NG");
  return false;
}

int32_t writeOutputRow(Proto& p, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  // The journal gives back the row's new status: until then, and when it
  // cannot be written, it reads as still being sent (not queued again).
  if (jb.OutRecId != -1) ledger::PutFieldInt(jb.OutRow, ledger::out_job::Status, ledger::kSending);
  JournalLib j;
  if (!journal(p, j)) return -1;
  const std::string folder = folderText(t.OutDataPath);
  int32_t r;
  const char* error;
  if (jb.OutRecId == -1) {
    r = j.waitReady(folder.c_str(), &jb.OutRecId);
    error = "MFPWaitReady Error";
  } else {
    p.log(jb.OutRecId, "MfpDoingNowDone OutRow");
    p.dump(jb.OutRecId, jb.OutRow, sizeof jb.OutRow);
    const ledger::SendRetryRule rule = SendRetryRuleOf(t);
    // Also without a rule of tries: the journal bounds the tries that send
    // no page more (an older journal library lacks it).
    if (j.endSendTry != nullptr) {
      r = j.endSendTry(folder.c_str(), jb.OutRow, &jb.OutRecId, &rule);
      if (r == 1 && rule.tries > 0 && ledger::FieldInt(jb.OutRow, ledger::out_job::Status) == ledger::kWaiting)
        p.log(faxsteps::rowInt(jb.OutRow, out_row::ErrCode), "the send job is tried again after the retry interval");
    } else {
      r = j.doingNowDone(folder.c_str(), jb.OutRow, &jb.OutRecId);
    }
    error = "MFPDoingNowDone Error";
  }
  if (r != 1) {
    p.log(r, error);
    return -1;
  }
  // The row tells what became of the job: the job is no longer in flight.
  if (jb.OutRecId != -1) ClearInFlight(folder);
  return 0;
}

std::string receiveFolder(const mfp::MfpSystemTable& t) {
  return folderText(t.lpJobBlock->InJobKind == 7 ? t.ScannerDataPath : t.InDataPath);
}

int32_t createReceiveRow(Proto& p, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  if (!JournalEntryWanted(t.DataBaseReg, jb.InJobKind == 7)) {
    p.log(0, "<DB Access Nop>");
    t.ReceiveTick = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    char name[32];
    const int n = std::snprintf(name, sizeof name, "%u.TIF", static_cast<unsigned>(t.ReceiveTick));
    std::memcpy(jb.InRow + in_row::JobFile.offset, name, std::min<size_t>(n, in_row::JobFile.width));
    return 0;
  }
  JournalLib j;
  if (!journal(p, j)) return -1;
  p.log(0, "MfpCreateRecvRecord InRow");
  p.dump(0, jb.InRow, sizeof jb.InRow);
  const int32_t r = j.createRecv(receiveFolder(t).c_str(), jb.InRow, &jb.InRecId);
  if (r == ledger::kTableFull) {
    p.log(r, "MFPCreateRecvRecord Error: the receive journal is full");
    return ledger::kTableFull;  // the receive entries return it as it stands
  }
  if (r != 1) {
    p.log(r, "MFPCreateRecvRecord Error");
    return -1;
  }
  p.log(jb.InRecId, "MfpCreateRecvRecord InRecId");
  return 0;
}

int32_t writeReceiveRow(Proto& p, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  if (!JournalEntryWanted(t.DataBaseReg, jb.InJobKind == 7)) {
    p.log(0, "<DB Access Nop>");
    return 0;
  }
  JournalLib j;
  if (!journal(p, j)) return -1;
  const int32_t r = j.waitRecvReady(receiveFolder(t).c_str(), jb.InRow, &jb.InRecId);
  if (r != 1) {
    p.log(r, "MFPWaitRecvReady Error");
    return -1;
  }
  return 0;
}

void clearReceivePart(mfp::MfpJobBlock& jb) {
  jb.InJobNumber = 0;
  jb.InFrn = 0;
  jb.InJobKind = 0;
  jb.InRecId = 0;
  std::memset(jb.InRow, 0, sizeof jb.InRow);
}

// The receive part as a fax (6) or scan (7) receive.  The device's file
// number and the reception's details that the enquiry put there stay.
void presetReceive(mfp::MfpSystemTable& t, bool scan) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  jb.InJobNumber = t.port.JobNumber = NextJobNumber(t.port.JobNumber);
  jb.InJobKind = scan ? 7 : 6;
  jb.InRecId = 0;
  jb.InRow[in_row::JobId.offset] = scan ? '2' : '1';
  jb.InRow[ledger::in_job::DRVType.offset] = scan ? '1' : '0';
  jb.InRow[ledger::in_job::PortId.offset] = scan ? '7' : '4';
}

// Whether the file that the noted reception names was stored whole (a
// scan's may have taken the extension of its first page's kind).
bool noteFileStored(const mfp::MfpSystemTable& t, const ReceptionNote& note) {
  const char* folder = note.row[in_row::JobId.offset] == '1' ? t.InDataPath : t.ScannerDataPath;
  std::string path = std::string(folder, strnlen(folder, 260)) +
                     std::string(reinterpret_cast<const char*>(note.row + in_row::JobFile.offset),
                                 strnlen(reinterpret_cast<const char*>(note.row + in_row::JobFile.offset),
                                         in_row::JobFile.width));
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.empty() || path.back() == '/') return false;
  if (plat::path::exists(path)) return true;
  if (note.row[in_row::JobId.offset] == '1' || path.size() < 3) return false;
  for (const char* ext : {"bmp", "jpg"})
    if (plat::path::exists(path.substr(0, path.size() - 3) + ext)) return true;
  return false;
}

// What a crash left of a reception, settled before anything is fetched:
// a fax stored whole gets its row ended and, when the device still holds
// it, is erased there instead of being fetched again; a row whose file was
// never stored is reused when the device still holds its document, else
// ended as failed.  True when the reception goes on with the noted row
// (`reuse`); false when this poll fetches nothing more.
bool settleLeftReception(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t, const ReceptionNote& left,
                         bool announced, bool& reuse) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  const std::string inFolder = folderText(t.InDataPath);
  const bool same = announced && p.receiving == left.identity;
  if (!noteFileStored(t, left) && same) {
    p.log(left.recId, "a reception cut off by the end of the program is fetched again into its own row");
    reuse = true;
    return true;
  }
  const bool stored = noteFileStored(t, left);
  std::memcpy(jb.InRow, left.row, sizeof jb.InRow);
  jb.InRecId = left.recId;
  jb.InJobKind = left.kind;
  if (!stored) {
    p.log(left.recId, "a reception cut off by the end of the program left no file: its row ends as failed");
    faxsteps::setRowInt(jb.InRow, in_row::ErrCode, -1);
  } else {
    p.log(left.recId, "a reception stored before the end of the program: its row ends, nothing is fetched again");
  }
  if (writeReceiveRow(p, t) != 0) {
    p.log(-1, "InpLogWrite Error!");
    return false;
  }
  const int32_t kind = ReceiveNoticeKind(jb.InJobKind, jb.InRow);
  bool letGo = true;
  if (same) {
    letGo = ReceptionStored(p);
  } else {
    p.receiving.clear();
  }
  if (letGo || t.port.EraseFileSetting == 0) ClearReceptionNote(inFolder);
  if (stored && window != 0 && kind != 0)
    plat::message::postMessage(window, plat::message::WM_COMMAND, kReceivedCommand, kind);
  return false;
}

// Receive rows left "being received" by a reception cut off before it was
// noted (between the row's making and the note): ended or removed by the
// journal, the noted row left to its own settling.
void settleLeftRows(Proto& p, const mfp::MfpSystemTable& t, int32_t notedRecId) {
  JournalLib j;
  if (!JournalEntryWanted(t.DataBaseReg, false) && !JournalEntryWanted(t.DataBaseReg, true)) return;
  if (loadJournal(p, j) != 0 || j.settleRecv == nullptr) return;
  const std::string fax = folderText(t.InDataPath), scan = folderText(t.ScannerDataPath);
  for (const std::string* folder : {&fax, &scan}) {
    if (folder == &scan && scan == fax) break;
    const int32_t keep = folder == &fax ? notedRecId : 0;
    if (const int32_t r = j.settleRecv(folder->c_str(), &keep); r != 1) p.log(r, "MfpSettleRecvRecords Error");
  }
}

int32_t receive(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t, bool scan) {
  const char* entry = scan ? "ScnRecv_ProcCtrl" : "FaxRecv_ProcCtrl";
  if (CtlStart(p) == -1) {
    p.log(-1, std::string(entry) + "[End] MfpCtlStart Error");
    return -1;
  }
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  SetJobFlag(t.port.JobActive, true);
  t.port.InputJobActive = 1;
  clearReceivePart(jb);
  int32_t enq = p.seq.enq(callerOf(window), &t);
  const std::string inFolder = folderText(t.InDataPath);
  ReceptionNote left;
  const bool crashLeft = ReadReceptionNote(inFolder, left);
  if (!p.partsSwept) {
    // What receptions that a crash cut off left: no reception runs yet.
    RemoveStaleParts(inFolder);
    RemoveStaleParts(folderText(t.ScannerDataPath));
    settleLeftRows(p, t, crashLeft ? left.recId : 0);
    p.partsSwept = true;
  }
  if (enq > 0 && !crashLeft && !ReceptionIsNew(p)) enq = 0;  // stored already
  if (enq > 0 && crashLeft) p.receiving = StoredReceptions::identityOf(jb);
  bool reuse = false;
  // Settled only on the device's answer: one that did not come tells
  // nothing of the noted document.
  if (crashLeft && enq >= 0 && !settleLeftReception(p, window, t, left, enq > 0, reuse)) enq = 0;
  if (enq > 0) {
    presetReceive(t, scan);
    int32_t r = 0;
    if (reuse) {
      // The row as it was made for the same document.
      jb.InRecId = left.recId;
      std::memcpy(jb.InRow, left.row, sizeof jb.InRow);
    } else {
      r = createReceiveRow(p, t);
    }
    if (r != 0) {
      p.log(r, "InpLogWrite Error!");
    } else {
      ReceptionNote note;
      note.identity = p.receiving;
      note.recId = jb.InRecId;
      note.kind = jb.InJobKind;
      std::memcpy(note.row, jb.InRow, sizeof note.row);
      if (!WriteReceptionNote(inFolder, note)) p.log(-1, "the reception under way cannot be noted");
      r = p.seq.recv(callerOf(window), &t);
    }
    if (r != 0) {
      // The document stays in the device for the next poll.
      p.receiving.clear();
      t.port.InputJobActive = 0;
      SetJobFlag(t.port.JobActive, false);
      if (writeReceiveRow(p, t) != 0) p.log(-1, "InpLogWrite Error!");
      else ClearReceptionNote(inFolder);
      CtlEnd(p);
      return r;
    }
    return 0;
  }
  t.port.InputJobActive = 0;
  SetJobFlag(t.port.JobActive, false);
  clearReceivePart(jb);
  CtlEnd(p);
  if (scan) return -1;
  return enq == 0 ? -2 : enq;
}

}  // namespace

int32_t InitProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  SetJobFlag(t.port.JobActive, true);
  const int32_t r = p.seq.init(callerOf(window), &t);
  SetJobFlag(t.port.JobActive, false);
  return r;
}

int32_t FaxRecvProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  return receive(p, window, t, false);
}

int32_t ScnRecvProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  return receive(p, window, t, true);
}

int32_t DispatcherProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  if (CtlStart(p) == -1) {
    // The fax did not reach the device: the row ends with the reason (a
    // busy device's code puts it back into the queue).
    faxsteps::setRowInt(jb.OutRow, out_row::ErrCode, p.startFailure);
    if (writeOutputRow(p, t) != 0) p.log(-1, "<OutLogWrite Error!>");
    return -1;
  }
  jb.OutJobNumber = t.port.JobNumber = NextJobNumber(t.port.JobNumber);
  SetJobFlag(t.port.JobActive, true);
  t.port.OutputJobActive = 1;
  p.enquiryLostSince.reset();
  // Noted before the device hears of the job, so that a crash at any later
  // point makes the next start ask the device about it.  The job block's
  // document is still the last job's then: the note names none, and the
  // next start learns the job's own from the device.
  if (!NoteInFlight(t, 0)) p.log(-1, "the send job in flight cannot be noted");
  const int32_t r = p.seq.send(callerOf(window), &t);
  if (r == 0) {
    NoteInFlight(t, jb.Frn);  // with the device's document
    return 0;
  }
  SetJobFlag(t.port.JobActive, false);
  if (r == 2) {
    CtlEnd(p);
    return 2;
  }
  // A job that failed is never written back as a success: a failure that
  // left no code of its own (the device breaking the link off) ends with
  // the sequence's result.
  if (faxsteps::rowInt(jb.OutRow, out_row::ErrCode) == 0) faxsteps::setRowInt(jb.OutRow, out_row::ErrCode, r);
  if (writeOutputRow(p, t) != 0) p.log(-1, "<OutLogWrite Error!>");
  t.port.OutputJobActive = 0;
  CtlEnd(p);
  return r;
}

namespace {

// A number column of a row, read from its decimal text.
int32_t rowNumber(const uint8_t* row, faxsteps::RowField f) {
  return std::atoi(std::string(reinterpret_cast<const char*>(row + f.offset), f.width).c_str());
}

}  // namespace

int32_t ResumeProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  InFlightSend sent;
  if (!ReadInFlight(folderText(t.OutDataPath), sent)) return kResumeNothing;
  p.log(sent.recId, "a send job was in flight when the program ended: the device is asked about it");
  {
    // The device's answer goes only into the job's own row: one the user
    // deleted, whose id went to another job, or that was written already,
    // is left alone.
    JournalLib j;
    if (loadJournal(p, j) == 0 && j.rowInWork != nullptr &&
        j.rowInWork(folderText(t.OutDataPath).c_str(), sent.row, &sent.recId) == ledger::kNothing) {
      p.log(sent.recId, "the noted send job's row is no longer in work: nothing of it is written");
      ClearInFlight(folderText(t.OutDataPath));
      return kResumeNothing;
    }
  }
  if (CtlStart(p) == -1) return -1;
  std::memcpy(jb.OutRow, sent.row, sizeof jb.OutRow);
  jb.OutRecId = sent.recId;
  jb.OutJobNumber = t.port.JobNumber = sent.job;
  jb.Frn = sent.frn;
  jb.OutJobKind = sent.kind;
  const int32_t pagesBefore = rowNumber(jb.OutRow, out_row::CSPages);
  SetJobFlag(t.port.JobActive, true);
  t.port.OutputJobActive = 1;
  p.enquiryLostSince.reset();
  int32_t r = p.seq.enq(callerOf(window), &t);
  bool uploadCut = false;
  if (r == faxsteps::kEnqRunning && t.port.ErrorCode != 0xFFFF) {
    // The enquiry calls a job running while the device holds its document,
    // also when the crash cut the upload off and no transmission began: the
    // device's job list names only the jobs it runs.
    const int32_t listed = p.seq.listsJob(callerOf(window), &t, sent.job);
    if (listed == faxsteps::kJobListed) {
      // Still being sent: watched and ended as a job started now.
      p.log(sent.recId, "the device still sends the job: it is watched to its end");
      return kResumeRunning;
    }
    if (listed == faxsteps::kJobNotListed) {
      // Asked once more: a transmission that ended between the two answers
      // reads as ended now, with its outcome.
      r = p.seq.enq(callerOf(window), &t);
      uploadCut = r == faxsteps::kEnqRunning && t.port.ErrorCode != 0xFFFF;
    } else if (listed == faxsteps::kDeviceError) {
      // The device does not tell what it runs: the job may be on the line,
      // so it is never sent again; the row ends with a code of its own.
      p.log(sent.recId, "the device does not list its jobs: the job ends, its outcome unknown");
      faxsteps::setRowInt(jb.OutRow, out_row::ErrCode, ledger::kErrOutcomeUnknown);
      r = 0;
    }
  }
  SetJobFlag(t.port.JobActive, false);
  t.port.OutputJobActive = 0;
  const bool nothingWent = faxsteps::rowInt(jb.OutRow, out_row::ErrCode) == 0 &&
                           rowNumber(jb.OutRow, out_row::CSPages) == pagesBefore;
  int32_t result = kResumeEnded;
  if (uploadCut) {
    // No transmission of it began: the unfinished job is cancelled at the
    // device, the document it left there is erased (so that many such
    // crashes do not fill the device's memory), and the fax goes back into
    // the queue as it was.
    p.log(sent.recId, "the crash cut the job's upload off and the device never sent it: it is sent again");
    p.seq.dropJob(callerOf(window), &t, sent.job);
    ClearInFlight(folderText(t.OutDataPath));
  } else if (r < 0 || r == faxsteps::kEnqRunning) {
    p.log(r, "the device does not answer about the job: it is asked again at the next poll");
    result = -1;
  } else if (nothingWent) {
    // The device sent no page of it: the job goes back into the queue as it was.
    p.log(sent.recId, "the device sent nothing of the job: it is sent again");
    ClearInFlight(folderText(t.OutDataPath));
  } else {
    p.log(faxsteps::rowInt(jb.OutRow, out_row::ErrCode), "the job's outcome as the device tells it");
    if (writeOutputRow(p, t) != 0) {
      p.log(-1, "OutLogWrite Error!");
      result = -1;
    }
  }
  CtlEnd(p);
  return result;
}

int32_t EndWaitProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  t.port.EnquiryActive = 1;
  int32_t result = 0;
  if (t.port.OutputJobActive != 0) {
    result = p.seq.enq(callerOf(window), &t);
    if (result == faxsteps::kEnqRunning) {
      // An enquiry that does not reach the device reads as "running": a
      // lost device ends the job once its enquiries have failed for the
      // bounded time.
      const bool lost = t.port.ErrorCode == 0xFFFF;
      const auto now = std::chrono::steady_clock::now();
      if (!lost) {
        p.enquiryLostSince.reset();
        return 2;
      }
      if (!p.enquiryLostSince) p.enquiryLostSince = now;
      if (now - *p.enquiryLostSince < EnquiryLostLimit(t.port)) return 2;
      // The device holds the fax and may well have sent it: the row ends
      // with a code of its own, never tried again by the retry rule, so
      // that the recipient does not get it twice.
      p.log(-1, "the device no longer answers the enquiry: the send job ends, its outcome unknown");
      faxsteps::setRowInt(jb.OutRow, out_row::ErrCode, ledger::kErrOutcomeUnknown);
      result = -1;
    }
  }
  p.enquiryLostSince.reset();
  t.port.EnquiryActive = 0;
  int32_t kind = 0;
  if (t.port.OutputJobActive != 0) {
    p.log(faxsteps::rowInt(jb.OutRow, out_row::ErrCode), "output job ended");
    if (writeOutputRow(p, t) != 0) p.log(-1, "OutLogWrite Error!");
    t.port.OutputJobActive = 0;
  }
  if (t.port.InputJobActive != 0) {
    p.log(jb.InRecId, "input job ended");
    // The device lets go of the document only once its pages are stored and
    // its row is written; without the row it stays for the next poll.
    if (writeReceiveRow(p, t) == 0) {
      // The note goes once the device let go of the document (or keeps
      // every document by its setting).
      if (ReceptionStored(p) || t.port.EraseFileSetting == 0) ClearReceptionNote(folderText(t.InDataPath));
    } else {
      p.log(-1, "InpLogWrite Error!");
      p.receiving.clear();
    }
    t.port.InputJobActive = 0;
    kind = ReceiveNoticeKind(jb.InJobKind, jb.InRow);
  }
  SetJobFlag(t.port.JobActive, false);
  CtlEnd(p);
  if (window != 0 && kind != 0)
    plat::message::postMessage(window, plat::message::WM_COMMAND, kReceivedCommand, kind);
  return result;
}

int32_t ExitProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  if (t.port.OutputJobActive != 0) {
    p.log(0, "the program ends while a fax send is waiting to complete");
    t.EraseFileRequest = 1;
    p.seq.cancel(callerOf(window), &t, jb.OutJobNumber);
    CtlEnd(p);
    faxsteps::setRowInt(jb.OutRow, out_row::ErrCode, ledger::kErrInterrupted);
  }
  const int32_t r = p.seq.exit(callerOf(window), &t);
  if (t.port.OutputJobActive != 0) {
    if (writeOutputRow(p, t) != 0) p.log(-1, "OutLogWrite Error!");
    t.port.OutputJobActive = 0;
  }
  if (t.port.InputJobActive != 0) {
    if (writeReceiveRow(p, t) != 0) p.log(-1, "InpLogWrite Error!");
    t.port.InputJobActive = 0;
  }
  return r;
}

int32_t CancelProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t) {
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  uint16_t job = jb.InJobNumber;
  if (t.port.OutputJobActive != 0) {
    job = jb.OutJobNumber;
    t.EraseFileRequest = 1;
  }
  const int32_t r = p.seq.cancel(callerOf(window), &t, job);
  if (r == 0) {
    CtlEnd(p);
    SetJobFlag(t.port.JobActive, false);
    faxsteps::setRowInt(jb.OutRow, out_row::ErrCode, ledger::kErrCancelled);
  }
  if (t.port.OutputJobActive != 0) {
    if (writeOutputRow(p, t) != 0) p.log(-1, "OutLogWrite Error!");
    else t.port.OutputJobActive = 0;
  }
  if (t.port.InputJobActive != 0) {
    if (writeReceiveRow(p, t) != 0) p.log(-1, "InpLogWrite Error!");
    else t.port.InputJobActive = 0;
  }
  return r;
}

ledger::SendRetryRule SendRetryRuleOf(const mfp::MfpSystemTable& t) {
  const std::string key(t.MfpSubkey, strnlen(t.MfpSubkey, sizeof t.MfpSubkey));
  uint32_t tries = 0, interval = 0;
  mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, key, "Send Tries", &tries, 0);
  mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, key, "Send Retry Interval", &interval, 0);
  // A try runs for minutes at most: a day between tries is plenty.
  constexpr uint32_t kLongestInterval = 86400, kMostTries = 99;
  return ledger::SendRetryRule{static_cast<int32_t>(std::min(tries, kMostTries)),
                               static_cast<int32_t>(std::min(interval, kLongestInterval))};
}

std::chrono::milliseconds EnquiryLostLimit(const mfp::MfpPortBlock& port) {
  // At least three enquiries, each of which waits its command time-out.
  return std::chrono::seconds(3 * std::max<uint32_t>(port.CommandTimer, 1));
}

}  // namespace faxproto
