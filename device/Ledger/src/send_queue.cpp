// The send queue: entering a job, naming its files, releasing, taking and
// ending it, and the journal viewer's retry, cancel and delete.
#include "archive.h"
#include "frame.h"
#include "operations.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ledger {

namespace {

using plat::db::Params;
using plat::db::Recordset;
using plat::db::Value;

constexpr const char* kOutLog = "T_OutLog";

std::string sendJobFileName(int32_t id) {
  char s[32];
  std::snprintf(s, sizeof s, "SND%05d.rqt", id);
  return s;
}

// The fields of an entered job, checked before anything is written.
struct SendEntry {
  Assignments columns;    // set on a reused row and on an appended one
  Assignments optionals;  // only when their fields are not empty
  std::string jobFile;
};

bool parseSendEntry(const SendRecordFields& r, SendEntry& e) {
  namespace f = send_job;
  Assignments& c = e.columns;
  bool ok = AddNumber(c, "JobId", r.text(f::JobId), false);
  c.emplace_back("Status", Value(kEntered));
  c.emplace_back("ErrCode", Value(0));
  c.emplace_back("DRVName", Value(r.text(f::DRVName)));
  ok = ok && AddNumber(c, "DRVType", r.text(f::DRVType), false);
  ok = ok && AddNumber(c, "PortId", r.text(f::PortId), false);
  ok = ok && AddNumber(c, "Pages", r.text(f::Pages), false);
  c.emplace_back("EntryTime", Value(EntryTimeText(LocalNow())));
  c.emplace_back("EndTime", Value(r.text(f::EndTime)));
  for (const auto& [name, field] : {std::pair{"APName", f::APName}, std::pair{"OFName", f::OFName},
                                    std::pair{"ComName", f::ComName}, std::pair{"CSName", f::CSName},
                                    std::pair{"CSNumber", f::CSNumber}, std::pair{"CSSubAdr", f::CSSubAdr},
                                    std::pair{"CSPass", f::CSPass}, std::pair{"CSRemote", f::CSRemote}})
    c.emplace_back(name, Value(r.text(field)));
  ok = ok && AddNumber(c, "DelFlag", r.text(f::DelFlag), false);
  // A new job, also in a reused row, has not been tried yet.
  for (const char* name : {"TryCount", "TryCode", "NextTry"}) c.emplace_back(name, Value(0));
  c.emplace_back("EntryOwner", Value(SendEntryOwner()));
  for (const auto& [name, field] :
       {std::pair{"CSPages", f::CSPages}, std::pair{"CSBps", f::CSBps}, std::pair{"CSRetry", f::CSRetry},
        std::pair{"CSDuration", f::CSDuration}, std::pair{"RestRecCnt", f::RestRecCnt}})
    ok = ok && AddNumber(e.optionals, name, r.text(field), true);
  e.jobFile = r.text(f::JobFile);
  return ok;
}

// The first deleted row of the queue's ids that may be reused: a lone
// job's, or a broadcast's whose live rows are all still being entered.  0
// when there is none; false when a recordset fails.  An archived row's id
// is never given to a new job.
bool reusableSendRow(JournalDb& db, int32_t& recId) {
  recId = 0;
  Recordset rs;
  if (!db.OpenRecordset(rs, kOutLog, "DelFlag = 1 AND RecId <= ?", "", {kHighestRecId})) return false;
  for (; !rs.eof(); rs.moveNext()) {
    const int64_t bc = rs.integer("BcId");
    if (bc != 0) {
      Value live;
      if (!db.Scalar("SELECT COUNT(*) FROM T_OutLog WHERE BcId = ? AND DelFlag = 0 AND Status <> 3", {bc}, live))
        return false;
      if (live.asInteger() != 0) continue;
    }
    recId = static_cast<int32_t>(rs.integer("RecId"));
    return true;
  }
  return true;
}

// The highest RecId of the queue's ids, 0 in an empty table.
bool highestRecId(JournalDb& db, const char* table, int64_t& out) {
  Value v;
  if (!db.Scalar(std::string("SELECT MAX(RecId) FROM ") + table + " WHERE RecId <= ?", {kHighestRecId}, v))
    return false;
  out = v.asInteger();
  return true;
}

FrameOptions sendFrame() { return FrameOptions{}; }

// The journal viewer's retry and cancel report no failed close.
FrameOptions viewerFrame() {
  FrameOptions o;
  o.reportClose = false;
  return o;
}

// One statement on the rows that meet `condition`, committed: 1 or -105.
int32_t updateSendRows(const std::string& folder, const Assignments& a, const char* condition, const Params& params) {
  return RunInFrame(folder, kSendFile, sendFrame(), [&](JournalDb& db) -> int32_t {
    if (!db.Update(kOutLog, a, condition, params) || !db.Commit()) return kStatementFailed;
    return kDone;
  });
}

bool plainNameEndsRqt(const std::string& name, size_t& at) {
  at = std::string::npos;
  for (size_t i = 0; i + 4 <= name.size(); ++i)
    if (plat::text::iequals(std::string_view(name).substr(i, 4), ".rqt")) at = i;
  return at != std::string::npos;
}

}  // namespace

