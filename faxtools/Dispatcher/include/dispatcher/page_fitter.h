#pragma once
// Page fitting: makes every page of a TIFF file as wide as one of the fax
// line widths of the paper size, so that the resolution conversion and the
// device take it.  Landscape pages wider than the paper are turned a
// quarter counter-clockwise, narrow pages are padded with white on the
// right, wide ones scaled down in proportion.  Pages are written bilevel,
// T.4 one-dimensional, so that ImgTiffCheck accepts the result.  The work
// runs on the imaging kit with Morph's rotation and Retouch's scaling
// (both bound by name).
#include <cstdint>
#include <string>

namespace dispatcher {

struct SheetKitApi;

// Fax line widths at 200 dots per inch: 1728, 2048 and 2432 dots.
inline constexpr double kWidthA = 8.64, kWidthB = 10.24, kWidthC = 12.16;

// What a fitting did.
struct FitResult {
  enum class Status {
    Ok,
    NoSource,        // the source does not exist: nothing written
    Unreadable,      // the source or one of its pages cannot be read
    NoResolution,    // a page gives no resolution (0): its size in inches is undefined
    TooLarge,        // a fitted page would pass the imaging kit's limits
    LibraryMissing,  // Morph or Retouch cannot be bound
    ImagingFailed,   // the rotation or the scaling failed
    WriteFailed,     // the destination cannot be written
  };
  Status status = Status::Ok;
  uint32_t page = 0;   // the page (from 1) that failed
  uint32_t pages = 0;  // pages written
  std::string what;    // for the log
  bool ok() const { return status == Status::Ok; }
};

// FitPagesToFaxWidth: fits the first `pageCount` pages of `source` (0: all)
// for the paper size (0, 1, 2; any other size turns every landscape page
// and leaves the widths) into `destination`, replacing it as a whole; on a
// failure the destination is left as it was.
FitResult fitPagesToFaxWidth(const std::string& destination, const std::string& source, int32_t paperSize,
                             uint32_t pageCount = 0);

// ConvertDocumentToTiff: nothing when the source is missing or SheetKit
// cannot count its pages, else every page fitted into the target.
FitResult convertDocumentToTiff(const SheetKitApi& kit, const std::string& target, const std::string& source,
                                int32_t paperSize);

}  // namespace dispatcher
