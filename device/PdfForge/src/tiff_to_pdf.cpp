#include "tiff_to_pdf.h"

#include <faxcodec/tiff_layout.h>

#include <plat/file.h>
#include <plat/pdf.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace pdfforge {

namespace {

namespace tt = faxcodec::tiff;

constexpr size_t kMaxFile = size_t{512} << 20;
constexpr uint32_t kMaxPages = 10000;
constexpr uint32_t kMaxStrips = 100000;
constexpr uint32_t kMaxSide = 1u << 20;

struct Reader {
  std::span<const uint8_t> f;
  faxcodec::ByteOrder order;

  bool has(uint64_t at, uint64_t n) const { return at <= f.size() && n <= f.size() - at; }
  uint16_t u16(uint64_t at) const { return order.get16(f.data() + at); }
  uint32_t u32(uint64_t at) const { return order.get32(f.data() + at); }
};

size_t typeSize(uint16_t type) {
  switch (type) {
    case tt::kByte:
    case tt::kAscii:
    case tt::kSByte:
    case tt::kUndefined: return 1;
    case tt::kShort:
    case tt::kSShort: return 2;
    case tt::kLong:
    case tt::kSLong:
    case tt::kFloat: return 4;
    case tt::kRational:
    case tt::kSRational:
    case tt::kDouble: return 8;
    default: return 0;
  }
}

// The values of one entry as numbers (rationals as their quotient).
bool values(const Reader& r, uint64_t entry, std::vector<double>& out) {
  const uint16_t type = r.u16(entry + 2);
  const uint32_t count = r.u32(entry + 4);
  const size_t size = typeSize(type);
  if (size == 0 || count > kMaxStrips) return false;
  const uint64_t bytes = uint64_t{size} * count;
  const uint64_t at = bytes <= 4 ? entry + 8 : r.u32(entry + 8);
  if (!r.has(at, bytes)) return false;
  out.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t p = at + uint64_t{i} * size;
    switch (type) {
      case tt::kByte:
      case tt::kUndefined: out.push_back(r.f[p]); break;
      case tt::kShort: out.push_back(r.u16(p)); break;
      case tt::kLong: out.push_back(r.u32(p)); break;
      case tt::kRational: {
        const uint32_t d = r.u32(p + 4);
        out.push_back(d == 0 ? 0.0 : static_cast<double>(r.u32(p)) / d);
        break;
      }
      default: out.push_back(0); break;
    }
  }
  return true;
}

uint8_t reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

bool readPage(const Reader& r, uint64_t ifd, Page& page, uint64_t& next) {
  if (!r.has(ifd, 2)) return false;
  const uint16_t entries = r.u16(ifd);
  if (!r.has(ifd + 2, uint64_t{entries} * 12 + 4)) return false;
  std::vector<double> offsets, counts, v;
  uint32_t rowsPerStrip = 0xFFFFFFFF;
  uint16_t unit = 2;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint64_t e = ifd + 2 + uint64_t{i} * 12;
    const uint16_t tag = r.u16(e);
    const bool known = tag == tt::kImageWidth || tag == tt::kImageLength || tag == tt::kBitsPerSample ||
                       tag == tt::kCompression || tag == tt::kPhotometric || tag == tt::kFillOrder ||
                       tag == tt::kStripOffsets || tag == tt::kSamplesPerPixel || tag == tt::kRowsPerStrip ||
                       tag == tt::kStripByteCounts || tag == tt::kXResolution || tag == tt::kYResolution ||
                       tag == tt::kT4Options || tag == tt::kResolutionUnit;
    if (!known) continue;
    if (!values(r, e, v) || v.empty()) return false;
    switch (tag) {
      case tt::kImageWidth: page.width = static_cast<uint32_t>(v[0]); break;
      case tt::kImageLength: page.height = static_cast<uint32_t>(v[0]); break;
      case tt::kBitsPerSample: page.bits = static_cast<uint16_t>(v[0]); break;
      case tt::kCompression: page.compression = static_cast<uint16_t>(v[0]); break;
      case tt::kPhotometric: page.photometric = static_cast<uint16_t>(v[0]); break;
      case tt::kFillOrder: page.fillOrder = static_cast<uint16_t>(v[0]); break;
      case tt::kStripOffsets: offsets = v; break;
      case tt::kSamplesPerPixel: page.samples = static_cast<uint16_t>(v[0]); break;
      case tt::kRowsPerStrip: rowsPerStrip = static_cast<uint32_t>(v[0]); break;
      case tt::kStripByteCounts: counts = v; break;
      case tt::kXResolution: page.xdpi = v[0]; break;
      case tt::kYResolution: page.ydpi = v[0]; break;
      case tt::kT4Options: page.t4Options = static_cast<uint32_t>(v[0]); break;
      case tt::kResolutionUnit: unit = static_cast<uint16_t>(v[0]); break;
      default: break;
    }
  }
  next = r.u32(ifd + 2 + uint64_t{entries} * 12);
  if (page.width == 0 || page.height == 0 || page.width > kMaxSide || page.height > kMaxSide) return false;
  if (offsets.empty() || offsets.size() != counts.size()) return false;
  if (unit == 3) {
    page.xdpi *= 2.54;
    page.ydpi *= 2.54;
  }
  if (!(page.xdpi >= 1 && page.xdpi < 100000)) page.xdpi = 204;
  if (!(page.ydpi >= 1 && page.ydpi < 100000)) page.ydpi = 196;
  if (rowsPerStrip == 0) return false;
  uint32_t left = page.height;
  for (size_t i = 0; i < offsets.size() && left > 0; ++i) {
    const uint64_t at = static_cast<uint64_t>(offsets[i]), n = static_cast<uint64_t>(counts[i]);
    if (!r.has(at, n)) return false;
    Strip s;
    s.rows = std::min(left, rowsPerStrip);
    left -= s.rows;
    s.data.assign(r.f.begin() + static_cast<ptrdiff_t>(at), r.f.begin() + static_cast<ptrdiff_t>(at + n));
    if (page.fillOrder == 2)
      for (uint8_t& b : s.data) b = reversed(b);
    page.strips.push_back(std::move(s));
  }
  return left == 0;
}

}  // namespace

bool ReadTiffPages(std::span<const uint8_t> file, std::vector<Page>& pages) {
  pages.clear();
  if (file.size() < 8) return false;
  Reader r{file, faxcodec::kLittleEndian};
  if (file[0] == 'M' && file[1] == 'M') r.order = faxcodec::kBigEndian;
  else if (file[0] != 'I' || file[1] != 'I') return false;
  if (r.u16(2) != 42) return false;
  uint64_t ifd = r.u32(4);
  std::set<uint64_t> seen;
  while (ifd != 0) {
    if (!seen.insert(ifd).second || pages.size() >= kMaxPages) return false;
    Page page;
    uint64_t next = 0;
    if (!readPage(r, ifd, page, next)) return false;
    pages.push_back(std::move(page));
    ifd = next;
  }
  return !pages.empty();
}

int32_t ConvertTiffToPdf(const std::string& tiff, const std::string& pdf, int32_t* pageCount) {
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
    const bool fax = page.compression == 3 || page.compression == 4;
    const bool raw = page.compression == 1 &&
                     ((page.bits == 1 && page.samples == 1) || (page.bits == 8 && (page.samples == 1 || page.samples == 3)));
    if (!fax && !raw) return kUnsupported;
    if (fax && (page.bits != 1 || page.samples != 1 || (page.compression == 3 && (page.t4Options & 2) != 0)))
      return kUnsupported;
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