// Removes a file when it is there.
bool RemoveIfThere(const std::string& path) {
  const plat::file::Status s = plat::file::remove(path);
  return s == plat::file::Status::Ok || s == plat::file::Status::NotFound;
}

namespace {

// The paths of a job's two files, "<name>.rqt" and "<name>.tif"; false for
// a name that is no plain ".rqt" name.
bool jobFilePaths(const std::string& folder, const std::string& jobFile, std::string& job, std::string& image) {
  size_t at = 0;
  if (!IsPlainFileName(jobFile) || !plainNameEndsRqt(jobFile, at)) return false;
  std::string imageName = jobFile;
  imageName.replace(at, 4, ".tif");
  job = JournalPath(folder, jobFile.c_str());
  image = JournalPath(folder, imageName.c_str());
  return true;
}

// Whether a delete may remove the job's files: a plain ".rqt" name of the
// journal's folder whose two files can go.
bool jobFilesCanGo(const std::string& folder, const std::string& jobFile) {
  std::string job, image;
  return jobFilePaths(folder, jobFile, job, image) && CanRemove(job) && CanRemove(image);
}

}  // namespace

bool CanRemove(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return !S_ISDIR(st.st_mode) && ::access(plat::path::folderOf(path).c_str(), W_OK) == 0;
}

bool RemoveJobFiles(const std::string& folder, const std::string& jobFile) {
  std::string job, image;
  return jobFilePaths(folder, jobFile, job, image) && RemoveIfThere(job) && RemoveIfThere(image);
}

int32_t CreateRecord(const std::string& folder, const char* record, int32_t broadcastId) {
  SendEntry entry;
  if (record == nullptr) return kStatementFailed;
  const SendRecordFields fields(record);
  if (!fields.whole() || !parseSendEntry(fields, entry)) return kStatementFailed;
  FrameOptions o;
  o.createTable = &OutLogTable();
  return RunInFrame(folder, kSendFile, o, [&](JournalDb& db) -> int32_t {
    // The search and the insert are one transaction: no two entries can
    // take one id.
    int32_t recId = 0;
    if (!reusableSendRow(db, recId)) return kRecordsetFailed;
    SendArchive archive(folder);
    bool reuse = recId != 0;
    if (!reuse) {
      int64_t h = 0;
      if (!highestRecId(db, kOutLog, h)) return kRecordsetFailed;
      if (h < kHighestRecId) {
        recId = static_cast<int32_t>(h + 1);
      } else {
        // Every id is taken: finished history makes room, and only jobs
        // still to be sent can fill the queue.
        const int moved = archive.moveOldest(db);
        if (moved < 0) {
          archive.undo();
          return kStatementFailed;
        }
        if (moved == 0) return kTableFull;
        if (!reusableSendRow(db, recId) || recId == 0) {
          archive.undo();
          return kRecordsetFailed;
        }
        reuse = true;
      }
    }
    Assignments a = entry.columns;
    if (broadcastId == 1000) {
      a.emplace_back("BcId", Value(recId));
      a.emplace_back("JobFile", Value(entry.jobFile));
    } else {
      a.emplace_back("BcId", Value(broadcastId));
      a.emplace_back("JobFile", Value(sendJobFileName(broadcastId)));
    }
    a.insert(a.end(), entry.optionals.begin(), entry.optionals.end());
    bool ok;
    if (reuse) {
      ok = db.Update(kOutLog, a, "RecId = ?", {recId});
    } else {
      a.emplace_back("RecId", Value(recId));
      ok = db.Insert(kOutLog, a);
    }
    if (!ok || !db.Commit()) {
      archive.undo();
      return kStatementFailed;
    }
    return recId;
  });
}

