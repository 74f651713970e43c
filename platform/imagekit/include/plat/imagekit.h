#pragma once
// The imaging kit: BMP, JPEG, PNG and TIFF files in and out of bitmaps,
// over libjpeg-turbo, libpng and libtiff.
//
// A bitmap is a packed device-independent bitmap: a 40-byte information
// header (width, height (positive: rows bottom-up), 1 plane, bits per pixel
// 1, 4, 8 or 24, no compression, image size, pixels per metre), the palette
// as 4-byte entries (blue, green, red, 0) for 1, 4 and 8 bits, then the rows
// from the bottom up, each padded to a multiple of 4 bytes; 24-bit pixels
// are blue, green, red.
//
// Every save is atomic: the file is coded in memory and moved into place in
// one step, so a failed save leaves the old file as it was.  Multi-page TIFF
// files take a page inserted, replaced or deleted without the other pages
// being coded again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/export.h"
#include "plat/large_block.h"

namespace plat::imagekit {

enum class Status {
  Ok,
  NotFound,         // no such file
  Unreadable,       // the file cannot be opened or read
  Format,           // not a file kind (or coding) the kit knows
  Corrupt,          // the file is truncated or its content contradicts itself
  TooLarge,         // the page exceeds the kit's limits
  NoMemory,
  WriteFailed,      // the file could not be written (the old one is kept)
  InvalidArgument,  // a page number, depth or coding the call cannot take
};

PLAT_EXPORT const char* describe(Status status);

enum class Kind { Unknown, Bmp, Jpeg, Png, Tiff };

// How a page is coded.  JPEG subsampling classes mean the same for reading
// and writing: 4:4:4 no subsampling, 4:2:2 half the chroma columns, 4:1:1
// half the chroma columns and rows (a file with a quarter of the columns
// reads as 4:1:1 too).  A grey JPEG reads as 4:4:4.
enum class Coding {
  None,    // BMP without run-length coding
  BmpRle,  // BMP RLE8 (8 bits) or RLE4 (4 bits)
  Jpeg444,
  Jpeg422,
  Jpeg411,
  Png,
  TiffNone,      // TIFF uncompressed
  TiffLossless,  // another lossless TIFF coding (LZW, deflate); LZW when written
  TiffCcittRle,  // modified Huffman without EOL codes (TIFF compression 2)
  TiffT4OneD,    // T.4 one-dimensional
  TiffT4TwoD,    // T.4 two-dimensional
  TiffT6,        // T.6
  TiffPackBits,
  TiffJpeg444,
  TiffJpeg422,
  TiffJpeg411,
};

// The kind a coding is written as.
PLAT_EXPORT Kind kindOf(Coding coding);

// One page as the file describes it.
struct PageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  // The page's depth as a bitmap would show it: 1, 2, 4 or 8 for palette
  // and grey pages (grey of more than 8 bits a sample shows as 8), 24 for
  // colour (16-bit samples and alpha included).
  uint16_t bits = 0;
  uint32_t xDpi = 72;  // 72 where the file gives none
  uint32_t yDpi = 72;
  bool grey = false;  // grey levels only (a palette of greys included)
  Coding coding = Coding::None;
};

struct Probe {
  Kind kind = Kind::Unknown;
  uint32_t pages = 0;
  PageInfo page;  // of the page asked for
};

// Limits on what a file may make the kit allocate.
struct Limits {
  uint64_t maxBitmapBytes = 768ull << 20;
  uint32_t maxSide = 65535;  // width and height
};

// The limits of a page of a document file the suite reads and writes: at
// most 512 MB as a bitmap.  The largest page a device scans, A3 at 720 dpi
// in colour, takes 301 MB (A3 at 400 dpi 93 MB); a 20000 by 20000 colour
// page (1.2 GB, which a 1 MB file can code) is too large.
inline constexpr Limits kDocumentPageLimits{512ull << 20, 65535};

// The limits of a page the suite's own store already holds (a page file of
// an Original document) and of a page written from a caller's memory: as
// large as a page's 32-bit fields allow, the bound pages were taken in
// within before the document bound above.  A page stored then stays
// readable; a file from outside is still weighed by the document bound.
inline constexpr Limits kStoredPageLimits{0x7FF00000u, 65535};

// While one lives on a thread, every file read there comes from outside:
// an Original document being taken in from elsewhere has its page files
// weighed by the document bound, not the stored-page bound.
class PLAT_EXPORT OutsideFiles {
 public:
  OutsideFiles();
  ~OutsideFiles();
  OutsideFiles(const OutsideFiles&) = delete;
  OutsideFiles& operator=(const OutsideFiles&) = delete;
};
PLAT_EXPORT bool readingOutsideFiles();

// A bilevel page of a fax coding (MH, MR, MMR, JBIG) can decode from a few
// bytes whatever its size (a white line takes one bit), so its size alone
// is bounded: at most 64 MB of bits.  A3 at 400 dpi is 4864 by 6614 dots
// (4 MB), 4864 dots by the 65535 lines a coded page can have 40 MB, A3 at
// 1200 dpi 35 MB; a page of 60000 by 60000 dots (450 MB) is too large.
inline constexpr uint64_t kMaxFaxPageBytes = 64ull << 20;
PLAT_EXPORT bool faxPageFits(uint32_t width, uint32_t lines);

