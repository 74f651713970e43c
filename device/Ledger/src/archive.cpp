// The send journal's archive: the oldest finished rows moved to ids above
// the queue's, their page images renamed with them.
#include "archive.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace ledger {

namespace {

using plat::db::Recordset;
using plat::db::Value;

std::string jobFileName(int64_t id) {
  char s[32];
  std::snprintf(s, sizeof s, "SND%05lld.rqt", static_cast<long long>(id));
  return s;
}

std::string imageName(const std::string& jobFile) { return jobFile.substr(0, jobFile.size() - 4) + ".tif"; }

// INSERT ... SELECT of a row under a new RecId and BcId, its JobFile
// replaced when it is the one named after the old key.
const std::string& copyStatement() {
  static const std::string statement = [] {
    std::string names, values;
    for (const plat::db::Column& c : OutLogTable().columns) {
      if (!names.empty()) {
        names += ", ";
        values += ", ";
      }
      names += c.name;
      if (c.name == "RecId") values += "?1";
      else if (c.name == "BcId") values += "?2";
      else if (c.name == "JobFile") values += "CASE WHEN JobFile = ?3 THEN ?4 ELSE JobFile END";
      else values += c.name;
    }
    return "INSERT INTO T_OutLog (" + names + ") SELECT " + values + " FROM T_OutLog WHERE RecId = ?5";
  }();
  return statement;
}

}  // namespace

bool SendArchive::renameFiles(const std::string& from, const std::string& to) {
  for (const auto& [a, b] : {std::pair{from, to}, std::pair{imageName(from), imageName(to)}}) {
    const std::string source = JournalPath(folder_, a.c_str()), target = JournalPath(folder_, b.c_str());
    std::error_code ec;
    if (!std::filesystem::exists(source, ec)) continue;
    // An archive id is new: a file under its name is a leftover of nothing.
    std::filesystem::rename(source, target, ec);
    if (ec) return false;
    renamed_.emplace_back(target, source);
  }
  return true;
}

void SendArchive::undo() {
  for (auto it = renamed_.rbegin(); it != renamed_.rend(); ++it) {
    std::error_code ec;
    std::filesystem::rename(it->first, it->second, ec);
  }
  renamed_.clear();
}

bool SendArchive::moveGroup(JournalDb& db, int64_t bcId, int64_t recId, int64_t& next, int& moved) {
  std::vector<int64_t> ids;
  if (bcId == 0) {
    ids.push_back(recId);
  } else {
    Recordset rs;
    if (!db.OpenQuery(rs, "SELECT RecId FROM T_OutLog WHERE BcId = ? AND DelFlag = 0 ORDER BY RecId", {bcId}))
      return false;
    for (; !rs.eof(); rs.moveNext()) ids.push_back(rs.integer("RecId"));
  }
  // New ids in the old order; a broadcast keeps its head's (or its first
  // row's) id as its key, and its files are named after that key.
  std::vector<int64_t> newIds;
  for (size_t i = 0; i < ids.size(); ++i) newIds.push_back(next++);
  int64_t newBc = 0;
  if (bcId != 0) {
    const auto head = std::find(ids.begin(), ids.end(), bcId);
    newBc = head != ids.end() ? newIds[size_t(head - ids.begin())] : newIds.front();
  }
  const int64_t oldKey = bcId != 0 ? bcId : recId, newKey = bcId != 0 ? newBc : newIds.front();
  const std::string oldFile = jobFileName(oldKey), newFile = jobFileName(newKey);
  if (!renameFiles(oldFile, newFile)) return false;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!db.Execute(copyStatement(), {newIds[i], newBc, oldFile, newFile, ids[i]})) return false;
    // The freed id stays as a deleted row: the next entry takes it.
    if (!db.Execute("UPDATE T_OutLog SET DelFlag = 1 WHERE RecId = ?", {ids[i]})) return false;
    ++moved;
  }
  return true;
}

int SendArchive::moveOldest(JournalDb& db, int limit) {
  // Past every id still in use, also a broadcast's key whose own row was
  // deleted (its files are named after it): deleted archived rows are gone.
  Value top;
  if (!db.Scalar("SELECT MAX(MAX(RecId), MAX(BcId)) FROM T_OutLog", {}, top)) return -1;
  int64_t next = std::max<int64_t>(top.asInteger(), kHighestRecId) + 1;
  // The finished rows of the queue's ids, oldest first; a row ended by the
  // port controller's exit (-10) is sent again at its next start and stays.
  std::vector<std::pair<int64_t, int64_t>> rows;
  {
    Recordset rs;
    if (!db.OpenQuery(rs,
                      "SELECT RecId, BcId FROM T_OutLog WHERE RecId <= ? AND DelFlag = 0 AND Status = 16 AND "
                      "ErrCode <> -10 ORDER BY EntryTime, RecId",
                      {kHighestRecId}))
      return -1;
    for (; !rs.eof(); rs.moveNext()) rows.emplace_back(rs.integer("RecId"), rs.integer("BcId"));
  }
  std::set<int64_t> broadcasts;
  int moved = 0;
  for (const auto& [id, bc] : rows) {
    if (moved >= limit) break;
    if (bc != 0) {
      if (!broadcasts.insert(bc).second) continue;
      // A broadcast goes whole, once none of its rows is still to be sent.
      Value open;
      if (!db.Scalar("SELECT COUNT(*) FROM T_OutLog WHERE BcId = ? AND DelFlag = 0 AND (Status <> 16 OR ErrCode = -10)",
                     {bc}, open))
        return -1;
      if (open.asInteger() != 0) continue;
    }
    if (!moveGroup(db, bc, id, next, moved)) return -1;
  }
  return moved;
}

}  // namespace ledger
