// The directory chain of a file being read: the current page's directory,
// the page count and the page table.
#include <algorithm>
#include <cstring>

#include "handle.h"
#include "page_table_cache.h"

namespace fxpages {

uint64_t fileSize(const TIFHANDLE& h) {
  uint64_t size = 0;
  return h.file.size(size) == kFileOk ? size : 0;
}

uint16_t loadIfd(const TIFHANDLE& h, uint32_t offset, std::vector<uint8_t>& entries, uint16_t& count, uint32_t& next) {
  plat::tiff::FileSource source(h.file);
  Directory d;
  std::vector<uint8_t> table;
  if (readDirectory(source, h.order(), offset, d, &table) != DirectoryRead::Ok) return TIF_ERR_READ;
  entries.swap(table);
  count = d.count;
  next = d.next;
  return TIF_OK;
}

void dropStripTables(TIFHANDLE& h) {
  h.stripOffsets.clear();
  h.stripByteCounts.clear();
  h.stripCount = 0;
  h.currentStrip = 0;
  h.readRemaining = 0;
}

void dropPageTable(TIFHANDLE& h) {
  h.pageTable.clear();
  h.pageTableBuilt = false;
}

uint16_t readNextIfd(TIFHANDLE& h, bool first) {
  if (h.nextIfd == 0) return TIF_ERR_NO_IFD;
  if (!first) {
    // A chain that comes back to a page already met, or goes on past the
    // page limit, has no further page.
    bool ended =
        h.pageTableBuilt ? h.pageIndex + 1u >= h.pageCount : h.walked.check(h.nextIfd) != ChainGuard::Stop::None;
    if (ended) return TIF_ERR_NO_IFD;
  }
  uint32_t offset = h.nextIfd;
  h.hasTags = false;
  h.tags.clear();
  dropStripTables(h);
  if (first) {
    h.pageIndex = 0;
    h.walked.reset();
  } else {
    ++h.pageIndex;
  }
  uint32_t next = 0;
  uint16_t rc = loadIfd(h, offset, h.tags, h.entryCount, next);
  if (rc != TIF_OK) return rc;
  h.hasTags = true;
  if (!h.pageTableBuilt) h.walked.pass(offset);
  h.previousIfd = h.currentIfd;
  h.currentIfd = offset;
  h.nextIfd = next;
  return TIF_OK;
}

namespace {

// The directories of the chain from the header on, ending at a zero offset,
// at a directory met before, or at the page limit.
uint16_t walkChain(const TIFHANDLE& h, std::vector<uint32_t>& offsets) {
  uint8_t bytes[kHeaderBytes];
  if (h.file.readAt(0, bytes, sizeof bytes) != kFileOk) return TIF_ERR_READ;
  const auto head = parseHeader(bytes);
  if (!head || head->order.big != h.order().big) return TIF_ERR_READ;
  plat::tiff::FileSource source(h.file);
  DirectoryWalk walk(source, head->order, head->firstDirectory, kMaxPages);
  for (Directory d; walk.next(d);) offsets.push_back(d.offset);
  return walk.end() == DirectoryWalk::End::Outside ? TIF_ERR_READ : TIF_OK;
}

uint16_t resolutionOf(const TIFHANDLE& h, const std::vector<uint8_t>& entries, uint16_t count, uint32_t tag,
                      uint16_t& out) {
  uint32_t rational[2];
  uint16_t rc = getField(h, entries.data(), count, tag, rational);
  if (rc != TIF_OK) return rc;
  uint32_t q = rational[1] ? rational[0] / rational[1] : 0;
  out = static_cast<uint16_t>(std::min<uint32_t>(q, 0xFFFF));
  return TIF_OK;
}

uint16_t describePage(const TIFHANDLE& h, uint32_t offset, TIFPAGEATTR& a) {
  std::vector<uint8_t> entries;
  uint16_t n = 0;
  uint32_t next = 0;
  uint16_t rc = loadIfd(h, offset, entries, n, next);
  if (rc != TIF_OK) return rc;
  const uint8_t* e = entries.data();
  std::memset(&a, 0, sizeof a);
  a.ifdOffset = offset;
  // The record is packed: its fields are filled from local variables.
  uint32_t width = 0, length = 0, strips = 0, compression = 0;
  uint16_t xres = 0, yres = 0;
  if ((rc = getNumber(h, e, n, kImageWidth, width)) || (rc = getNumber(h, e, n, kImageLength, length)) ||
      (rc = resolutionOf(h, entries, n, kXResolution, xres)) ||
      (rc = resolutionOf(h, entries, n, kYResolution, yres)) ||
      (rc = getValueCount(h, e, n, kStripByteCounts, strips)) || (rc = getNumber(h, e, n, kCompression, compression))) {
    return rc;
  }
  a.width = width;
  a.length = length;
  a.xResolution = xres;
  a.yResolution = yres;
  a.strips = static_cast<uint16_t>(std::min<uint32_t>(strips, 0xFFFF));
  a.compression = static_cast<uint16_t>(compression);
  // The coding options default to 0 when a page does not carry them.
  uint32_t options = 0;
  if (compression == kT4 || compression == kT6) {
    rc = getNumber(h, e, n, compression == kT4 ? kT4Options : kT6Options, options);
    if (rc != TIF_OK && rc != TIF_ERR_NO_TAG) return rc;
    if (rc == TIF_ERR_NO_TAG) options = 0;
  }
  a.codingOptions = static_cast<uint8_t>(options);
  uint32_t v = 0;
  a.fillOrder = getNumber(h, e, n, kFillOrder, v) == TIF_OK ? static_cast<uint8_t>(v) : 255;
  a.photometric = getNumber(h, e, n, kPhotometric, v) == TIF_OK ? static_cast<uint8_t>(v) : 255;
  return TIF_OK;
}

// Builds the page table on first need.  The handle's current page and its
// tag table stay as they are.
// A file unchanged since a handle walked it before takes that walk's table,
// or its refusal for a tag a page lacks.
uint16_t ensurePageTable(TIFHANDLE& h) {
  if (h.pageTableBuilt) return TIF_OK;
  PageTable table;
  if (auto kept = findPageTable(h.file.fd())) {
    table = std::move(*kept);
  } else {
    const timespec walkedAt = plat::file::realTimeNow();
    std::vector<uint32_t> offsets;
    uint16_t rc = walkChain(h, offsets);
    if (rc != TIF_OK) return rc;
    table.pages.resize(offsets.size());
    for (size_t i = 0; i < offsets.size() && rc == TIF_OK; ++i) rc = describePage(h, offsets[i], table.pages[i]);
    if (rc != TIF_OK && rc != TIF_ERR_NO_TAG) return rc;
    if (rc == TIF_ERR_NO_TAG) table = PageTable{rc, {}};
    keepPageTable(h.file.fd(), table, walkedAt);
  }
  if (table.refusal != TIF_OK) return table.refusal;
  h.pageTable.swap(table.pages);
  h.pageCount = static_cast<uint16_t>(h.pageTable.size());
  h.pageTableBuilt = true;
  h.walked.reset();
  return TIF_OK;
}

}  // namespace
}  // namespace fxpages

