// Writing pages: each page's head and coded bytes go where the template says,
// and a page counts only once all of it is in the file.  The file always
// ends at the last page that counts once it is closed.
#include <cstring>

#include "handle.h"
#include "write_template.h"

namespace fxpages {
namespace {

constexpr uint8_t kZeros[16] = {};

bool writable(const TIFHANDLE* h) { return h && h->state == kWriting && layoutOf(h->writeKind); }

// Prepares the template for a page of `total` coded bytes: strip, page
// number and next-directory field.  False when the page would not fit the
// format's 32-bit offsets.
bool prepareHead(TIFHANDLE& h, uint64_t total, uint32_t& next, uint32_t& padding) {
  const KindLayout& k = *layoutOf(h.writeKind);
  uint64_t padded = (total + 14) & ~uint64_t(3);
  uint64_t end = uint64_t(h.currentIfd) + k.headSize + padded;
  if (end > kMaxOffset) return false;
  uint8_t* head = h.tags.data();
  putLong(h, head, kStripByteCounts, static_cast<uint32_t>(total));
  putLong(h, head, kStripOffsets, h.currentIfd + k.headSize);
  putShortPair(h, head, kPageNumber, h.pageIndex, 0);
  next = static_cast<uint32_t>(end);
  h.order().put32(head + nextFieldOf(k), next);
  padding = static_cast<uint32_t>(padded - total);
  return true;
}

// Writes the entry count and the template at the current directory.
bool writeHead(TIFHANDLE& h) {
  uint8_t count[2];
  h.order().put16(count, h.entryCount);
  iovec pieces[2] = {{count, 2}, {h.tags.data(), h.tags.size()}};
  return h.file.writePiecesAt(h.currentIfd, pieces) == kFileOk;
}

// The page just written counts; the template moves on to the next page.
void pageWritten(TIFHANDLE& h, uint32_t next) {
  ++h.pageIndex;
  ++h.pageCount;
  h.pageIfds.push_back(h.currentIfd);
  h.previousIfd = h.currentIfd;
  h.currentIfd = next;
  h.nextIfd = 0;
  moveHead(h, h.tags.data(), next);
  h.pageBack = false;
}

uint16_t writeWholePage(TIFHANDLE& h, const void* data, uint32_t n) {
  uint32_t next = 0, padding = 0;
  if (!prepareHead(h, n, next, padding)) return TIF_ERR_WRITE;
  uint8_t count[2];
  h.order().put16(count, h.entryCount);
  iovec pieces[4] = {{count, 2},
                     {h.tags.data(), h.tags.size()},
                     {const_cast<void*>(data), n},
                     {const_cast<uint8_t*>(kZeros), padding}};
  if (h.file.writePiecesAt(h.currentIfd, pieces) != kFileOk) return TIF_ERR_WRITE;
  pageWritten(h, next);
  return TIF_OK;
}

uint16_t appendPiece(TIFHANDLE& h, const void* data, uint32_t n) {
  uint64_t at = uint64_t(h.writeDataPosition) + h.writeTotal;
  if (at + n + 14 > kMaxOffset || h.file.writeAt(at, data, n) != kFileOk) {
    h.writeFailed = true;
    return TIF_ERR_WRITE;
  }
  h.writeTotal += n;
  return TIF_OK;
}

uint16_t endPiecewisePage(TIFHANDLE& h, const void* data, uint32_t n) {
  h.writeUnderWay = false;
  if (h.writeFailed) return TIF_ERR_WRITE;
  uint32_t next = 0, padding = 0;
  if (!prepareHead(h, uint64_t(h.writeTotal) + n, next, padding)) return TIF_ERR_WRITE;
  uint64_t at = uint64_t(h.writeDataPosition) + h.writeTotal;
  iovec tail[2] = {{const_cast<void*>(data), data ? n : 0}, {const_cast<uint8_t*>(kZeros), padding}};
  if (h.file.writePiecesAt(at, tail) != kFileOk || !writeHead(h)) return TIF_ERR_WRITE;
  pageWritten(h, next);
  return TIF_OK;
}

}  // namespace

uint16_t finishWrittenFile(TIFHANDLE& h, uint32_t& size) {
  if (h.state == kWritingClosed) {
    if (openTiffFile(h.file, h.fileName, plat::file::kReadWrite, plat::file::Create::OpenExisting) != kFileOk)
      return TIF_ERR_CLOSE;
    h.state = kWriting;
  }
  // A page still under way is not part of the file.
  h.writeUnderWay = false;
  if (!h.pageIfds.empty()) {
    const KindLayout& k = *layoutOf(h.writeKind);
    uint64_t nextField = uint64_t(h.pageIfds.back()) + 2 + nextFieldOf(k);
    if (h.file.writeAt(nextField, kZeros, 4) != kFileOk) return TIF_ERR_CLOSE;
  }
  // The file ends where the next page would have gone: tails of pages
  // written again or given up are cut off.
  if (h.file.resize(h.currentIfd) != kFileOk || h.file.close() != kFileOk) return TIF_ERR_CLOSE;
  size = h.currentIfd;
  return TIF_OK;
}

}  // namespace fxpages