int32_t TiffFileRename(const std::string& folder, int32_t recId) {
  return updateSendRows(folder, {{"JobFile", Value(sendJobFileName(recId))}}, "RecId = ?", {recId});
}

int32_t RemakeRecord(const std::string& folder, int32_t bcId) {
  // A failed entry's rows are the queue's: an archived broadcast's key is
  // above 999, and 1000 (a first row never entered) must match no row.
  return updateSendRows(folder, {{"DelFlag", Value(1)}}, "BcId = ? AND RecId <= ?", {bcId, kHighestRecId});
}

int32_t WaitReady(const std::string& folder, int32_t recId) {
  if (recId == -1)
    return updateSendRows(folder, {{"Status", Value(kWaiting)}}, "(Status = 2 OR ErrCode = -10) AND RecId <= ?",
                          {kHighestRecId});
  return updateSendRows(folder, {{"Status", Value(kWaiting)}}, "Status = 3 AND RecId = ?", {recId});
}

namespace {

// The row's fields as the journal holds them.
void putSendRow(uint8_t* row, Recordset& rs) {
  PutFieldInt(row, out_job::RecId, static_cast<int32_t>(rs.integer("RecId")));
  PutFieldInt(row, out_job::Status, static_cast<int32_t>(rs.integer("Status")));
  PutFieldInt(row, out_job::ErrCode, static_cast<int32_t>(rs.integer("ErrCode")));
  PutFieldInt(row, out_job::BcId, static_cast<int32_t>(rs.integer("BcId")));
  PutFieldInt(row, out_job::RestRecCnt, static_cast<int32_t>(rs.integer("RestRecCnt")));
  namespace f = out_job;
  for (const auto& [name, field] :
       {std::pair{"JobId", f::JobId}, std::pair{"DRVName", f::DRVName}, std::pair{"DRVType", f::DRVType},
        std::pair{"PortId", f::PortId}, std::pair{"JobFile", f::JobFile}, std::pair{"Pages", f::Pages},
        std::pair{"EntryTime", f::EntryTime}, std::pair{"EndTime", f::EndTime}, std::pair{"APName", f::APName},
        std::pair{"OFName", f::OFName}, std::pair{"ComName", f::ComName}, std::pair{"CSName", f::CSName},
        std::pair{"CSNumber", f::CSNumber}, std::pair{"CSSubAdr", f::CSSubAdr}, std::pair{"CSPass", f::CSPass},
        std::pair{"CSRemote", f::CSRemote}, std::pair{"CSPages", f::CSPages}, std::pair{"CSBps", f::CSBps},
        std::pair{"CSRetry", f::CSRetry}, std::pair{"CSDuration", f::CSDuration},
        std::pair{"DelFlag", f::DelFlag}})
    PutFieldText(row, field, rs.text(name));
}

}  // namespace