using fxpages::ensurePageTable;
using fxpages::guarded;
using fxpages::kReading;
using fxpages::readNextIfd;

NV_ENTRY uint16_t TIFIfdRead(TIFHANDLE* h, uint32_t first) {
  if (!h || h->state != kReading) return TIF_ERR_STATE;
  return guarded([&] { return readNextIfd(*h, (first & 0xFFFF) != 0); });
}

NV_ENTRY uint16_t TIFReadDirectory(TIFHANDLE* h) {
  if (!h || h->state != kReading) return TIF_ERR_STATE;
  return guarded([&] { return readNextIfd(*h, false); });
}

NV_ENTRY uint16_t TIFGetTotalPage(TIFHANDLE* h, uint16_t* pageCount) {
  if (!h || h->state != kReading || !pageCount) return TIF_ERR_STATE;
  return guarded([&] {
    uint16_t rc = ensurePageTable(*h);
    if (rc == TIF_OK) *pageCount = h->pageCount;
    return rc;
  });
}

NV_ENTRY uint16_t TIFGetPageAttr(TIFHANDLE* h, uint32_t page, TIFPAGEATTR* attr) {
  if (!h || h->state != kReading || !attr) return TIF_ERR_STATE;
  return guarded([&] {
    uint16_t rc = ensurePageTable(*h);
    if (rc != TIF_OK) return rc;
    page &= 0xFFFF;
    if (page >= h->pageCount) return TIF_ERR_NO_IFD;
    *attr = h->pageTable[page];
    return TIF_OK;
  });
}

NV_ENTRY uint16_t TIFPageSeek(TIFHANDLE* h, uint32_t page) {
  if (!h || h->state != kReading) return TIF_ERR_STATE;
  return guarded([&] {
    uint16_t rc = ensurePageTable(*h);
    if (rc != TIF_OK) return rc;
    page &= 0xFFFF;
    if (page >= h->pageCount) return TIF_ERR_NO_IFD;
    // Reading the page's directory as the next one of the chain leaves the
    // offsets as a walk from the first page would.
    h->nextIfd = h->pageTable[page].ifdOffset;
    h->currentIfd = page ? h->pageTable[page - 1].ifdOffset : 0;
    if (page) h->pageIndex = static_cast<uint16_t>(page - 1);
    return readNextIfd(*h, page == 0);
  });
}
