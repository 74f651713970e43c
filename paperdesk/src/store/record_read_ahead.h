#pragma once
// RecordReadAhead: a Desktop folder's records read on threads ahead of the
// folder's opening, which takes them in its own order.  Each record is
// read as the opening would read it (opened by name in the folder, shared
// with every other open, read whole and checked for its number), once and
// within the opening (from just before its recovery's look at the folder,
// after which the opening begins again if that changed the folder): a
// record another process holds exclusively is refused, as in the
// opening's own read, and a tile's first access reads its record afresh.  A record the threads have not begun is read by the
// taker itself, so that the opening never waits on a busy thread's queue.
#include <paperdesk/document_records.h>
#include <plat/file.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace paperdesk {

// One Desktop record read by name in its open folder; false when it cannot
// be opened as the shares allow or is not a whole record of `document`.
bool readRecordIn(const plat::file::Folder& folder, FolderNo folderNo, DocumentNo document, DocumentInformation& out);

class RecordReadAhead {
 public:
  // `folder` outlives this; `documents` in the order they will be taken.
  // `threads` 0: every record is read by the taker.
  RecordReadAhead(const plat::file::Folder& folder, FolderNo folderNo, std::vector<DocumentNo> documents,
                  unsigned threads);
  ~RecordReadAhead();
  RecordReadAhead(const RecordReadAhead&) = delete;
  RecordReadAhead& operator=(const RecordReadAhead&) = delete;

  enum class Taken { Read, Refused, NotAhead };
  // The record of `document`: the next of the documents from the last one
  // taken that is it (NotAhead when none is, and the taker reads it its own
  // way).  Called on one thread.  The record given stays where the thread
  // read it, kept as long as the pointer (and every other one given) lives.
  Taken take(DocumentNo document, std::shared_ptr<const DocumentInformation>& out);

  // The threads worth starting for `count` records on this process's processors.
  static unsigned threadsFor(size_t count);

 private:
  enum State : int { Unclaimed, Reading, Whole, Failed };
  void readSlot(size_t i);
  // Reads the next record no one has begun; false when none is left.
  bool claimNext();
  void work();

  const plat::file::Folder& folder_;
  const FolderNo folderNo_;
  const std::vector<DocumentNo> documents_;
  DocumentInformation* slot(size_t i) const { return static_cast<DocumentInformation*>(records_.get()) + i; }

  // By the documents' places: each one's state, and its record once Whole.
  // The records' storage is raw, each record made by the thread that reads
  // it: an array of records would set every member of all of them first
  // (they have initialisers), touching every page on the opening's thread.
  std::unique_ptr<std::atomic<int>[]> states_;
  std::shared_ptr<void> records_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  size_t cursor_ = 0;  // the taker's
  std::vector<std::thread> threads_;
};

}  // namespace paperdesk
