// Send rows whose fax sender ended between entering and releasing them:
// such a row would stay "entered" for good, never sent and never told of.
// Each row names who is entering it; at the next start of a fax sender the
// rows of senders of this computer that no longer run end as failed.
#include "frame.h"
#include "operations.h"

#include <plat/path.h>
#include <plat/process.h>

#include <string>
#include <vector>

namespace ledger {

namespace {

using plat::db::Recordset;
using plat::db::Value;

constexpr const char* kLeftRowsTable = "T_OutLog";

// Whether an EntryOwner names a process of this computer that has ended.
bool ownerGone(const std::string& owner, const std::string& computer) {
  const size_t blank = owner.find(' ');
  if (blank == std::string::npos || owner.substr(blank + 1) != computer) return false;
  return !plat::process::ownerRunning(owner.substr(0, blank));
}

struct LeftRow {
  int32_t id = 0;
  int64_t bc = 0;
  std::string jobFile, name, number;
  bool filesGo = false;
};

// A broadcast cut off by its sender's end has no last row, whose end
// erases the device's copy of the pages: the waiting row that would now be
// sent last becomes it.
bool giveBroadcastItsLast(JournalDb& db, LeftRow& row) {
  Recordset others;
  if (!db.OpenRecordset(others, kLeftRowsTable, "BcId = ? AND DelFlag = 0 AND RecId <> ?", "RestRecCnt", {row.bc, row.id}))
    return false;
  // The job files stay while another row of the broadcast shows them.
  row.filesGo = others.eof();
  if (row.filesGo || others.integer("RestRecCnt") == 0) return true;
  for (; !others.eof(); others.moveNext()) {
    if (others.integer("Status") == kFinished) continue;
    if (others.integer("Status") != kWaiting) return true;  // being sent: too late to change
    return db.Update(kLeftRowsTable, {{"RestRecCnt", Value(0)}}, "RecId = ?", {others.integer("RecId")});
  }
  return true;
}

}  // namespace

std::string SendEntryOwner() { return plat::process::ownerMark() + " " + plat::process::computerName(); }

int32_t SettleSendRecords(const std::string& folder, SettledSendProc each, void* context) {
  if (!plat::path::exists(JournalPath(folder, kSendFile))) return 0;
  const std::string computer = plat::process::computerName();
  std::vector<LeftRow> left;
  const int32_t r = RunInFrame(folder, kSendFile, FrameOptions{}, [&](JournalDb& db) -> int32_t {
    Recordset rs;
    if (!db.OpenRecordset(rs, kLeftRowsTable, "Status = ? AND DelFlag = 0 AND EntryOwner <> ''", "RecId", {kEntered}))
      return kRecordsetFailed;
    for (; !rs.eof(); rs.moveNext()) {
      if (!ownerGone(rs.text("EntryOwner"), computer)) continue;
      left.push_back({static_cast<int32_t>(rs.integer("RecId")), rs.integer("BcId"), rs.text("JobFile"),
                      rs.text("CSName"), rs.text("CSNumber"), true});
    }
    if (left.empty()) return kDone;
    const std::string endTime = EndTimeText(LocalNow());
    for (LeftRow& row : left) {
      if (row.bc != 0 && !giveBroadcastItsLast(db, row)) return kStatementFailed;
      if (!db.Update(kLeftRowsTable,
                     {{"Status", Value(kFinished)},
                      {"ErrCode", Value(kErrSenderEnded)},
                      {"EndTime", Value(endTime)},
                      {"NextTry", Value(0)}},
                     "RecId = ?", {row.id}))
        return kStatementFailed;
    }
    return db.Commit() ? kDone : kStatementFailed;
  });
  if (r != kDone) return r;
  // The files go once the rows say so: a failed removal leaves only bytes.
  for (const LeftRow& row : left) {
    if (row.filesGo) RemoveJobFiles(folder, row.jobFile);
    if (each != nullptr) each(context, row.id, row.name.c_str(), row.number.c_str());
  }
  return static_cast<int32_t>(left.size());
}

}  // namespace ledger
