/*
 * Converts a TIFF into a PDF in two stages. ReadTiffPages follows the chain of directories, and
 * readPage turns each into a Page with its own copy of the strip bytes, already in
 * most-significant-bit-first order. Only when the whole chain has been read does ConvertTiffToPdf
 * open the PDF and write one page per Page, with one image per strip. Whether a coding can go into
 * the PDF is decided there, page by page, not while reading.
 */
#include "tiff_to_pdf.h"

#include <faxcodec/bit_reverse.h>
#include <plat/tiff.h>

#include <plat/file.h>
#include <plat/pdf.h>

#include <algorithm>
#include <limits>

namespace pdfforge {

namespace {

namespace tt = plat::tiff;

constexpr size_t kMaxFile = size_t{512} << 20;
constexpr uint32_t kMaxPages = 10000;
// Limits the value count of every entry that is read, not just the strip lists.
constexpr uint32_t kMaxStrips = 100000;
constexpr uint32_t kMaxSide = 1u << 20;

// `source` is built from `f`, so `f` must stay declared before it. The reader only borrows the
// file's bytes.
struct Reader {
  std::span<const uint8_t> f;
  plat::tiff::ByteOrder order;
  tt::MemorySource source{f};

  bool has(uint64_t at, uint64_t n) const { return source.has(at, n); }
};

// The values of one entry as numbers (rationals as their quotient, 0 for a
// zero denominator); the values of a type no page tag has count as 0 where
// they lie in the file.
bool values(const Reader& r, const tt::Entry& e, std::vector<double>& out) {
  out.clear();
  // Checked before anything is read, so a huge count in a damaged entry cannot cause a huge
  // allocation.
  if (e.count > kMaxStrips) return false;
  if (e.type == tt::kRational) {
    std::vector<tt::Rational> ratios;
    if (tt::readRationals(r.source, r.order, e, ratios) != tt::ValueRead::Ok) return false;
    for (const tt::Rational& q : ratios) out.push_back(q.value().value_or(0.0));
    return true;
  }
  std::vector<uint32_t> numbers;
  switch (tt::readNumbers(r.source, r.order, e, numbers)) {
    case tt::ValueRead::Ok: out.assign(numbers.begin(), numbers.end()); return true;
    case tt::ValueRead::WrongType:
      if (tt::fieldTypeSize(e.type) == 0 || !(e.valuesInField() || r.has(e.offset, e.valueBytes()))) return false;
      // A width stored in such a type becomes 0 and is then refused by the size check in readPage.
      out.assign(e.count, 0.0);
      return true;
    default: return false;
  }
}

// A value into a field of the page, refused when the field cannot hold it.
template <class T>
bool narrow(double v, T& out) {
  // Written as a negation so that a NaN is refused too. 70000 does not fit a 16-bit field and is
  // refused rather than wrapped; a fraction is cut off, 2.5 becoming 2.
  if (!(v >= 0 && v <= static_cast<double>(std::numeric_limits<T>::max()))) return false;
  out = static_cast<T>(v);
  return true;
}

// Gathers the entries first and evaluates them after the loop, because strips and resolutions
// depend on several tags together. If a tag occurs twice, the later entry wins.
bool readPage(const Reader& r, const tt::Directory& ifd, Page& page) {
  std::vector<double> offsets, counts, v;
  // The TIFF default: all rows in a single strip.
  uint32_t rowsPerStrip = 0xFFFFFFFF;
  // Inches, the TIFF default when the tag is absent.
  uint16_t unit = 2;
  for (uint16_t i = 0; i < ifd.count; ++i) {
    const uint64_t at = ifd.entryAt(i);
    const tt::Entry e = tt::entryAt(r.order, r.f.data() + at);
    const uint16_t tag = e.tag;
    const bool known = tag == tt::kImageWidth || tag == tt::kImageLength || tag == tt::kBitsPerSample ||
                       tag == tt::kCompression || tag == tt::kPhotometric || tag == tt::kFillOrder ||
                       tag == tt::kStripOffsets || tag == tt::kSamplesPerPixel || tag == tt::kRowsPerStrip ||
                       tag == tt::kStripByteCounts || tag == tt::kXResolution || tag == tt::kYResolution ||
                       tag == tt::kT4Options || tag == tt::kResolutionUnit;
    // Other tags are skipped before their values are read, so a damaged private entry does not
    // refuse the page.
    if (!known) continue;
    if (!values(r, e, v) || v.empty()) return false;
    bool fits = true;
    switch (tag) {
      case tt::kImageWidth: fits = narrow(v[0], page.width); break;
      case tt::kImageLength: fits = narrow(v[0], page.height); break;
      // Only the first value counts: a colour page with 8, 8, 8 has 8 bits.
      case tt::kBitsPerSample: fits = narrow(v[0], page.bits); break;
      case tt::kCompression: fits = narrow(v[0], page.compression); break;
      case tt::kPhotometric: fits = narrow(v[0], page.photometric); break;
      case tt::kFillOrder: fits = narrow(v[0], page.fillOrder); break;
      case tt::kStripOffsets: offsets = v; break;
      case tt::kSamplesPerPixel: fits = narrow(v[0], page.samples); break;
      case tt::kRowsPerStrip: fits = narrow(v[0], rowsPerStrip); break;
      case tt::kStripByteCounts: counts = v; break;
      case tt::kXResolution: page.xdpi = v[0]; break;
      case tt::kYResolution: page.ydpi = v[0]; break;
      case tt::kT4Options: fits = narrow(v[0], page.t4Options); break;
      case tt::kResolutionUnit: fits = narrow(v[0], unit); break;
      default: break;
    }
    if (!fits) return false;
  }
  if (page.width == 0 || page.height == 0 || page.width > kMaxSide || page.height > kMaxSide) return false;
  if (offsets.empty() || offsets.size() != counts.size()) return false;
  // Unit 3 is the centimetre: 100 per centimetre become 254 per inch.
  if (unit == 3) {
    page.xdpi *= 2.54;
    page.ydpi *= 2.54;
  }
  // Resolutions that are missing, zero or absurd fall back to those of a fine fax page. The
  // conversion divides by them, so they must not be zero.
  if (!(page.xdpi >= 1 && page.xdpi < 100000)) page.xdpi = 204;
  if (!(page.ydpi >= 1 && page.ydpi < 100000)) page.ydpi = 196;
  if (rowsPerStrip == 0) return false;
  uint32_t left = page.height;
  // 100 rows at 40 per strip give strips of 40, 40 and 20. Strips beyond the last row are ignored;
  // too few leave `left` above zero and refuse the page.
  for (size_t i = 0; i < offsets.size() && left > 0; ++i) {
    const uint64_t at = static_cast<uint64_t>(offsets[i]), n = static_cast<uint64_t>(counts[i]);
    // Must come before the copy below, whose iterators would otherwise run past the file.
    if (!r.has(at, n)) return false;
    Strip s;
    s.rows = std::min(left, rowsPerStrip);
    left -= s.rows;
    s.data.assign(r.f.begin() + static_cast<ptrdiff_t>(at), r.f.begin() + static_cast<ptrdiff_t>(at + n));
    // Fill order 2 stores the first pixel in the lowest bit; reversing each byte here means the
    // conversion need not look at the fill order.
    if (page.fillOrder == 2)
      for (uint8_t& b : s.data) b = faxcodec::reverseBits(b);
    page.strips.push_back(std::move(s));
  }
  return left == 0;
}

}  // namespace

// On false, `pages` may still hold the pages read before the failure.
bool ReadTiffPages(std::span<const uint8_t> file, std::vector<Page>& pages) {
  pages.clear();
  const auto head = tt::parseHeader(file);
  if (!head) return false;
  const Reader r{file, head->order};
  tt::DirectoryWalk walk(r.source, head->order, head->firstDirectory, kMaxPages);
  for (tt::Directory ifd; walk.next(ifd);) {
    Page page;
    if (!readPage(r, ifd, page)) return false;
    pages.push_back(std::move(page));
  }
  // A chain that loops, goes past the page limit or leaves the file is
  // refused whole.
  return walk.end() == tt::DirectoryWalk::End::Zero && !pages.empty();
}

int32_t ConvertTiffToPdf(const std::string& tiff, const std::string& pdf, int32_t* pageCount) {
  // Zero until the very end, so a caller sees a count only for a finished PDF.
  if (pageCount != nullptr) *pageCount = 0;
  if (tiff.empty() || pdf.empty()) return kBadArgument;
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(tiff, bytes) != plat::file::Status::Ok) return kNotTiff;
  if (bytes.size() > kMaxFile) return kTooLarge;
  std::vector<Page> pages;
  if (!ReadTiffPages(bytes, pages)) return kNotTiff;
  plat::pdf::Document doc;
  if (doc.open(pdf) != plat::pdf::Status::Ok) return kWriteFailed;
  doc.setCompress(6);
  for (Page& page : pages) {
    // TIFF compression 3 is T.4, 4 is T.6 and 1 is uncompressed.
    const bool fax = page.compression == 3 || page.compression == 4;
    const bool raw = page.compression == 1 &&
                     ((page.bits == 1 && page.samples == 1) || (page.bits == 8 && (page.samples == 1 || page.samples == 3)));
    if (!fax && !raw) return kUnsupported;
    // Bit 1 of the T.4 options announces uncompressed mode, which is not passed on; fax pages must
    // also be bilevel with one sample.
    if (fax && (page.bits != 1 || page.samples != 1 || (page.compression == 3 && (page.t4Options & 2) != 0)))
      return kUnsupported;
    // Pixels to points, 72 per inch: 2156 rows at 196 per inch are 792 points. The scale set below
    // lets the strips be placed in pixels, even where the two resolutions differ.
    const float w = static_cast<float>(page.width * 72.0 / page.xdpi);
    const float h = static_cast<float>(page.height * 72.0 / page.ydpi);
    if (doc.beginPage(w, h) != plat::pdf::Status::Ok ||
        doc.scale(static_cast<float>(72.0 / page.xdpi), static_cast<float>(72.0 / page.ydpi)) != plat::pdf::Status::Ok)
      return kWriteFailed;
    uint32_t top = 0;
    for (Strip& s : page.strips) {
      plat::pdf::Image img;
      img.width = page.width;
      img.height = s.rows;
      if (fax) {
        img.type = plat::pdf::ImageType::Ccitt;
        // K as the PDF's CCITT filter defines it: negative for T.6, 0 for one-dimensional T.4,
        // positive for mixed one- and two-dimensional lines, which bit 0 of the options marks.
        img.k = page.compression == 4 ? -1 : ((page.t4Options & 1) != 0 ? 1 : 0);
        img.blackIs1 = page.photometric == 1;
      } else {
        img.type = plat::pdf::ImageType::Raw;
        img.bitsPerComponent = page.bits;
        img.components = page.samples;
        if (page.photometric == 0)  // white is zero: PDF grey has black at zero
          for (uint8_t& b : s.data) b = static_cast<uint8_t>(~b);
      }
      img.data = s.data;
      const int handle = doc.openImage(img);
      if (handle < 0) return kUnsupported;
      // PDF counts upwards from the bottom: strips of 40, 40 and 20 rows on a page of 100 are
      // placed at 60, 20 and 0.
      top += s.rows;
      // In pixels of the page: the strip's lower edge, counted from the bottom.
      if (doc.placeImage(handle, 0, static_cast<float>(page.height - top), 1.0f) != plat::pdf::Status::Ok)
        return kWriteFailed;
      doc.closeImage(handle);
    }
    if (doc.endPage() != plat::pdf::Status::Ok) return kWriteFailed;
  }
  if (doc.close() != plat::pdf::Status::Ok) return kWriteFailed;
  if (pageCount != nullptr) *pageCount = static_cast<int32_t>(pages.size());
  return kOk;
}

}  // namespace pdfforge
