#pragma once
// The send journal's archive: finished rows that leave the record ids
// 1..999 of the queue for ids above them, so that a long history never
// fills the queue.  The rows stay in T_OutLog, shown and sorted with the
// rest; each keeps its page image under a name of its new id.
#include <ledger/journal.h>

#include <cstdint>
#include <string>

namespace ledger {

// The highest record id of a row that can be queued.
inline constexpr int32_t kHighestRecId = 999;
// How many of the oldest finished rows one archiving moves at most (a
// broadcast always goes whole, so a few more can go).
inline constexpr int kArchiveBatch = 100;

// Free room a send journal gives back after deletes: rebuilt when at least
// this much and a quarter of the file is free.
inline constexpr int64_t kCompactFreeBytes = 1 << 20;
// Rebuilds the open send journal (outside a transaction) when deletes left
// enough of it free; a failure leaves it as it was.
void CompactIfSparse(JournalDb& db);

// Moves the oldest finished rows (a lone job, or a broadcast whose rows
// have all finished; never a row that the port controller's next start
// sends again) to archive ids, inside the caller's transaction, and
// leaves a deleted row at each freed id for the next entry to take.  The
// page images are renamed at once; `undo` puts them back when the caller's
// commit fails.  The number of rows moved, or -1 when a statement fails.
class SendArchive {
 public:
  explicit SendArchive(std::string folder) : folder_(std::move(folder)) {}
  ~SendArchive() = default;
  SendArchive(const SendArchive&) = delete;
  SendArchive& operator=(const SendArchive&) = delete;

  int moveOldest(JournalDb& db, int limit = kArchiveBatch);
  void undo();

 private:
  bool moveGroup(JournalDb& db, int64_t bcId, int64_t recId, int64_t& next, int& moved);
  bool renameFiles(const std::string& from, const std::string& to);

  std::string folder_;
  std::vector<std::pair<std::string, std::string>> renamed_;  // done renames, to and from
};

}  // namespace ledger
