// Turning, padding and scaling fax pages to the fax line widths.
#include <dispatcher/page_fitter.h>
#include <faxtools/sheetkit_api.h>

#include <plat/tiff.h>
#include <morph/imgcv.h>
#include <retouch/resolution.h>

#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/library.h>
#include <plat/path.h>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace dispatcher {

namespace kit = plat::imagekit;
using Status = FitResult::Status;

namespace {

// Morph's quarter turn and Retouch's area scaling, bound once.
struct PageTools {
  plat::Library morph, retouch;
  decltype(&ImgCvRotate) rotate = nullptr;
  decltype(&icResolutionConvert) scale = nullptr;
  bool load() {
    morph = plat::Library::load("Morph.dll");
    retouch = plat::Library::load("Retouch.dll");
    if (morph) rotate = morph.function<decltype(rotate)>("ImgCvRotate");
    if (retouch) scale = retouch.function<decltype(scale)>("icResolutionConvert");
    return rotate != nullptr && scale != nullptr;
  }
};

// The stored resolutions of the source's pages (0 where a page gives none
// or 0), read from its directories: the imaging kit reads a missing or zero
// resolution as 72 dpi, which would fit such a page to a wrong width.
std::vector<std::pair<double, double>> storedResolutions(std::span<const uint8_t> bytes) {
  std::vector<std::pair<double, double>> out;
  plat::tiff::MemorySource file(bytes);
  auto order = plat::tiff::headerOrder(bytes);
  if (!order || bytes.size() < 8) return out;
  plat::tiff::DirectoryWalk walk(file, *order, order->get32(bytes.data() + 4), 65535);
  plat::tiff::Directory dir;
  std::vector<uint8_t> entries;
  while (walk.next(dir, &entries)) {
    double x = 0, y = 0, perInch = 1;
    std::vector<plat::tiff::Rational> ratio;
    for (size_t i = 0; i < dir.count; ++i) {
      const plat::tiff::Entry e = plat::tiff::entryAt(*order, entries.data() + i * plat::tiff::kEntryBytes);
      if (e.tag == plat::tiff::kResolutionUnit && e.type == plat::tiff::kShort && e.count == 1 &&
          plat::tiff::fieldValue(*order, e) == 3)
        perInch = 2.54;  // centimetres
      if ((e.tag != plat::tiff::kXResolution && e.tag != plat::tiff::kYResolution) || e.count != 1 ||
          plat::tiff::readRationals(file, *order, e, ratio) != plat::tiff::ValueRead::Ok)
        continue;
      (e.tag == plat::tiff::kXResolution ? x : y) = ratio[0].value().value_or(0);
    }
    out.emplace_back(x * perInch, y * perInch);
  }
  return out;
}

// A bilevel bitmap with palette entry 0 black and 1 white, as Morph and
// Retouch take black and white (1 white).
void normalise(kit::Bitmap& bm) {
  const uint8_t* p = bm.palette();
  const bool whiteFirst = p[0] + p[1] + p[2] > p[4] + p[5] + p[6];
  if (whiteFirst) {
    // The bits are one block of rows: a row's address is a call into the
    // imaging kit, too dear to ask for every byte of a page.
    uint8_t* bits = bm.row(0);
    const size_t bytes = size_t(bm.stride()) * bm.height();
    for (size_t i = 0; i < bytes; ++i) bits[i] = uint8_t(~bits[i]);
  }
  bm.setGreyPalette();
}

void fillWhite(kit::Bitmap& bm) {
  for (uint32_t y = 0; y < bm.height(); ++y) std::memset(bm.row(y), 0xFF, bm.stride());
}

ImgCvImage morphImage(kit::Bitmap& bm) {
  return ImgCvImage{IMGCV_BW, 0, bm.xDpi(), bm.width(), bm.height(), 0, 1, bm.row(0), bm.stride(), bm.height()};
}

IC_MEMINFO retouchImage(kit::Bitmap& bm) {
  return IC_MEMINFO{IC_BW, 0, 1, 0, 0, bm.width(), bm.height(), bm.row(0), bm.stride(), bm.height()};
}

// Whole dots of a width in inches at a resolution, as the single-precision
// value the page operations take, rounded.
uint32_t dots(double inches, double dpi) { return static_cast<uint32_t>(std::lround(float(inches * dpi))); }

// The allowed width a page of `w` inches is fitted to, and whether it is
// padded (else scaled); nothing when it stays as it is.  A width within
// half a dot of an allowed width counts as that width.
struct Fit {
  bool change = false;
  bool pad = false;
  double width = 0;
};
Fit fitFor(int32_t paperSize, uint32_t widthDots, double xDpi) {
  if (paperSize < 0 || paperSize > 2) return {};
  const double allowed[] = {kWidthA, kWidthB, kWidthC};
  const double w = widthDots / xDpi;
  for (int i = 0; i <= paperSize; ++i)
    if (std::fabs(widthDots - allowed[i] * xDpi) < 0.5) return {};
  for (int i = 0; i <= paperSize; ++i)
    if (w < allowed[i]) return {true, true, allowed[i]};
  return {true, false, allowed[paperSize]};
}

FitResult failed(Status s, uint32_t page, std::string what) { return FitResult{s, page, 0, std::move(what)}; }

}  // namespace