// The last page the kit refused as too large on the calling thread: its
// sides, the depth it was weighed at, the bytes it would take and the
// bound it passed, for a message that says why.  A caller clears it
// before the read it reports on.
struct PageRefusal {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint64_t bytes = 0, limit = 0;
};
PLAT_EXPORT void noteTooLarge(uint32_t width, uint32_t height, uint16_t bits, uint64_t limit);
// TooLarge for a page outside `limits`, noted as the thread's last refusal
// when its bytes (not a side) passed them.
PLAT_EXPORT Status refuseTooLarge(uint32_t width, uint32_t height, uint16_t bits, const Limits& limits);
PLAT_EXPORT std::optional<PageRefusal> lastPageRefusal();
PLAT_EXPORT void clearPageRefusal();
// `text` with %1 and %2 the page's sides in dots, %3 its megabytes and %4
// the bound's.
PLAT_EXPORT std::string refusalText(std::string_view text, const PageRefusal& refusal);

// A packed device-independent bitmap, owned.
class PLAT_EXPORT Bitmap {
 public:
  static constexpr uint32_t kHeaderBytes = 40;

  // A zeroed bitmap (palette all zero); false when the sizes are out of range
  // or there is no memory.
  bool create(uint32_t width, uint32_t height, uint16_t bits, uint32_t xDpi = 72, uint32_t yDpi = 72,
              const Limits& limits = {});
  // True when create takes these sizes (memory aside).
  static bool fits(uint32_t width, uint32_t height, uint16_t bits, const Limits& limits = {});
  // Takes a packed bitmap from memory (checked: header, depth, sizes).
  Status assign(std::span<const uint8_t> packed, const Limits& limits = {});

  bool empty() const { return bytes_.empty(); }
  uint32_t width() const;
  uint32_t height() const;
  uint16_t bits() const;
  uint32_t stride() const { return stride_; }
  uint32_t paletteEntries() const { return bits() <= 8 ? 1u << bits() : 0u; }
  // Palette entry i as blue, green, red, 0.
  uint8_t* palette() { return bytes_.data() + kHeaderBytes; }
  const uint8_t* palette() const { return bytes_.data() + kHeaderBytes; }
  void setPaletteEntry(uint32_t i, uint8_t r, uint8_t g, uint8_t b);
  // Fills the palette with the grey levels of the depth (1: black, white).
  void setGreyPalette();
  // Row y of the stored order (row 0 is the bottom line).
  uint8_t* row(uint32_t y) { return bits_() + static_cast<size_t>(y) * stride_; }
  const uint8_t* row(uint32_t y) const { return bytes_.data() + bitsOffset() + static_cast<size_t>(y) * stride_; }
  // Line k counted from the top.
  uint8_t* line(uint32_t k) { return row(height() - 1 - k); }
  const uint8_t* line(uint32_t k) const { return row(height() - 1 - k); }
  size_t bitsOffset() const { return kHeaderBytes + 4u * paletteEntries(); }
  uint32_t xDpi() const;  // from pixels per metre; 72 for none
  uint32_t yDpi() const;
  void setResolution(uint32_t xDpi, uint32_t yDpi);
  // True when every palette entry in use is grey (red = green = blue); a
  // 24-bit bitmap is never grey.
  bool greyPalette() const;

  // The packed bytes: header, palette, rows.
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // The bytes held, which a later create or load of no more bytes reuses
  // (memory already touched, not fresh pages).
  size_t capacity() const { return bytes_.capacity(); }
  void clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    stride_ = 0;
  }

 private:
  uint8_t* bits_() { return bytes_.data() + bitsOffset(); }
  plat::memory::BlockBytes bytes_;  // a page's bytes lie on huge pages
  uint32_t stride_ = 0;
};

// Pixels per metre from dots per inch and back, rounded to nearest.
PLAT_EXPORT uint32_t ppmFromDpi(uint32_t dpi);
PLAT_EXPORT uint32_t dpiFromPpm(int32_t ppm);

// Libjpeg's quality (1-100) for a quality factor: 2 is the best quality
// (100), 255 the smallest file (1); factors below 2 mean the default 65.
PLAT_EXPORT int jpegQuality(uint32_t factor);

// The file's kind, page count and page `page` (from 1; beyond the last page
// the last one).
PLAT_EXPORT Status probe(const std::string& path, uint32_t page, Probe& out);
PLAT_EXPORT Status probeMemory(std::span<const uint8_t> file, uint32_t page, Probe& out);

// Loads page `page` (from 1) at `bits` per pixel (1, 4, 8 or 24).  A page of
// its own depth keeps its palette; a deeper page is reduced to grey levels
// (8, 4 bits) or black and white (1 bit); alpha is composed on white.
PLAT_EXPORT Status load(const std::string& path, uint32_t page, uint16_t bits, Bitmap& out, const Limits& limits = {});
// The same, the file read into `fileBytes`, whose memory a caller loading
// page after page keeps for the next load; of a TIFF file larger than
// 16 MB only the directories and the page's strips are read, where they lie.
PLAT_EXPORT Status load(const std::string& path, uint32_t page, uint16_t bits, Bitmap& out, const Limits& limits,
                        plat::memory::BlockBytes& fileBytes);
