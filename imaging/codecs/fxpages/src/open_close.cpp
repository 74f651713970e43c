// Opening, temporary closing, reopening and closing of a handle.
#include <plat/path.h>

#include <cstring>
#include <memory>
#include <new>

#include "handle.h"
#include "write_template.h"

namespace fxpages {
namespace {

std::string nativePath(const char* name) {
  return plat::path::isWindowsPath(name) ? plat::path::fromWindows(name) : std::string(name);
}

// Reads the header: the byte order and the first directory's offset.
uint16_t readHeader(const plat::file::File& file, uint16_t& mark, uint32_t& firstIfd) {
  // The outputs are set only once the header has parsed, so TIFReOpen can compare the mark with
  // the one the handle holds.
  uint8_t bytes[kHeaderBytes];
  if (file.readAt(0, bytes, sizeof bytes) != kFileOk) return TIF_ERR_READ;
  const auto head = parseHeader(bytes);
  if (!head) return TIF_ERR_FORMAT;
  mark = head->order.big ? TIF_BIG_ENDIAN : TIF_LITTLE_ENDIAN;
  firstIfd = head->firstDirectory;
  return TIF_OK;
}

// Makes the first page current again.
uint16_t startAtFirstPage(TIFHANDLE& h, uint32_t firstIfd) {
  // readNextIfd takes its position from the handle, so the chain fields are rewound before the
  // call. The state turns to kReading before the directory is known to load; TIFReOpen puts it
  // back when this fails.
  h.previousIfd = 0;
  h.currentIfd = 0;
  h.nextIfd = firstIfd;
  h.state = kReading;
  h.pageBack = false;
  return readNextIfd(h, true);
}

// A failure at any step may leave the file open and the handle half filled; TIFOpen then destroys
// the handle, so nothing is undone here.
uint16_t openForReading(TIFHANDLE& h) {
  if (openTiffFile(h.file, h.fileName, plat::file::kRead, plat::file::Create::OpenExisting) != kFileOk)
    return TIF_ERR_OPEN;
  uint32_t firstIfd = 0;
  uint16_t rc = readHeader(h.file, h.byteOrderMark, firstIfd);
  if (rc != TIF_OK) return rc;
  return startAtFirstPage(h, firstIfd);
}

uint16_t createForWriting(TIFHANDLE& h, uint16_t kind, uint16_t mark) {
  // The arguments are checked before the file is touched, so a bad call
  // never empties an existing file.
  if ((mark != TIF_LITTLE_ENDIAN && mark != TIF_BIG_ENDIAN) || !layoutOf(kind)) return TIF_ERR_STATE;
  // The byte order and kind come first, since initTemplate picks its layout and encodes its
  // numbers from them.
  h.byteOrderMark = mark;
  h.writeKind = kind;
  initTemplate(h, kHeaderBytes);
  if (openTiffFile(h.file, h.fileName, plat::file::kReadWrite, plat::file::Create::Always) != kFileOk)
    return TIF_ERR_WRITE;
  // The header names the position right behind itself as the first directory, and currentIfd is
  // set to the same position, so the first page must go there. The template was laid out for that
  // offset too.
  const auto head = header(h.order(), kHeaderBytes);
  if (h.file.writeAt(0, head.data(), head.size()) != kFileOk) return TIF_ERR_WRITE;
  h.state = kWriting;
  h.currentIfd = kHeaderBytes;
  return TIF_OK;
}

}  // namespace
}  // namespace fxpages

using fxpages::createForWriting;
using fxpages::dropPageTable;
using fxpages::dropStripTables;
using fxpages::finishWrittenFile;
using fxpages::guarded;
using fxpages::kFileOk;
using fxpages::kReading;
using fxpages::kReadingClosed;
using fxpages::kWriting;
using fxpages::kWritingClosed;
using fxpages::nativePath;
using fxpages::openForReading;
using fxpages::openTiffFile;
using fxpages::readHeader;
using fxpages::startAtFirstPage;