using fxpages::appendPiece;
using fxpages::applyField;
using fxpages::endPiecewisePage;
using fxpages::guarded;
using fxpages::kFileOk;
using fxpages::KindLayout;
using fxpages::kWriting;
using fxpages::layoutOf;
using fxpages::moveHead;
using fxpages::writable;
using fxpages::writeHead;
using fxpages::writeWholePage;

NV_ENTRY uint16_t TIFSetField(TIFHANDLE* h, int32_t tag, const void* value) {
  if (!h || h->state != kWriting) return TIF_ERR_STATE;
  return applyField(*h, h->tags.data(), h->currentIfd, static_cast<uint32_t>(tag), value, false);
}

NV_ENTRY uint16_t TIFResetField(TIFHANDLE* h, int32_t tag, const void* value) {
  if (!h || h->state != kWriting || h->writeUnderWay || h->pageIfds.empty()) return TIF_ERR_STATE;
  const KindLayout* k = layoutOf(h->writeKind);
  if (!k) return TIF_ERR_TAG;
  return guarded([&] {
    uint32_t ifd = h->pageIfds.back();
    std::vector<uint8_t> head(k->headSize);
    if (h->file.readAt(ifd, head.data(), head.size()) != kFileOk) return TIF_ERR_READ;
    uint16_t rc = applyField(*h, head.data() + 2, ifd, static_cast<uint32_t>(tag), value, true);
    if (rc != TIF_OK) return rc;
    if (h->file.writeAt(ifd, head.data(), head.size()) != kFileOk) return TIF_ERR_WRITE;
    return TIF_OK;
  });
}

NV_ENTRY uint16_t TIFWriteRaw(TIFHANDLE* h, const void* data, uint32_t byteCount) {
  if (!writable(h) || h->writeUnderWay || h->pageCount == 0xFFFF) return TIF_ERR_STATE;
  if (byteCount == 0 || !data) return TIF_ERR_WRITE;
  return guarded([&] { return writeWholePage(*h, data, byteCount); });
}

NV_ENTRY uint16_t TIFWriteRawCont(TIFHANDLE* h, uint32_t phase, const void* data, uint32_t byteCount) {
  if (!writable(h)) return TIF_ERR_STATE;
  phase &= 0xFFFF;
  switch (phase) {
    case TIF_PHASE_START:
      if (h->pageCount == 0xFFFF) return TIF_ERR_STATE;
      if (byteCount == 0 || !data) return TIF_ERR_WRITE;
      // A placeholder head first; phase 2 writes the finished one over it.
      h->writeUnderWay = true;
      h->writeFailed = false;
      h->writeTotal = 0;
      h->writeDataPosition = h->currentIfd + layoutOf(h->writeKind)->headSize;
      if (!writeHead(*h)) {
        h->writeFailed = true;
        return TIF_ERR_WRITE;
      }
      return appendPiece(*h, data, byteCount);
    case TIF_PHASE_CONTINUE:
      if (!h->writeUnderWay) return TIF_ERR_STATE;
      if (byteCount == 0 || !data || h->writeFailed) return TIF_ERR_WRITE;
      return appendPiece(*h, data, byteCount);
    case TIF_PHASE_END:
      if (!h->writeUnderWay) return TIF_ERR_STATE;
      if (byteCount != 0 && !data) return TIF_ERR_WRITE;
      return endPiecewisePage(*h, data, byteCount);
    default: return TIF_ERR_STATE;
  }
}

NV_ENTRY uint16_t TIFPageBack(TIFHANDLE* h) {
  if (!writable(h) || h->writeUnderWay) return TIF_ERR_STATE;
  if (h->pageIndex == 0 || h->pageBack || h->pageIfds.empty()) return TIF_ERR_PAGE_BACK;
  // The next page goes where the last one began.  The page before keeps
  // pointing there, so the chain stays whole, and that page is the last one
  // the file holds until another is written.
  --h->pageIndex;
  --h->pageCount;
  h->nextIfd = h->currentIfd;
  h->currentIfd = h->pageIfds.back();
  h->pageIfds.pop_back();
  h->previousIfd = h->pageIfds.empty() ? 0 : h->pageIfds.back();
  h->pageBack = true;
  moveHead(*h, h->tags.data(), h->currentIfd);
  return TIF_OK;
}