PLAT_EXPORT Status loadMemory(std::span<const uint8_t> file, uint32_t page, uint16_t bits, Bitmap& out,
                              const Limits& limits = {});

// A caller's page that a load puts 24-bit pixels straight into: `lines`
// rows of `stride` bytes, bottom-up or top-down, each pixel blue, green, red
// or (with `rgb`) red, green, blue.  Only the pixels of each row are
// written.
struct Rows {
  uint8_t* bits = nullptr;
  uint64_t stride = 0;
  uint32_t lines = 0;
  bool bottomUp = true;
  bool rgb = false;
};
// Loads page `page` (from 1) of a TIFF file at 24 bits into `rows`, the file
// read as by load; the pixels are those load gives at 24 bits.  Format for a file that is not TIFF and InvalidArgument for a page
// that is not `lines` high or does not fit a row, both before anything is
// written; a failure later leaves the rows part written.  `xDpi` and `yDpi`
// get the page's resolution as a loaded bitmap gives it.
PLAT_EXPORT Status loadInto(const std::string& path, uint32_t page, const Rows& rows, const Limits& limits,
                            plat::memory::BlockBytes& fileBytes, uint32_t& xDpi, uint32_t& yDpi);

// A copy of the bitmap at 24 bits, 8-bit grey, 4-bit grey or 1 bit
// (black below half intensity).  A palette bitmap asked for at its own depth
// is copied as it is.
PLAT_EXPORT Status convert(const Bitmap& in, uint16_t bits, Bitmap& out);

struct SaveOptions {
  Coding coding = Coding::None;
  uint32_t quality = 0;  // JPEG quality factor, 2 best .. 255 smallest
  uint16_t bits = 0;     // the bitmap is converted to this depth first (0: as it is)
};

enum class PageMode {
  NewFile,  // the file anew with this one page
  Insert,   // a new page at position `page` of a TIFF file (made when missing)
  Replace,  // in place of page `page` of a TIFF file; one past the end appends
};

// Saves the bitmap.  BMP, JPEG and PNG files always hold one page; bilevel
// TIFF codings take the bitmap at 1 bit, JPEG at 8 (grey) or 24 bits.
PLAT_EXPORT Status save(const std::string& path, const Bitmap& bitmap, const SaveOptions& options,
                        PageMode mode = PageMode::NewFile, uint32_t page = 1);
// A page's lines where the caller keeps them, for a save that codes them
// from there instead of from a bitmap holding a copy.  The pixels are laid
// out as a bitmap's (24-bit pixels blue, green, red unless `rgb`), the lines
// run either way and may be longer than their pixels.
struct PageLines {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;     // 1, 4, 8 or 24
  uint32_t xDpi = 0;     // 0: 72, as a bitmap takes it
  uint32_t yDpi = 0;
  const uint8_t* palette = nullptr;  // 1 << bits entries of blue, green, red, 0 (1 to 8 bits)
  const uint8_t* top = nullptr;      // the top line
  ptrdiff_t step = 0;                // bytes from a line to the one below it
  bool rgb = false;                  // 24-bit pixels red, green, blue
};
// True when saveLines takes these lines with these options: TIFF codings
// of the lines' own depth.
PLAT_EXPORT bool savesLines(const PageLines& lines, const SaveOptions& options);
// Saves the lines as save() saves a bitmap holding them, to the same bytes;
// InvalidArgument where savesLines is false.
PLAT_EXPORT Status saveLines(const std::string& path, const PageLines& lines, const SaveOptions& options,
                             PageMode mode = PageMode::NewFile, uint32_t page = 1);
// Codes the bitmap as a file in memory (single page).
PLAT_EXPORT Status encode(const Bitmap& bitmap, const SaveOptions& options, std::vector<uint8_t>& out);
// Where insertEncoded puts its pages: after the file's last page.
inline constexpr uint32_t kAfterLastPage = 0;
// Inserts pages that encode() coded with `options` (one-page TIFF files in
// memory) into the TIFF file `from` (none when missing) as pages `page`
// (from 1, or kAfterLastPage), `page` + 1, ... and writes the result to
// `to` (`from` itself, or another file, which `from` then keeps as it was)
// in one write: the bytes that saving each page's bitmap there with save()
// in turn would give, without coding the pages again (one coded in the
// other byte order than the file's is decoded and coded in the file's).
// The file's other pages keep their coded bytes.
PLAT_EXPORT Status insertEncoded(const std::string& from, const std::string& to,
                                 std::span<const std::vector<uint8_t>> pages, const SaveOptions& options,
                                 uint32_t page = kAfterLastPage);
// Deletes page `page` (from 1) of a TIFF file of two or more pages; the
// other pages keep their coded bytes.
PLAT_EXPORT Status deletePage(const std::string& path, uint32_t page);

}  // namespace plat::imagekit
