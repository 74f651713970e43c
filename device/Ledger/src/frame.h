#pragma once
// The frame of every operation: the database path, the operation's turn on
// the file, the file made when the operation may be the first to use it, the
// open with the write lock of the operation's work, and the close.  Work that
// is not committed is rolled back by the close.
#include <ledger/journal.h>

#include <cstring>
#include <string>

namespace ledger {

struct FrameOptions {
  const plat::db::Table* createTable = nullptr;  // make a missing file with this table
  int32_t createFailed = kCannotCreate;
  int32_t openFailed = kOpenFailed;
  bool reportClose = true;  // a failed close replaces the result with -106
  int32_t closeFailed = kCloseFailed;
};

template <class Work>
int32_t RunInFrame(const std::string& folder, const char* fileName, const FrameOptions& o, Work&& work) {
  const std::string path = JournalPath(folder, fileName);
  const JournalTurn turn(path);
  JournalDb db;
  if (o.createTable != nullptr && !db.CreateIfMissing(path, *o.createTable)) return o.createFailed;
  if (!db.Open(path)) return o.openFailed;
  if (std::strcmp(fileName, kSendFile) == 0) AddBroadcastIndex(db, path);
  if (!db.Begin()) return o.openFailed;
  if (std::strcmp(fileName, kSendFile) == 0 && !UpgradeSendTable(db)) return o.openFailed;
  const int32_t result = work(db);
  if (!db.Close() && o.reportClose) return o.closeFailed;
  return result;
}

}  // namespace ledger
