// The receive journal: a reception entered when it starts and ended when it
// is done, and the journal viewer's delete.
#include "frame.h"
#include "operations.h"

#include <plat/path.h>

#include <cstdio>

namespace ledger {

namespace {

using plat::db::Recordset;
using plat::db::Value;

constexpr const char* kInLog = "T_InLog";

// The optional counts of a receive record: set only when not empty.
bool addReceiveCounts(Assignments& a, const uint8_t* row) {
  namespace f = in_job;
  bool ok = true;
  for (const auto& [name, field] : {std::pair{"ScanPages", f::ScanPages}, std::pair{"CSPages", f::CSPages},
                                    std::pair{"CSBps", f::CSBps}, std::pair{"CSDuration", f::CSDuration}})
    ok = ok && AddNumber(a, name, FieldText(row, field), true);
  return ok;
}

// Whether a receive row's file is in the folder (a scan's may have taken
// the extension of its first page's kind).
bool receivedFileThere(const std::string& folder, const std::string& jobFile) {
  if (!IsPlainFileName(jobFile)) return false;
  if (plat::path::exists(JournalPath(folder, jobFile.c_str()))) return true;
  const size_t dot = jobFile.rfind('.');
  if (dot == std::string::npos) return false;
  for (const char* ext : {".bmp", ".jpg"})
    if (plat::path::exists(JournalPath(folder, (jobFile.substr(0, dot) + ext).c_str()))) return true;
  return false;
}

}  // namespace

int32_t SettleRecvRecords(const std::string& folder, int32_t keepRecId) {
  FrameOptions o;
  o.openFailed = o.closeFailed = kNothing;
  if (!plat::path::exists(JournalPath(folder, kReceiveFile))) return kDone;
  return RunInFrame(folder, kReceiveFile, o, [&](JournalDb& db) -> int32_t {
    Recordset left;
    if (!db.OpenRecordset(left, kInLog, "Status = 2 AND DelFlag = 0 AND RecId <> ?", "", {keepRecId})) return kNothing;
    for (; !left.eof(); left.moveNext()) {
      const int64_t id = left.integer("RecId");
      const bool stored = receivedFileThere(folder, left.text("JobFile"));
      const Assignments a = stored ? Assignments{{"Status", Value(kFinished)},
                                                 {"ErrCode", Value(0)},
                                                 {"EndTime", Value(EndTimeText(LocalNow()))}}
                                   : Assignments{{"DelFlag", Value(1)}};
      if (!db.Update(kInLog, a, "RecId = ?", {id})) return kNothing;
    }
    return db.Commit() ? kDone : kNothing;
  });
}

int32_t CreateRecvRecord(const std::string& folder, uint8_t* row, int32_t* recIdOut) {
  namespace f = in_job;
  PutFieldInt(row, f::Status, kSending);
  PutFieldInt(row, f::ErrCode, 0);
  Assignments a;
  bool ok = AddNumber(a, "JobId", FieldText(row, f::JobId), false);
  a.emplace_back("Status", Value(kSending));
  a.emplace_back("ErrCode", Value(0));
  ok = ok && AddNumber(a, "DRVType", FieldText(row, f::DRVType), false);
  ok = ok && AddNumber(a, "PortId", FieldText(row, f::PortId), false);
  a.emplace_back("EntryTime", Value(EntryTimeText(LocalNow())));
  for (const auto& [name, field] : {std::pair{"EndTime", f::EndTime}, std::pair{"CSRemote", f::CSRemote},
                                    std::pair{"CSSubAdr", f::CSSubAdr}, std::pair{"CSPass", f::CSPass}})
    a.emplace_back(name, Value(FieldText(row, field)));
  a.emplace_back("DelFlag", Value(0));
  ok = ok && addReceiveCounts(a, row);
  if (!ok) return kNothing;
  FrameOptions o;
  o.createTable = &InLogTable();
  o.createFailed = o.openFailed = o.closeFailed = kNothing;
  return RunInFrame(folder, kReceiveFile, o, [&](JournalDb& db) -> int32_t {
    Recordset deleted;
    if (!db.OpenRecordset(deleted, kInLog, "DelFlag = 1", "")) return kNothing;
    int32_t recId = 0;
    const bool reuse = !deleted.eof();
    if (reuse) {
      recId = static_cast<int32_t>(deleted.integer("RecId"));
    } else {
      Value h;
      if (!db.Scalar("SELECT MAX(RecId) FROM T_InLog", {}, h)) return kNothing;
      // Told apart from the other failures, so that the port controller can
      // say why a waiting fax is not fetched.
      if (h.asInteger() >= 999) return kTableFull;
      recId = static_cast<int32_t>(h.asInteger() + 1);
    }
    char jobFile[32];
    std::snprintf(jobFile, sizeof jobFile, "RCV%05d.tif", recId);
    a.emplace_back("JobFile", Value(std::string(jobFile)));
    const bool written =
        reuse ? db.Update(kInLog, a, "RecId = ?", {recId}) : (a.emplace_back("RecId", Value(recId)), db.Insert(kInLog, a));
    if (!written || !db.Commit()) return kNothing;
    PutFieldInt(row, f::RecId, recId);
    PutFieldText(row, f::JobFile, jobFile);
    if (recIdOut != nullptr) *recIdOut = recId;
    return kDone;
  });
}

int32_t WaitRecvReady(const std::string& folder, const uint8_t* row, int32_t recId) {
  // The result is a signed 16-bit code: the -1 of a failed reception stays -1.
  // The end time is written as a send row's is (month first).
  Assignments a = {{"Status", Value(kFinished)},
                   {"ErrCode", Value(FieldInt(row, in_job::ErrCode))},
                   {"EndTime", Value(EndTimeText(LocalNow()))}};
  if (!addReceiveCounts(a, row)) return kNothing;
  // A scan's file takes the extension of its first page's kind: the row
  // follows, so that it names the file that was written.
  const std::string jobFile = FieldText(row, in_job::JobFile);
  if (IsPlainFileName(jobFile)) a.emplace_back("JobFile", Value(jobFile));
  FrameOptions o;
  o.openFailed = o.closeFailed = kNothing;
  return RunInFrame(folder, kReceiveFile, o, [&](JournalDb& db) -> int32_t {
    if (!db.Update(kInLog, a, "RecId = ? AND Status = 2", {recId}) || !db.Commit()) return kNothing;
    return kDone;
  });
}

int32_t DelRecvRecord(const std::string& folder, const DeleteRequest& request) {
  const int32_t r = request.RecId;
  int64_t status = 0;
  const int32_t first = RunInFrame(folder, kReceiveFile, FrameOptions{}, [&](JournalDb& db) -> int32_t {
    Recordset row;
    if (!db.OpenRow(row, kInLog, r)) return kRecordsetFailed;
    status = row.integer("Status");
    return kDone;
  });
  if (first != kDone) return first;
  if (status != kFinished && request.Confirm != nullptr && request.Confirm() == 2) return kDone;
  return RunInFrame(folder, kReceiveFile, FrameOptions{}, [&](JournalDb& db) -> int32_t {
    Recordset row;
    if (!db.OpenRow(row, kInLog, r)) return kRecordsetFailed;
    const std::string jobFile = row.text("JobFile");
    // Only a plain file of the receive folder goes, and a file that could
    // not go keeps its row; a row without a file name has nothing to delete.
    if (!jobFile.empty() && (!IsPlainFileName(jobFile) || !CanRemove(JournalPath(folder, jobFile.c_str()))))
      return kNothing;
    if (!db.Update(kInLog, {{"DelFlag", Value(1)}}, "RecId = ?", {r}) || !db.Commit()) return kStatementFailed;
    // The file goes once the delete is committed: a refused commit keeps
    // the row, and the row its pages.
    return jobFile.empty() || RemoveIfThere(JournalPath(folder, jobFile.c_str())) ? kDone : kNothing;
  });
}

int32_t SetNetwork() { return kDone; }
int32_t ReleaseNetwork() { return kDone; }

}  // namespace ledger
