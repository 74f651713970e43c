#pragma once
// Page memory blocks: an II_PGIMGINFO (or II_TMBINFO) and its image bytes
// in global memory (kind 3) or in a page file mapped on demand (kind 1).
// A kind-1 block's hFile and hMapping are the suite's memory-block handles
// (a plat::file::File and its plat::file::Mapping, see scribe/memblk.h), so
// the image file library reaches the same file through the descriptor.
#include <scribe/records.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <string>

namespace zel::pgmem {

// The largest image a block holds: sizes come from documents, and are
// checked before anything is allocated or mapped.
inline constexpr uint64_t kMostImageBytes = uint64_t(1) << 30;
inline constexpr uint32_t kMostSide = 1u << 17;

// Bits per pixel of an ImgType (0 for a type above 6).
int32_t bitsOfType(int32_t imgType);

struct Layout {
  int32_t imgType = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t xres = 0;  // unused by thumbnails
  int32_t yres = 0;
  const RGBQUAD* colors = nullptr;  // null: the type's standard palette
  bool rgbOrder = false;            // stored inverted: false gives the DIB layout
  bool topDown = false;
};

// 1612 for a type, size or resolution no block holds; 1405 without the
// type's palette; 1601 when memory or the page file cannot be had.
int32_t createPage(II_MEMBLK& out, const Layout& layout, const void* bits, bool fileBacked, const std::string& path);
int32_t createPageIndirect(II_MEMBLK& out, const II_PGIMGINFO& info, const void* bits, bool fileBacked,
                           const std::string& path);
int32_t createThumb(II_MEMBLK& out, const Layout& layout, const void* bits, uint64_t bitsSize, bool fileBacked,
                    const std::string& path);
int32_t createThumbIndirect(II_MEMBLK& out, const II_TMBINFO& info, bool fileBacked, const std::string& path);

// A new block holding the page (or thumbnail) head and image bytes of
// `source` byte for byte (its layout flags kept).
int32_t copyBlock(II_MEMBLK& out, II_MEMBLK& source, bool thumb, bool fileBacked);

// While one lives, the blocks this thread makes are held in memory even
// where their callers ask for a page file: a preview's passing blocks,
// shown once and freed, need no file written and deleted on every step.
class InMemoryBlocks {
 public:
  InMemoryBlocks();
  ~InMemoryBlocks();
  InMemoryBlocks(const InMemoryBlocks&) = delete;
  InMemoryBlocks& operator=(const InMemoryBlocks&) = delete;
};

// Releases a block (a page file is deleted) and zeroes the descriptor.
void release(II_MEMBLK& block);
// The block's data, mapping a kind-1 file on demand; null when it has
// none.  `bytes` is what the data holds.
void* data(II_MEMBLK& block, uint64_t* bytes = nullptr);
// Drops the view; the file stays open and holds what it wrote.
void unmapView(II_MEMBLK& block);
// Drops the view and closes the file; the file stays.
void closeFile(II_MEMBLK& block);
// Opens the block's file again and maps it: 1007 when it cannot.
int32_t reopen(II_MEMBLK& block);
bool isFile(const II_MEMBLK& block);
std::string pathOf(const II_MEMBLK& block);
void setPath(II_MEMBLK& block, const std::string& path);

// The page (or thumbnail) head of a block whose bytes hold it whole.
const II_PGIMGINFO* pageHead(II_MEMBLK& block);
const II_TMBINFO* thumbHead(II_MEMBLK& block);

// The packed bitmap of a block: its size with a null output.
int64_t packedDib(II_MEMBLK& block, bool thumb, void* out, int32_t& result);
// A new BITMAPINFO (caller frees with iiGlobalFree) and the block's bytes.
int32_t dibits(II_MEMBLK& block, bool thumb, BITMAPINFOHEADER*& info, void*& bits);

// The thumbnail box of later builds (120 x 120 until set).
void setThumbBox(int32_t width, int32_t height);
int32_t thumbWidth();
int32_t thumbHeight();

int32_t loadPage(II_MEMBLK& page, II_MEMBLK* thumb, const std::string& path, uint8_t format, uint8_t compression,
                 uint32_t pageNo, bool fileBacked, const std::string& pagePath, const std::string& thumbPath,
                 std::string* name, ZelProgressProc progress);
int32_t loadThumb(II_MEMBLK& thumb, const std::string& path, uint8_t format, uint8_t compression, uint32_t pageNo,
                  bool fileBacked, const std::string& thumbPath, ZelProgressProc progress);

}  // namespace zel::pgmem