FitResult fitPagesToFaxWidth(const std::string& destination, const std::string& source, int32_t paperSize,
                             uint32_t pageCount) {
  if (!plat::path::exists(source)) return failed(Status::NoSource, 0, "no file " + source);
  // The document is read once; its pages are taken from memory.
  std::vector<uint8_t> document;
  if (plat::file::readWhole(source, document) != plat::file::Status::Ok)
    return failed(Status::Unreadable, 0, std::string("not a readable TIFF: ") + kit::describe(kit::Status::Unreadable));
  kit::Probe probe;
  if (kit::Status s = kit::probeMemory(document, 1, probe); s != kit::Status::Ok || probe.kind != kit::Kind::Tiff)
    return failed(Status::Unreadable, 0, std::string("not a readable TIFF: ") + kit::describe(s));
  const uint32_t pages = pageCount == 0 ? probe.pages : std::min(pageCount, probe.pages);
  const auto resolutions = storedResolutions(document);
  PageTools tools;
  if (!tools.load()) return failed(Status::LibraryMissing, 0, "Morph or Retouch cannot be bound");
  const double paperWidth = paperSize == 0 ? kWidthA : paperSize == 1 ? kWidthB : paperSize == 2 ? kWidthC : 0;

  // The pages are written beside the destination, which they replace whole.
  const std::string part = destination + ".part";
  struct PartFile {
    const std::string& path;
    ~PartFile() {
      if (plat::path::exists(path)) plat::file::remove(path);
    }
  } partFile{part};
  for (uint32_t j = 0; j < pages; ++j) {
    const uint32_t page = j + 1;
    kit::Bitmap bm;
    if (kit::Status s = kit::loadMemory(document, page, 1, bm); s != kit::Status::Ok)
      return failed(s == kit::Status::TooLarge ? Status::TooLarge : Status::Unreadable, page, kit::describe(s));
    double rx = j < resolutions.size() ? resolutions[j].first : 0;
    double ry = j < resolutions.size() ? resolutions[j].second : 0;
    if (!(rx >= 1) || !(ry >= 1)) return failed(Status::NoResolution, page, "the page gives no resolution");
    normalise(bm);

    // Turning: wider than high and wider than the paper.
    const double w = bm.width() / rx, h = bm.height() / ry;
    if (w > h && w > paperWidth) {
      kit::Bitmap turned;
      if (!turned.create(bm.height(), bm.width(), 1)) return failed(Status::TooLarge, page, "turned page");
      turned.setGreyPalette();
      // Morph turns rows in memory order, as if the first were the top
      // one; the bitmaps keep their bottom line first, so their counter-
      // clockwise quarter is a clockwise one in memory.
      ImgCvImage from = morphImage(bm), to = morphImage(turned);
      if (tools.rotate(IMGCV_TURN_CLOCKWISE, &from, &to) != 1)
        return failed(Status::ImagingFailed, page, "rotation failed");
      bm = std::move(turned);
      std::swap(rx, ry);
    }

    // Padding or scaling.
    const Fit fit = fitFor(paperSize, bm.width(), rx);
    if (fit.change) {
      const uint32_t width = dots(fit.width, rx);
      const uint32_t height =
          fit.pad ? bm.height()
                  : std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(double(width) * bm.height() / bm.width())));
      kit::Bitmap fitted;
      if (!fitted.create(width, height, 1)) return failed(Status::TooLarge, page, "fitted page");
      fitted.setGreyPalette();
      fillWhite(fitted);
      if (fit.pad) {
        const uint32_t whole = bm.width() / 8, rest = bm.width() % 8;
        for (uint32_t k = 0; k < bm.height(); ++k) {
          std::memcpy(fitted.line(k), bm.line(k), whole);
          if (rest) fitted.line(k)[whole] = uint8_t(bm.line(k)[whole] | (0xFFu >> rest));
        }
      } else {
        IC_MEMINFO from = retouchImage(bm), to = retouchImage(fitted);
        if (tools.scale(2, &from, &to, nullptr) != IC_OK) return failed(Status::ImagingFailed, page, "scaling failed");
      }
      bm = std::move(fitted);
    }
    bm.setResolution(static_cast<uint32_t>(std::lround(rx)), static_cast<uint32_t>(std::lround(ry)));

    kit::SaveOptions options;
    options.coding = kit::Coding::TiffT4OneD;
    if (kit::save(part, bm, options, j == 0 ? kit::PageMode::NewFile : kit::PageMode::Replace, page) !=
        kit::Status::Ok)
      return failed(Status::WriteFailed, page, "cannot write " + part);
  }
  if (pages == 0) return failed(Status::Unreadable, 0, "the source has no pages");
  if (plat::file::replace(part, destination) != plat::file::Status::Ok)
    return failed(Status::WriteFailed, 0, "cannot replace " + destination);
  return FitResult{Status::Ok, 0, pages, {}};
}

FitResult convertDocumentToTiff(const SheetKitApi& sheetKit, const std::string& target, const std::string& source,
                                int32_t paperSize) {
  if (!plat::path::exists(source)) return failed(Status::NoSource, 0, "no file " + source);
  int32_t pages = 0;
  if (sheetKit.tiffPageGet(source.c_str(), &pages) != IMG_OK)
    return failed(Status::Unreadable, 0, "the pages cannot be counted");
  return fitPagesToFaxWidth(target, source, paperSize, static_cast<uint32_t>(std::max(pages, 0)));
}

}  // namespace dispatcher