// Returns a handle that the caller owns until TIFClose succeeds, or null with the reason in
// *result. The writeKind and byteOrder arguments matter only for writing and are cut to 16 bits.
NV_ENTRY TIFHANDLE* TIFOpen(const char* fileName, uint32_t mode, uint32_t writeKind, uint32_t byteOrder,
                            uint16_t* result) {
  // Stands in for the result when the caller passes null, so the code below can set rc without
  // checking.
  uint16_t ignored = 0;
  uint16_t& rc = result ? *result : ignored;
  // Only the low 16 bits count: 0x10001 is taken as 1.
  mode &= 0xFFFF;
  if (!fileName || (mode != TIF_MODE_READ && mode != TIF_MODE_WRITE)) {
    rc = TIF_ERR_STATE;
    return nullptr;
  }
  std::unique_ptr<TIFHANDLE> h(new (std::nothrow) TIFHANDLE);
  if (!h) {
    rc = TIF_ERR_MEMORY;
    return nullptr;
  }
  rc = guarded([&] {
    h->fileName = nativePath(fileName);
    return mode == TIF_MODE_READ ? openForReading(*h) : createForWriting(*h, uint16_t(writeKind), uint16_t(byteOrder));
  });
  // On failure the unique_ptr frees the handle.
  return rc == TIF_OK ? h.release() : nullptr;
}

// Gives up the descriptor but keeps the handle for TIFReOpen. Closing a handle that is already
// temporarily closed succeeds and does nothing. When reading, the page table survives only if the
// low 16 bits of keep are not zero.
NV_ENTRY uint16_t TIFTempClose(TIFHANDLE* h, uint32_t keep) {
  if (!h) return TIF_ERR_STATE;
  switch (h->state) {
    case kReading:
      // The state changes before the file is closed, so the handle counts as closed even when
      // TIF_ERR_CLOSE comes back.
      h->state = kReadingClosed;
      h->hasTags = false;
      h->tags.clear();
      dropStripTables(*h);
      if ((keep & 0xFFFF) == 0) dropPageTable(*h);
      return h->file.close() == kFileOk ? TIF_OK : TIF_ERR_CLOSE;
    case kWriting: h->state = kWritingClosed; return h->file.close() == kFileOk ? TIF_OK : TIF_ERR_CLOSE;
    case kReadingClosed:
    case kWritingClosed: return TIF_OK;
    default: return TIF_ERR_STATE;
  }
}

// A writing handle goes on where it was, since its template and positions stayed in memory. A
// reading handle starts again at the first page, whichever page was current before. A handle that
// is not temporarily closed gives TIF_ERR_STATE.
NV_ENTRY uint16_t TIFReOpen(TIFHANDLE* h) {
  if (!h) return TIF_ERR_STATE;
  if (h->state == kWritingClosed) {
    // OpenExisting rather than Always, which would empty the pages already written.
    if (openTiffFile(h->file, h->fileName, plat::file::kReadWrite, plat::file::Create::OpenExisting) != kFileOk)
      return TIF_ERR_CLOSE;
    h->state = kWriting;
    return TIF_OK;
  }
  if (h->state != kReadingClosed) return TIF_ERR_STATE;
  return guarded([&] {
    uint16_t mark = 0;
    uint32_t firstIfd = 0;
    // The file must still be the one the handle knows.
    if (openTiffFile(h->file, h->fileName, plat::file::kRead, plat::file::Create::OpenExisting) != kFileOk ||
        readHeader(h->file, mark, firstIfd) != TIF_OK || mark != h->byteOrderMark ||
        startAtFirstPage(*h, firstIfd) != TIF_OK) {
      // Any of the steps above may have failed, so the file may be open and the state already
      // kReading. Both are put back, which lets the caller try TIFReOpen again or call TIFClose.
      h->file.close();
      h->state = kReadingClosed;
      h->hasTags = false;
      return TIF_ERR_CLOSE;
    }
    return TIF_OK;
  });
}

// Frees the handle only when it returns TIF_OK; after an error the caller still holds it. The two
// outputs are filled for writing handles alone and are left untouched for reading ones.
NV_ENTRY uint16_t TIFClose(TIFHANDLE* h, uint32_t* fileSize, uint16_t* pageCount) {
  if (!h) return TIF_ERR_STATE;
  switch (h->state) {
    case kReading:
      if (h->file.close() != kFileOk) return TIF_ERR_CLOSE;
      break;
    case kReadingClosed: break;
    case kWriting:
    // A temporarily closed writing handle takes the same path, as its file has yet to be finished.
    case kWritingClosed: {
      uint32_t size = 0;
      if (finishWrittenFile(*h, size) != TIF_OK) return TIF_ERR_CLOSE;
      if (fileSize) *fileSize = size;
      if (pageCount) *pageCount = h->pageCount;
      break;
    }
    default: return TIF_ERR_STATE;
  }
  delete h;
  return TIF_OK;
}
