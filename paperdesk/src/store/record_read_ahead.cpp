// RecordReadAhead (record_read_ahead.h).
#include "record_read_ahead.h"

#include <plat/processors.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <type_traits>

namespace paperdesk {

namespace fs = plat::file;

bool readRecordIn(const fs::Folder& folder, FolderNo folderNo, DocumentNo document, DocumentInformation& out) {
  fs::File f;
  const std::string name = documentFileStem("doc", DesktopFolder, folderNo, document) + ".cfg";
  return f.openIn(folder, name, fs::kRead, fs::kShareAll, fs::Create::OpenExisting) == fs::Status::Ok &&
         f.readAt(0, &out, sizeof out) == fs::Status::Ok && out.documentNo == document;
}

RecordReadAhead::RecordReadAhead(const fs::Folder& folder, FolderNo folderNo, std::vector<DocumentNo> documents,
                                 unsigned threads)
    : folder_(folder),
      folderNo_(folderNo),
      documents_(std::move(documents)),
      states_(std::make_unique<std::atomic<int>[]>(documents_.size())),
      records_(::operator new(documents_.size() * sizeof(DocumentInformation)), [](void* p) { ::operator delete(p); }) {
  static_assert(std::is_trivially_destructible_v<DocumentInformation>);
  threads_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: the taker reads what the others do not.
  }
}

RecordReadAhead::~RecordReadAhead() {
  stop_.store(true, std::memory_order_relaxed);
  for (std::thread& t : threads_) t.join();
}

unsigned RecordReadAhead::threadsFor(size_t count) {
  // A thread's start costs about as much as a few records' reads.
  if (count < 64) return 0;
  // The opening's own thread makes the tiles meanwhile.
  return std::min(plat::allowedProcessors() - 1, 2u);
}

void RecordReadAhead::readSlot(size_t i) {
  const bool whole = readRecordIn(folder_, folderNo_, documents_[i], *new (slot(i)) DocumentInformation);
  states_[i].store(whole ? Whole : Failed, std::memory_order_release);
  states_[i].notify_all();
}

bool RecordReadAhead::claimNext() {
  for (size_t i; (i = next_.fetch_add(1)) < documents_.size();) {
    int expected = Unclaimed;
    if (states_[i].compare_exchange_strong(expected, Reading, std::memory_order_acquire)) {
      readSlot(i);
      return true;
    }
  }
  return false;
}

void RecordReadAhead::work() {
  while (!stop_.load(std::memory_order_relaxed) && claimNext()) {
  }
}

RecordReadAhead::Taken RecordReadAhead::take(DocumentNo document, std::shared_ptr<const DocumentInformation>& out) {
  const auto at = std::find(documents_.begin() + std::ptrdiff_t(cursor_), documents_.end(), document);
  if (at == documents_.end()) return Taken::NotAhead;
  const size_t i = size_t(at - documents_.begin());
  cursor_ = i + 1;
  std::atomic<int>& s = states_[i];
  int state = Unclaimed;
  if (s.compare_exchange_strong(state, Reading, std::memory_order_acquire)) {
    readSlot(i);
    state = Reading;
  }
  // While a thread reads it, the taker reads the next record no thread has
  // begun rather than wait: the reads are most of an opening's work.
  while ((state = s.load(std::memory_order_acquire)) == Reading) {
    if (!claimNext()) s.wait(Reading, std::memory_order_acquire);
  }
  if (state != Whole) return Taken::Refused;
  out = std::shared_ptr<const DocumentInformation>(records_, slot(i));
  return Taken::Read;
}

}  // namespace paperdesk