int32_t SendRecord(const std::string& folder, uint8_t* row) {
  uint16_t base = 0;
  std::memcpy(&base, row + out_job::Status.offset, 2);
  return RunInFrame(folder, kSendFile, sendFrame(), [&](JournalDb& db) -> int32_t {
    Recordset rs;
    // Only the first row of the queue is read.  A job waiting for its next
    // try is passed over until its time, and the rows behind it go first.
    // The queue holds the ids up to kHighestRecId; the history above them
    // is finished and never read here.
    const bool take = base == 0;
    if (!db.OpenQuery(rs,
                      std::string("SELECT * FROM T_OutLog WHERE Status = ? AND DelFlag = 0 AND RecId <= ") +
                          std::to_string(kHighestRecId) +
                          (take ? " AND COALESCE(NextTry, 0) <= ?" : "") +
                          " ORDER BY EntryTime, BcId, RestRecCnt DESC LIMIT 1",
                      take ? Params{int64_t{base} + 1, NowSeconds()} : Params{int64_t{base} + 1}))
      return kRecordsetFailed;
    if (rs.eof()) return kNothing;
    const int32_t recId = static_cast<int32_t>(rs.integer("RecId"));
    putSendRow(row, rs);
    // The take is one transaction with the search.
    if (!db.Update(kOutLog, {{"Status", Value(int64_t{base} + 2)}}, "RecId = ?", {recId}) || !db.Commit())
      return kStatementFailed;
    return kDone;
  });
}

namespace {

// The communication results of a try, as the job control wrote them into
// the row; false when a count is no number.
bool addTryResults(Assignments& a, const uint8_t* row) {
  // The remote station's id, as the job's enquiry decoded it.
  if (const std::string remote = FieldText(row, out_job::CSRemote); !remote.empty())
    a.emplace_back("CSRemote", Value(remote));
  bool ok = true;
  for (const auto& [name, field] :
       {std::pair{"CSPages", out_job::CSPages}, std::pair{"CSBps", out_job::CSBps},
        std::pair{"CSRetry", out_job::CSRetry}, std::pair{"CSDuration", out_job::CSDuration}})
    ok = ok && AddNumber(a, name, FieldText(row, field), true);
  return ok;
}

void putEndTime(uint8_t* row) {
  const std::string end = plat::text::padField(EndTimeText(LocalNow()), out_job::EndTime.width);
  std::memcpy(row + out_job::EndTime.offset, end.data(), out_job::EndTime.width);
}

// The device's codes 128 to 140: the device takes the fax again later.
bool deviceRequeues(uint16_t code) { return code >= 128 && code <= 140; }

}  // namespace

int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

int32_t DoingNowDone(const std::string& folder, uint8_t* row, int32_t recId) {
  putEndTime(row);
  const int32_t signedCode = FieldInt(row, out_job::ErrCode);
  const uint16_t e = static_cast<uint16_t>(signedCode);
  Assignments a;
  if (deviceRequeues(e)) {
    a.emplace_back("Status", Value(kWaiting));
    a.emplace_back("ErrCode", Value(0));
  } else {
    a.emplace_back("Status", Value(kFinished));
    a.emplace_back("ErrCode", Value(signedCode));
    a.emplace_back("NextTry", Value(0));
  }
  a.emplace_back("EndTime", Value(FieldText(row, out_job::EndTime)));
  if (!addTryResults(a, row)) return kStatementFailed;
  const int32_t r = updateSendRows(folder, a, "RecId = ?", {recId});
  // The caller learns whether the job ended or waits in the queue again.
  if (r == kDone) PutFieldInt(row, out_job::Status, deviceRequeues(e) ? kWaiting : kFinished);
  return r;
}

