// The document area's shelf of thumbnails: a child object of the area
// window, so that it lives and goes with the area.
#include "thumbnail_shelf.h"

#include <paperdesk/document_records.h>
#include <scribe/records.h>

#include <QObject>
#include <QWidget>

#include <cstring>
#include <iterator>

namespace paperdesk {

namespace {

// Finds or makes a shelf per area as a named Qt child, and keeps copies of thumbnails in it. A
// list holds the entries in order of use, and a map of list iterators leads to them by document
// and folder. List, map and byte total must change together, since an iterator left in the map
// after its entry is erased would dangle. Taking a thumbnail checks its stamp and moves the entry
// to the front; putting one in clears the document's entries first and then trims from the back.
constexpr const char* kShelfName = "paperdeskThumbnailShelf";

class ShelfObject : public QObject {
 public:
  explicit ShelfObject(QWidget* area) : QObject(area) { setObjectName(kShelfName); }
  ThumbnailShelf shelf;
};

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool ThumbnailStamp::operator==(const ThumbnailStamp& o) const {
  return sameTime(written, o.written) && sameTime(changed, o.changed) && pageCount == o.pageCount &&
         dataSize == o.dataSize && std::memcmp(updateDate, o.updateDate, sizeof updateDate) == 0;
}

ThumbnailShelf* ThumbnailShelf::of(QWidget* area) {
  if (!area) return nullptr;
  // Name and type must both match, so a child of another type that bears the name is passed over.
  for (QObject* child : area->children())
    if (child->objectName() == QLatin1String(kShelfName))
      if (auto* s = dynamic_cast<ShelfObject*>(child)) return &s->shelf;
  return &(new ShelfObject(area))->shelf;
}

bool ThumbnailShelf::stamp(const std::string& imageFile, const DocumentInformation& record, ThumbnailStamp& out) {
  plat::file::Times t;
  if (plat::file::times(imageFile, t) != plat::file::Status::Ok) return false;
  out.written = t.written;
  out.changed = t.changed;
  out.pageCount = record.pageCount;
  out.dataSize = record.dataSize;
  // The date is copied as raw bytes and compared with memcmp, so both fields must have the same
  // size.
  static_assert(sizeof out.updateDate == sizeof record.updateDate);
  std::memcpy(out.updateDate, &record.updateDate, sizeof out.updateDate);
  return true;
}

II_TMBINFO* ThumbnailShelf::take(const std::string& folder, DocumentNo document, uint32_t page, bool drawn,
                                 const ThumbnailStamp& stamp) {
  const auto found = byDocument_.find(DocumentKey(document, folder));
  if (found == byDocument_.end()) return nullptr;
  for (const Entries::iterator e : found->second) {
    if (e->page != page || e->drawn != drawn) continue;
    // A stale entry goes at once. drop changes the vector this loop walks and may erase its map
    // node, so the return has to follow directly.
    if (!(e->stamp == stamp)) {
      drop(e);
      return nullptr;
    }
    // splice moves the node without invalidating its iterator, so the one held in byDocument_
    // still points to this entry.
    entries_.splice(entries_.begin(), entries_, e);
    auto* copy = static_cast<II_TMBINFO*>(iiGlobalAlloc(e->bytes.size()));
    if (copy) std::memcpy(copy, e->bytes.data(), e->bytes.size());
    return copy;
  }
  return nullptr;
}

void ThumbnailShelf::put(const std::string& folder, DocumentNo document, uint32_t page, bool drawn,
                         const ThumbnailStamp& stamp, const II_TMBINFO& thumbnail, uint64_t bytes) {
  forget(folder, document);
  // A thumbnail larger than the whole shelf is not kept, though the document's old entries are
  // gone by now. The check also bounds the trimming below: the new entry stands in front and fits
  // alone, so the loop stops before reaching it.
  if (bytes > kLimitBytes) return;
  const auto* from = reinterpret_cast<const uint8_t*>(&thumbnail);
  entries_.push_front(Entry{folder, document, page, drawn, stamp, std::vector<uint8_t>(from, from + bytes)});
  byDocument_[DocumentKey(document, folder)].push_back(entries_.begin());
  bytes_ += bytes;
  while (bytes_ > kLimitBytes) drop(std::prev(entries_.end()));
}

void ThumbnailShelf::forget(const std::string& folder, DocumentNo document) {
  const auto found = byDocument_.find(DocumentKey(document, folder));
  if (found == byDocument_.end()) return;
  for (const Entries::iterator e : found->second) {
    bytes_ -= e->bytes.size();
    entries_.erase(e);
  }
  byDocument_.erase(found);
}

// The map is put right first, because its key is read from the entry that the last line destroys.
void ThumbnailShelf::drop(Entries::iterator e) {
  const auto found = byDocument_.find(DocumentKey(e->document, e->folder));
  if (found != byDocument_.end()) {
    std::erase(found->second, e);
    if (found->second.empty()) byDocument_.erase(found);
  }
  bytes_ -= e->bytes.size();
  entries_.erase(e);
}

}  // namespace paperdesk
