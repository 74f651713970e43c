#pragma once
// The thumbnails the tiles of one document area have read, kept while the
// area lives: a tile that comes back into view as the area scrolls takes
// its thumbnail from the shelf instead of reading it through the image
// file library again.  An entry is found by the folder's directory, the
// document, the page and whether annotations are drawn in, and is given
// out only while the document's stamp (its image file's times and the
// record's page count, size and update date) is the one it was read with;
// a tile that reads a thumbnail anew (after a change) puts back every
// page of the document.  The oldest entries go once the shelf passes its
// size.
#include <paperdesk/types.h>
#include <plat/file.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QWidget;
struct II_TMBINFO;

namespace paperdesk {

struct DocumentInformation;

struct ThumbnailStamp {
  timespec written{}, changed{};
  uint32_t pageCount = 0, dataSize = 0;
  uint8_t updateDate[14] = {};
  bool operator==(const ThumbnailStamp& o) const;
};

class ThumbnailShelf {
 public:
  // The shelf of the document area `area` (made with it, gone with it);
  // none for none.
  static ThumbnailShelf* of(QWidget* area);
  // The stamp of a document from its image file and record; false when
  // the image file cannot be seen.
  static bool stamp(const std::string& imageFile, const DocumentInformation& record, ThumbnailStamp& out);

  // A new copy of the shelved thumbnail (iiGlobalFree), or none.
  II_TMBINFO* take(const std::string& folder, DocumentNo document, uint32_t page, bool drawn,
                   const ThumbnailStamp& stamp);
  // Every page of the document forgotten, then this one kept.
  void put(const std::string& folder, DocumentNo document, uint32_t page, bool drawn, const ThumbnailStamp& stamp,
           const II_TMBINFO& thumbnail, uint64_t bytes);
  void forget(const std::string& folder, DocumentNo document);
  size_t size() const { return entries_.size(); }

  // The bytes the shelf keeps at most.
  static constexpr uint64_t kLimitBytes = 64ull << 20;

 private:
  struct Entry {
    std::string folder;
    DocumentNo document = 0;
    uint32_t page = 0;
    bool drawn = false;
    ThumbnailStamp stamp;
    std::vector<uint8_t> bytes;
  };
  using Entries = std::list<Entry>;
  using DocumentKey = std::pair<DocumentNo, std::string>;  // document, folder
  void drop(Entries::iterator e);

  Entries entries_;  // the most recently used first
  // Each document's entries, so that a folder of thousands finds one
  // without walking the shelf.
  std::map<DocumentKey, std::vector<Entries::iterator>> byDocument_;
  uint64_t bytes_ = 0;
};

}  // namespace paperdesk