int32_t EndSendTry(const std::string& folder, uint8_t* row, int32_t recId, const SendRetryRule* rule) {
  if (rule == nullptr) return DoingNowDone(folder, row, recId);
  const bool unlimited = rule->tries <= 0;
  putEndTime(row);
  const int32_t code = FieldInt(row, out_job::ErrCode);
  Assignments results;
  if (!addTryResults(results, row)) return kStatementFailed;
  return RunInFrame(folder, kSendFile, sendFrame(), [&](JournalDb& db) -> int32_t {
    Recordset rs;
    if (!db.OpenRow(rs, kOutLog, recId)) return kStatementFailed;
    const int64_t status = rs.integer("Status");
    // The pages sent so far, as the row held them before this try and as
    // the try left them (a try that did not reach the device leaves none).
    const int64_t sentBefore = rs.integer("CSPages");
    const std::optional<int64_t> counted = ParseInteger(FieldText(row, out_job::CSPages));
    const int64_t sent = counted.value_or(sentBefore);
    const uint16_t e = static_cast<uint16_t>(code);
    bool transient, again, stuck = false;
    int64_t used;
    if (unlimited) {
      // The device's codes decide, as without a rule; only a 128 after
      // which no page more went is counted, in a row.  A device that ends
      // each try of a fax with no page sent would otherwise have it dialled
      // again and again, and the user never told.
      transient = deviceRequeues(e);
      stuck = e == 128 && sent <= sentBefore;
      used = stuck ? rs.integer("TryCount") + 1 : 0;
      again = transient && used < kTriesWithoutProgress;
    } else {
      // A job the user asked to cancel is not tried again.
      transient = IsTransientSendResult(code) && status != kCancelRequested && status != kCancelTaken;
      used = rs.integer("TryCount") + (transient ? 1 : 0);
      again = transient && used < rule->tries;
    }
    // A fax that the device left short of its pages is told so.
    const int32_t ended =
        e == 128 && sent < ParseInteger(FieldText(row, out_job::Pages)).value_or(0) ? kErrNotAllPagesSent : code;
    Assignments a;
    if (again) {
      const int64_t next = unlimited ? 0 : NowSeconds() + std::max<int32_t>(rule->intervalSeconds, 0);
      a = {{"Status", Value(kWaiting)}, {"ErrCode", Value(0)}, {"NextTry", Value(static_cast<double>(next))}};
    } else {
      a = {{"Status", Value(kFinished)}, {"ErrCode", Value(ended)}, {"NextTry", Value(0)}};
    }
    // The code of the last counted try.
    if (unlimited) a.emplace_back("TryCode", Value(stuck ? code : 0));
    else if (transient) a.emplace_back("TryCode", Value(code));
    a.emplace_back("TryCount", Value(used));
    a.emplace_back("EndTime", Value(FieldText(row, out_job::EndTime)));
    a.insert(a.end(), results.begin(), results.end());
    if (!db.Update(kOutLog, a, "RecId = ?", {recId}) || !db.Commit()) return kStatementFailed;
    PutFieldInt(row, out_job::Status, again ? kWaiting : kFinished);
    if (!again) PutFieldInt(row, out_job::ErrCode, ended);
    return kDone;
  });
}

int32_t ReadSendRecord(const std::string& folder, int32_t recId, uint8_t* row) {
  return RunInFrame(folder, kSendFile, sendFrame(), [&](JournalDb& db) -> int32_t {
    Recordset rs;
    if (!db.OpenRecordset(rs, kOutLog, "RecId = ?", "", {recId})) return kRecordsetFailed;
    if (rs.eof()) return kNothing;
    putSendRow(row, rs);
    return kDone;
  });
}

int32_t SendRowInWork(const std::string& folder, const uint8_t* row, int32_t recId) {
  return RunInFrame(folder, kSendFile, sendFrame(), [&](JournalDb& db) -> int32_t {
    Recordset rs;
    if (!db.OpenRecordset(rs, kOutLog, "RecId = ? AND DelFlag = 0 AND Status IN (2, 11, 12) AND EntryTime = ?", "",
                          {recId, FieldText(row, out_job::EntryTime)}))
      return kRecordsetFailed;
    return rs.eof() ? kNothing : kDone;
  });
}

int32_t RetryRecord(const std::string& folder, int32_t recId, int32_t pageChoice) {
  return RunInFrame(folder, kSendFile, viewerFrame(), [&](JournalDb& db) -> int32_t {
    Recordset row;
    if (!db.OpenRow(row, kOutLog, recId)) return kRecordsetFailed;
    // An archived job keeps its history; it is not queued under an id the
    // queue does not use.
    if (recId > kHighestRecId) return kRetryRefused;
    const int64_t bc = row.integer("BcId");
    if (bc != 0) {
      Recordset open;
      if (!db.OpenRecordset(open, kOutLog, "BcId = ? AND Status <> 16 AND DelFlag = 0", "", {bc}))
        return kRecordsetFailed;
      if (!open.eof() && open.integer("RestRecCnt") != 0) return kRetryRefused;
    }
    Assignments a = {{"Status", Value(kWaiting)}, {"ErrCode", Value(0)},
                     {"RestRecCnt", Value(0)},    {"EntryTime", Value(EntryTimeText(LocalNow()))},
                     {"TryCount", Value(0)},      {"TryCode", Value(0)},
                     {"NextTry", Value(0)}};
    if (pageChoice == 0) a.emplace_back("CSPages", Value(0));
    if (!db.Update(kOutLog, a, "RecId = ?", {recId}) || !db.Commit()) return kStatementFailed;
    return kDone;
  });
}

