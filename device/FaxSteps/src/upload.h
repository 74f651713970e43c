#pragma once
// The page upload from a TIFF file of fax pages or from a device job file,
// over whatever carries the page set-ups and page data (the device's
// DownloadPageSetup and DownloadPageTransfer, or a test's record).  Both
// readers work on the whole file in memory and read nothing outside it.
#include <plat/tiff.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace faxsteps {

// Flags of DownloadPageTransfer.
inline constexpr uint16_t kBlockInPage = 0;
inline constexpr uint16_t kLastBlockMorePages = 4;
inline constexpr uint16_t kLastBlockOfDocument = 12;

class UploadSink {
 public:
  virtual ~UploadSink() = default;
  // Each returns the command's result (0 accepted).
  virtual int pageSetup(uint16_t resolution, uint16_t paper, uint16_t coding) = 0;
  virtual int pageTransfer(std::span<const uint8_t> data, uint16_t flags) = 0;
  virtual void log(int32_t code, std::string_view text) = 0;
  virtual void dump(const uint8_t* data, size_t n) = 0;
  // The device's error code after an error answer (for the log).
  virtual int32_t errorCode() const { return 0; }
};

// ---- TIFF pages

// What the upload and the length pass read of one page's directory.
struct TiffPage {
  uint32_t width = 0;
  uint32_t length = 0;
  uint32_t lengthValueAt = 0;  // file offset of ImageLength's value field (0: no such entry)
  uint32_t compression = 0;
  uint32_t fillOrder = 0;
  uint32_t stripOffset = 0;
  uint32_t stripBytes = 0;
  uint32_t t4Options = 0;
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  bool hasNext = false;
};

enum class PageFind {
  Found,
  End,  // the chain ends before the page
  Bad,  // a directory outside the file, a chain that loops, a strip outside the file
};

// The pages of a little-endian TIFF in order, the chain from the offset at
// byte 4 walked once however many pages are asked for.
class TiffPageWalk {
 public:
  explicit TiffPageWalk(std::span<const uint8_t> file);
  // Page `number` (from 1, after any page asked for before), the pages
  // between passed over.  `needStrip`: the strip must lie inside the file.
  PageFind find(uint32_t number, TiffPage& page, bool needStrip = true);

 private:
  std::span<const uint8_t> file_;
  plat::tiff::MemorySource source_;
  std::optional<plat::tiff::DirectoryWalk> walk_;
  uint32_t walked_ = 0;
};

// Page `number` of the file, walking its chain from the start.
PageFind FindTiffPage(std::span<const uint8_t> file, uint32_t number, TiffPage& page, bool needStrip = true);

// Paper code and coding of DownloadPageSetup for a TIFF page.
uint16_t TiffPaperCode(uint32_t width);
uint16_t TiffCoding(uint32_t compression, uint32_t t4Options);

// How much of a TIFF of fax pages is whole: its pages in order until the
// chain ends or a page cannot be read (a directory or strip outside the
// file, a chain that loops, a file that is no TIFF).  The file is damaged
// when a page cannot be read; damage after every page of the job (given
// its page count) loses nothing, and an empty file has no page, it is not
// damaged.
struct TiffShape {
  bool damaged = false;
  uint32_t wholePages = 0;  // the pages before the damage (all of them when not damaged)
};
TiffShape ReadTiffShape(std::span<const uint8_t> file, uint32_t expectedPages = 0);

// Steps 2 to 6 of the TIFF upload from page `startPage`: 0 (then `startPage`
// holds the last page sent or looked at), -701 for a page the file cannot
// hold, or the failing command's result.  A failure after a whole page was
// accepted counts as success.  Only whole pages go, the last of them ending
// the document, so that a damaged file never leaves the device a document
// without its end; with no whole page from `startPage` of a damaged file
// the result is -701.  `expectedPages` (0: not known) is the job's page
// count; `damaged`, when given, tells whether the file was damaged.
int TiffUpload(std::span<const uint8_t> file, uint32_t& startPage, uint32_t blockSize, UploadSink& sink,
               uint32_t expectedPages = 0, bool* damaged = nullptr);

// ---- device job files

// How much of a device job file is whole.  The file is damaged when a
// record is cut short or malformed, a block of page data does not fit one
// transfer, the file ends inside a page that has no data yet, or (given the
// job's page count) pages are missing or the last one lacks its end record;
// it then goes only as far as the end of its last whole page.
struct JobFileShape {
  bool damaged = false;
  uint32_t wholePages = 0;  // the pages before the damage
  size_t wholeEnd = 0;      // where they end (the file's size when it is not damaged)
};
JobFileShape ReadJobFileShape(std::span<const uint8_t> file, uint32_t blockSize, uint32_t expectedPages = 0);

// Steps 2 to 7 of the device-job-file upload: 0, 1 for a malformed file,
// -1 for an unknown coding method, or the failing command's result.  A
// failure after a block was accepted counts as success.  Of a damaged file
// only the whole pages go, the last of them ending the document, so that no
// page cut short is sent; with nothing of it sent the result is 1.
// `expectedPages` (0: not known) is the job's page count; `damaged`, when
// given, tells whether the file was damaged.
int JobFileUpload(std::span<const uint8_t> file, uint32_t& startPage, uint32_t blockSize, UploadSink& sink,
                  uint32_t expectedPages = 0, bool* damaged = nullptr);

// True when the name ends in "rqt", in any case.
bool IsJobFileName(std::string_view name);

}  // namespace faxsteps