int32_t CancelRecord(const std::string& folder, int32_t recId) {
  return RunInFrame(folder, kSendFile, viewerFrame(), [&](JournalDb& db) -> int32_t {
    Recordset row;
    if (!db.OpenRow(row, kOutLog, recId)) return kRecordsetFailed;
    const int64_t bc = row.integer("BcId");
    if (bc == 0) {
      // A job waiting for its next try is ended at once: no try is under way.
      if (row.integer("Status") == kWaiting && row.integer("NextTry") != 0) {
        if (!db.Update(kOutLog,
                       {{"Status", Value(kFinished)}, {"ErrCode", Value(kErrCancelled)}, {"NextTry", Value(0)}},
                       "RecId = ?", {recId}) ||
            !db.Commit())
          return kStatementFailed;
        return kDone;
      }
      if (row.integer("Status") != kSending) return kNothing;
      if (!db.Update(kOutLog, {{"Status", Value(kCancelRequested)}}, "RecId = ?", {recId}) || !db.Commit())
        return kStatementFailed;
      return kDone;
    }
    Recordset all;
    if (!db.OpenRecordset(all, kOutLog, "BcId = ?", "", {bc})) return kRecordsetFailed;
    for (; !all.eof(); all.moveNext()) {
      const int64_t id = all.integer("RecId");
      const int64_t status = all.integer("Status");
      bool ok = true;
      if (status == kSending)
        ok = db.Update(kOutLog, {{"Status", Value(kCancelRequested)}}, "RecId = ?", {id});
      else if (status == kWaiting)
        ok =
            db.Update(kOutLog, {{"Status", Value(kFinished)}, {"ErrCode", Value(kErrCancelled)}, {"NextTry", Value(0)}},
                      "RecId = ?", {id});
      if (!ok) return kStatementFailed;
    }
    return db.Commit() ? kDone : kStatementFailed;
  });
}

namespace {

// A row's state as the user is asked about its delete, and what its delete
// needs of it.
struct SendSeen {
  int64_t status = 0, bc = 0, rest = 0;
  std::string jobFile;
};

// Reads row r and, for a broadcast, its live rows (into `live` when given,
// sorted by RestRecCnt): kBroadcastBusy when one of them is being sent.
int32_t lookSendRow(JournalDb& db, int32_t r, SendSeen& s, Recordset* live) {
  Recordset row;
  if (!db.OpenRow(row, kOutLog, r)) return kRecordsetFailed;
  s.status = row.integer("Status");
  s.bc = row.integer("BcId");
  s.rest = row.integer("RestRecCnt");
  s.jobFile = row.text("JobFile");
  if (s.bc == 0) return kDone;
  Recordset local;
  Recordset& rows = live != nullptr ? *live : local;
  if (!db.OpenRecordset(rows, kOutLog, "BcId = ? AND DelFlag = 0", "RestRecCnt", {s.bc})) return kRecordsetFailed;
  for (rows.moveFirst(); !rows.eof(); rows.moveNext())
    if (rows.integer("Status") == kSending) return kBroadcastBusy;
  rows.moveFirst();
  return kDone;
}

// The delete of row r in the open transaction, its commit left to the
// caller: the broadcast's renumbering and the row.  `jobFile` gets the job
// file to remove once the delete is committed, when no live row of its
// broadcast still uses it ("" when none); a job file whose name is no
// plain ".rqt" name, or whose files cannot go, keeps the row.
int32_t deleteSendRow(JournalDb& db, const std::string& folder, int32_t r, std::string& jobFile) {
  jobFile.clear();
  SendSeen now;
  Recordset live;
  const int32_t state = lookSendRow(db, r, now, &live);
  if (state != kDone) return state;
  bool filesGo = true;
  if (now.bc != 0) {
    // The broadcast's last row goes: the next one becomes its last (its end
    // erases the device's copy), in the same transaction as the delete.
    bool allWaiting = true;
    int64_t m = 0;
    size_t liveRows = 0;
    for (; !live.eof(); live.moveNext(), ++liveRows) {
      if (live.integer("Status") != kWaiting) allWaiting = false;
      const int64_t rest = live.integer("RestRecCnt");
      if (rest > 0 && (m == 0 || rest < m)) m = rest;
    }
    if (allWaiting && now.rest == 0 && m > 0 &&
        !db.Update(kOutLog, {{"RestRecCnt", Value(0)}}, "BcId = ? AND RestRecCnt = ? AND DelFlag = 0", {now.bc, m}))
      return kStatementFailed;
    filesGo = liveRows < 2;
  }
  // Files that could not go keep the row, which keeps them; the removal
  // itself comes after the commit.
  if (filesGo && !jobFilesCanGo(folder, now.jobFile)) return kNothing;
  // A row of the queue's ids stays, marked, for the next entry to take; an
  // archived row's id is never given again, so the row itself goes and
  // its room in the file can be given back.
  const bool removed = r > kHighestRecId ? db.Execute("DELETE FROM T_OutLog WHERE RecId = ?", {r})
                                         : db.Update(kOutLog, {{"DelFlag", Value(1)}}, "RecId = ?", {r});
  if (!removed) return kStatementFailed;
  if (filesGo) jobFile = now.jobFile;
  return kDone;
}

// The job files of a committed delete.  They go only now: a commit refused
// (the journal locked past the busy wait, a full disk) keeps the row, and a
// row kept must keep the files its resend needs.  The caller still holds
// the journal's turn, so no entry can take the freed id and name its own
// files after it meanwhile.  A removal that fails leaves the files behind
// the deleted row, and is told; the next entry of a queue id writes its own
// files over them.
int32_t removeDeletedFiles(const std::string& folder, const std::string& jobFile) {
  return jobFile.empty() || RemoveJobFiles(folder, jobFile) ? kDone : kNothing;
}

// Archived rows that an earlier version only marked deleted are never shown
// nor taken again, and no version now marks one: a batch delete takes them
// the first time this process deletes from the journal, not at every delete.
// The journals this process has taken them from, by path.
struct SweptJournals {
  std::mutex guard;
  std::set<std::string> paths;
};

SweptJournals& sweptJournals() {
  static SweptJournals swept;
  return swept;
}

bool oldMarksSweptFor(const std::string& path) {
  SweptJournals& s = sweptJournals();
  const std::lock_guard<std::mutex> lock(s.guard);
  return s.paths.count(path) != 0;
}

void noteOldMarksSwept(const std::string& path) {
  SweptJournals& s = sweptJournals();
  const std::lock_guard<std::mutex> lock(s.guard);
  s.paths.insert(path);
}

}  // namespace

void CompactIfSparse(JournalDb& db) {
  // Deleted history leaves free pages, which the file keeps until it is
  // rebuilt.  Rebuilding costs as much as the live rows, so it is done only
  // when a quarter of the file and at least 1 MB is free.  It is one write
  // transaction: a process writing meanwhile waits for it (and its rows are
  // there after it), one reading goes on with what it read.
  Value pages, unused, pageSize;
  if (!db.Scalar("PRAGMA page_count", {}, pages) || !db.Scalar("PRAGMA freelist_count", {}, unused) ||
      !db.Scalar("PRAGMA page_size", {}, pageSize))
    return;
  if (unused.asInteger() * 4 < pages.asInteger() || unused.asInteger() * pageSize.asInteger() < kCompactFreeBytes)
    return;
  if (!db.Execute("VACUUM")) return;
  // The rebuilt pages are in the write-ahead log; copied back, the file
  // ends at its last live page.  The copy waits for no reader: one still at
  // work keeps the log until it is done, and the last close copies the rest.
  Value ignored;
  db.Scalar("PRAGMA wal_checkpoint(PASSIVE)", {}, ignored);
}

int32_t DelSendRecord(const std::string& folder, const DeleteRequest& request) {
  const int32_t r = request.RecId;
  // The broadcast's state as the user is asked: a broadcast being sent is
  // refused at once, before any question.
  SendSeen seen;
  FrameOptions o;
  int32_t first = RunInFrame(folder, kSendFile, o, [&](JournalDb& db) { return lookSendRow(db, r, seen, nullptr); });
  if (first != kDone) return first;
  // The user is asked outside the transaction: no lock is held while the
  // question stands.
  if (seen.status != kFinished && request.Confirm != nullptr && request.Confirm() == 2) return kDone;
  return RunInFrame(folder, kSendFile, o, [&](JournalDb& db) -> int32_t {
    std::string jobFile;
    const int32_t result = deleteSendRow(db, folder, r, jobFile);
    if (result != kDone) return result;
    if (!db.Commit()) return kStatementFailed;
    const int32_t removed = removeDeletedFiles(folder, jobFile);
    CompactIfSparse(db);
    return removed;
  });
}

void DelSendRecords(const std::string& folder, const int32_t* recIds, size_t count, DeleteConfirmProc confirm,
                    int32_t* results, size_t part) {
  FrameOptions o;
  const std::string path = JournalPath(folder, kSendFile);
  part = std::max<size_t>(part, 1);
  for (size_t from = 0; from < count; from += part) {
    const size_t to = std::min(count, from + part);
    std::vector<bool> go(to - from, true);
    for (size_t i = from; i < to; ++i) results[i] = kDone;
    if (confirm != nullptr) {
      // As one row's delete: the rows' states first, each unfinished row's
      // question asked outside the transaction, in the rows' order.
      std::vector<SendSeen> seen(to - from);
      const int32_t looked = RunInFrame(folder, kSendFile, o, [&](JournalDb& db) -> int32_t {
        for (size_t i = from; i < to; ++i) results[i] = lookSendRow(db, recIds[i], seen[i - from], nullptr);
        return kDone;
      });
      for (size_t i = from; i < to; ++i) {
        if (looked != kDone) results[i] = looked;
        if (results[i] != kDone) go[i - from] = false;
        else if (seen[i - from].status != kFinished && confirm() == 2) go[i - from] = false;
      }
    }
    const bool last = to == count;
    const int32_t frame = RunInFrame(folder, kSendFile, o, [&](JournalDb& db) -> int32_t {
      // The job files of this batch's deleted rows, removed once it is committed.
      std::vector<std::pair<size_t, std::string>> jobFiles;
      for (size_t i = from; i < to; ++i) {
        if (!go[i - from]) continue;
        // Each row all or nothing, as if it were deleted on its own.
        if (!db.Execute("SAVEPOINT one_row")) {
          results[i] = kStatementFailed;
          continue;
        }
        std::string jobFile;
        results[i] = deleteSendRow(db, folder, recIds[i], jobFile);
        if (results[i] != kDone) db.Execute("ROLLBACK TO one_row");
        else if (!jobFile.empty()) jobFiles.emplace_back(i, jobFile);
        db.Execute("RELEASE one_row");
      }
      // A failed statement undoes only itself, and is tried again next time.
      const bool swept = last && !oldMarksSweptFor(path) &&
                         db.Execute("DELETE FROM T_OutLog WHERE RecId > ? AND DelFlag = 1", {kHighestRecId});
      if (!db.Commit()) {
        for (size_t i = from; i < to; ++i)
          if (go[i - from] && results[i] == kDone) results[i] = kStatementFailed;
        return kDone;
      }
      for (const auto& [i, jobFile] : jobFiles) results[i] = removeDeletedFiles(folder, jobFile);
      if (swept) noteOldMarksSwept(path);
      if (last) CompactIfSparse(db);
      return kDone;
    });
    // The frame's own failure (the open, the close) is each row's.
    if (frame != kDone)
      for (size_t i = from; i < to; ++i)
        if (go[i - from]) results[i] = frame;
  }
}

}  // namespace ledger
