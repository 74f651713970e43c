// TIFF pages over libtiff, in memory: the page count and the coding of a
// page, its pixels (strips of bilevel, grey, palette, colour and 16-bit
// CMYK pages read line by line, everything else through libtiff's RGBA
// reader), and a
// one-page file in every coding the kit writes.
#include "kit_internal.h"

#include <plat/file.h>
#include <plat/tiff.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace plat::imagekit::detail {

namespace {

// A file for libtiff: reading from a span or, for a probe, from an open
// file at the places libtiff asks for (a page's head and directory, never
// its strips); writing into a vector.
struct TiffMemory {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<uint8_t>* out = nullptr;
  uint64_t at = 0;
  const plat::file::File* file = nullptr;
  plat::file::File* sink = nullptr;  // writing into a file (also `file`, for libtiff's reads)
  // A page's directory found before: the header is read with its link to
  // the first directory pointing there, so that libtiff's open makes that
  // page current without following the chain to it.
  bool startsAtPage = false;
  uint8_t header[16] = {};
  // The JPEG decoder met the end of a strip's coded data before its lines
  // (libjpeg fills the rest with grey and goes on, as a warning).
  bool jpegDataCut = false;
};

tmsize_t readBytes(TiffMemory& m, void* buf, tmsize_t n) {
  if (m.file) {
    size_t got = 0;
    if (n < 0 || m.file->readSomeAt(m.at, buf, static_cast<size_t>(n), got) != plat::file::Status::Ok) return -1;
    m.at += got;
    return static_cast<tmsize_t>(got);
  }
  size_t have = m.out ? m.out->size() : m.size;
  const uint8_t* base = m.out ? m.out->data() : m.data;
  if (n < 0 || m.at >= have) return 0;
  size_t take = static_cast<size_t>(n) < have - m.at ? static_cast<size_t>(n) : have - m.at;
  std::memcpy(buf, base + m.at, take);
  m.at += take;
  return static_cast<tmsize_t>(take);
}

tmsize_t tiffMemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  const uint64_t from = m->at;
  const tmsize_t got = readBytes(*m, buf, n);
  if (m->startsAtPage && got > 0 && from < sizeof m->header) {
    const uint64_t end = std::min<uint64_t>(from + static_cast<uint64_t>(got), sizeof m->header);
    std::memcpy(buf, m->header + from, static_cast<size_t>(end - from));
  }
  return got;
}

// Makes the open start at the directory at `offset` (one a walk of the
// chain found), by the header's link; false when the header is not a TIFF
// header or the offset does not fit it.
bool startAtDirectory(TiffMemory& m, uint64_t offset) {
  m.at = 0;
  if (readBytes(m, m.header, sizeof m.header) < 8) return false;
  m.at = 0;
  const bool little = m.header[0] == 'I';
  const bool big = m.header[2] == 43 || m.header[3] == 43;
  if (!big && offset > UINT32_MAX) return false;
  const int bytes = big ? 8 : 4, at = big ? 8 : 4;
  for (int i = 0; i < bytes; ++i) {
    const auto b = static_cast<uint8_t>(offset >> (8 * (little ? i : bytes - 1 - i)));
    m.header[at + i] = b;
  }
  m.startsAtPage = true;
  return true;
}
tmsize_t tiffMemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if ((!m->out && !m->sink) || n < 0) return -1;
  size_t end = static_cast<size_t>(m->at) + static_cast<size_t>(n);
  const auto* bytes = static_cast<const uint8_t*>(buf);
  if (m->sink) {
    if (m->sink->writeAt(m->at, bytes, static_cast<size_t>(n)) != plat::file::Status::Ok) return -1;
    m->at = end;
    if (end > m->size) m->size = end;
    return n;
  }
  if (m->at == m->out->size()) {
    m->out->insert(m->out->end(), bytes, bytes + n);  // appended without zeroing first
  } else {
    if (end > m->out->size()) m->out->resize(end);
    std::memcpy(m->out->data() + m->at, bytes, static_cast<size_t>(n));
  }
  m->at = end;
  return n;
}
toff_t tiffMemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  uint64_t size = m->out ? m->out->size() : m->size;
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : size;
  m->at = base + off;
  return m->at;
}
int tiffMemClose(thandle_t) { return 0; }
toff_t tiffMemSize(thandle_t h) {
  auto* m = static_cast<TiffMemory*>(h);
  return m->out ? m->out->size() : m->size;
}
// A file being read is mapped already: libtiff reads it in place.
int tiffMemMap(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (m->out || m->file) return 0;
  *base = const_cast<uint8_t*>(m->data);
  *size = m->size;
  return 1;
}
void tiffMemUnmap(thandle_t, void*, toff_t) {}
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
// Warnings stay quiet too; the JPEG decoder's two of data that ends early
// ("Premature end of JPEG file", "Corrupt JPEG data: premature end of data
// segment") mark the page damaged, as a JPEG file's do.
int tiffWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  if (!user || !module || std::strcmp(module, "JPEGLib") != 0) return 1;
  char text[256];
  std::vsnprintf(text, sizeof text, fmt, ap);
  if (std::strstr(text, "remature end")) static_cast<TiffMemory*>(user)->jpegDataCut = true;
  return 1;
}

// A handle on memory; errors and warnings stay quiet.
class TiffHandle {
 public:
  TiffHandle(TiffMemory& m, const char* mode) {
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    if (o) {
      TIFFOpenOptionsSetErrorHandlerExtR(o, tiffQuiet, nullptr);
      TIFFOpenOptionsSetWarningHandlerExtR(o, tiffWarning, &m);
      TIFFOpenOptionsSetMaxSingleMemAlloc(o, 256 << 20);
      tif_ = TIFFClientOpenExt("memory", mode, &m, tiffMemRead, tiffMemWrite, tiffMemSeek, tiffMemClose, tiffMemSize,
                               tiffMemMap, tiffMemUnmap, o);
      TIFFOpenOptionsFree(o);
    }
  }
  ~TiffHandle() {
    if (tif_) TIFFClose(tif_);
  }
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;
  TIFF* get() const { return tif_; }
  // Closes, flushing what was written; false when libtiff failed.
  bool finish() {
    if (!tif_) return false;
    bool ok = TIFFFlush(tif_) == 1;
    TIFFClose(tif_);
    tif_ = nullptr;
    return ok;
  }

 private:
  TIFF* tif_ = nullptr;
};

// Whether the directory at `at` links to one that does not lie whole in
// the file: a file cut short, whose later pages are lost (libtiff ends the
// chain there as at its last page).  A link back to a directory read before
// (a loop) or to a directory libtiff rejects ends the chain as its last
// page does.
bool linkCutShort(TIFF* t, uint64_t at) {
  if (TIFFIsBigTIFF(t)) return false;
  const auto* m = static_cast<const TiffMemory*>(TIFFClientdata(t));
  std::optional<plat::tiff::FileSource> fromFile;
  std::optional<plat::tiff::MemorySource> fromMemory;
  const plat::tiff::Source* source = nullptr;
  if (m->file) source = &fromFile.emplace(*m->file);
  else source = &fromMemory.emplace(std::span<const uint8_t>(m->data, m->size));
  uint8_t mark[2] = {};
  if (!source->read(0, mark, sizeof mark)) return false;
  const std::optional<plat::tiff::ByteOrder> order = plat::tiff::headerOrder(mark);
  if (!order || at > UINT32_MAX) return false;
  // The last page's directory, then the one it links to.
  plat::tiff::DirectoryWalk walk(*source, *order, static_cast<uint32_t>(at));
  plat::tiff::Directory dir;
  if (!walk.next(dir)) return false;
  walk.next(dir);
  return walk.end() == plat::tiff::DirectoryWalk::End::Outside;
}

// The page count, and where each page's directory lies when `directories`
// is given; 0 when the chain links to a directory past the file's end.
uint32_t tiffPageCount(TIFF* t, std::vector<uint64_t>* directories = nullptr) {
  // The directory chain is walked with a bound, so that a loop ends.
  uint32_t n = 0;
  TIFFSetDirectory(t, 0);
  bool more = false;
  uint64_t last = 0;
  do {
    ++n;
    last = TIFFCurrentDirOffset(t);
    if (directories) directories->push_back(last);
  } while (n < 65535 && (more = TIFFReadDirectory(t) == 1));
  if (!more && n < 65535 && linkCutShort(t, last)) {
    if (directories) directories->clear();
    return 0;
  }
  return n;
}

void tiffDpi(TIFF* t, uint32_t& x, uint32_t& y) {
  float rx = 0, ry = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  x = y = 72;
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &ry) && rx > 0 && ry > 0 &&
      rx < 1e6f && ry < 1e6f) {
    if (unit == RESUNIT_CENTIMETER) rx *= 2.54f, ry *= 2.54f;
    if (unit != RESUNIT_NONE) {
      x = static_cast<uint32_t>(rx + 0.5f);
      y = static_cast<uint32_t>(ry + 0.5f);
      if (!x) x = 72;
      if (!y) y = 72;
    }
  }
}

struct TiffLayout {
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, compression = COMPRESSION_NONE, planar = 1;
  uint16_t extraSamples = 0;
  uint16_t firstExtra = EXTRASAMPLE_UNSPECIFIED;  // what the first extra sample is
  uint16_t inkSet = INKSET_CMYK;
  bool tiled = false;
  uint16_t subH = 2, subV = 2;
  uint32_t options = 0;
};

TiffLayout layoutOf(TIFF* t) {
  TiffLayout l;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bps);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric))
    l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &l.extraSamples, &extra);
  if (l.extraSamples && extra) l.firstExtra = extra[0];
  TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &l.inkSet);
  l.tiled = TIFFIsTiled(t) != 0;
  TIFFGetFieldDefaulted(t, TIFFTAG_YCBCRSUBSAMPLING, &l.subH, &l.subV);
  if (l.compression == COMPRESSION_CCITTFAX3) TIFFGetField(t, TIFFTAG_GROUP3OPTIONS, &l.options);
  return l;
}

// Grey levels, white or black as 0.
bool greyPhotometric(const TiffLayout& l) {
  return l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
}

bool knownCompression(uint16_t c) {
  switch (c) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
    case COMPRESSION_WEBP:
    case COMPRESSION_JBIG: return TIFFIsCODECConfigured(c) != 0;
    default: return false;
  }
}

Coding codingOf(const TiffLayout& l) {
  switch (l.compression) {
    case COMPRESSION_NONE: return Coding::TiffNone;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW: return Coding::TiffCcittRle;
    case COMPRESSION_CCITTFAX3: return l.options & GROUP3OPT_2DENCODING ? Coding::TiffT4TwoD : Coding::TiffT4OneD;
    case COMPRESSION_CCITTFAX4: return Coding::TiffT6;
    case COMPRESSION_PACKBITS: return Coding::TiffPackBits;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
      if (l.photometric != PHOTOMETRIC_YCBCR || l.spp < 3) return Coding::TiffJpeg444;
      if (l.subH <= 1 && l.subV <= 1) return Coding::TiffJpeg444;
      if (l.subV <= 1 && l.subH == 2) return Coding::TiffJpeg422;
      return Coding::TiffJpeg411;
    default: return Coding::TiffLossless;
  }
}

// Pages read line by line: contiguous strips of 1, 2, 4 or 8-bit grey or
// palette, 8-bit RGB, and JPEG pages (decoded to RGB by libtiff).
bool lineReadable(const TiffLayout& l) {
  if (l.tiled || (l.planar != PLANARCONFIG_CONTIG && l.spp > 1)) return false;
  bool greyish = greyPhotometric(l);
  if ((greyish || l.photometric == PHOTOMETRIC_PALETTE) && l.spp == 1)
    return l.bps == 1 || l.bps == 2 || l.bps == 4 || l.bps == 8;
  if (l.photometric == PHOTOMETRIC_RGB && l.spp == 3 && l.bps == 8) return true;
  return l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG && l.spp == 3 && l.bps == 8;
}

// 16-bit CMYK strips, with or without extra samples: libtiff's colour
// reader takes 8-bit inks only, so these are read line by line here.
bool cmyk16Readable(const TiffLayout& l) {
  return !l.tiled && l.planar == PLANARCONFIG_CONTIG && l.photometric == PHOTOMETRIC_SEPARATED &&
         l.inkSet == INKSET_CMYK && l.bps == 16 && l.spp >= 4 && l.spp - l.extraSamples == 4;
}

// One line of 16-bit CMYK samples (native order, as libtiff gives them) as
// RGB: each colour is (1 - ink) x (1 - black), as libtiff composes 8-bit inks.
void cmyk16ToRgb(const uint16_t* px, uint32_t width, uint16_t spp, uint8_t* rgb) {
  for (uint32_t x = 0; x < width; ++x, px += spp) {
    uint64_t white = 65535u - px[3];
    for (int c = 0; c < 3; ++c) {
      uint64_t v = (65535u - px[c]) * white / 65535u;
      rgb[3 * x + c] = static_cast<uint8_t>((v + 128) / 257);
    }
  }
}

uint16_t shownBits(const TiffLayout& l) {
  bool greyish = greyPhotometric(l);
  if (l.photometric == PHOTOMETRIC_PALETTE && l.spp == 1 && l.bps <= 8) return l.bps;
  if (greyish && l.spp - l.extraSamples <= 1) return l.bps > 8 ? 8 : l.bps;
  return 24;
}

bool paletteOf(TIFF* t, const TiffLayout& l, std::vector<Rgb8>& out) {
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) return false;
  uint32_t n = 1u << l.bps;
  // Colour maps are 16-bit; some writers put 8-bit values in them.  A
  // 16-bit value goes to the nearest 8-bit level, so that v * 257 (what the
  // kit writes) reads back as v and other writers' levels are not a step
  // off.
  bool eight = true;
  for (uint32_t i = 0; i < n; ++i) eight = eight && r[i] < 256 && g[i] < 256 && b[i] < 256;
  auto level = [eight](uint16_t v) {
    return static_cast<uint8_t>(eight ? v : (uint32_t{v} * 255 + 32767) / 65535);
  };
  for (uint32_t i = 0; i < n; ++i) out.push_back({level(r[i]), level(g[i]), level(b[i])});
  return true;
}

// The page's directory made current, with the file's page count: 0 reads
// as the first page, a page past the last as the last.  A count known
// already (`chain.pages` not 0) is not taken again; a count taken keeps
// where each directory lies in `chain`.
bool openPage(TIFF* t, uint32_t page, TiffChain& chain) {
  if (chain.pages == 0) {
    auto directories = std::make_shared<std::vector<uint64_t>>();
    chain.pages = tiffPageCount(t, directories.get());
    chain.directories = std::move(directories);
    if (chain.pages == 0) return false;
  }
  if (page == 0) page = 1;
  if (page > chain.pages) page = chain.pages;
  return TIFFSetDirectory(t, static_cast<tdir_t>(page - 1)) == 1;
}

// The page to load made current, as openPage() does, without counting the
// pages: the chain is followed by its links to the page, and only a page
// past the last has the whole chain read to find the last.
bool loadPage(TIFF* t, uint32_t page) {
  if (page == 0) page = 1;
  if (page <= 65535 && TIFFSetDirectory(t, static_cast<tdir_t>(page - 1)) == 1) return true;
  uint32_t pages = tiffPageCount(t);
  return pages > 0 && page > pages && TIFFSetDirectory(t, static_cast<tdir_t>(pages - 1)) == 1;
}

// Opens the file at the page's directory when `chain` knows where it lies
// (true), else at its first page.
bool openAtPage(TiffMemory& m, uint32_t page, const TiffChain& chain, std::optional<TiffHandle>& h) {
  const uint64_t directory = chain.directoryOf(page);
  if (directory && startAtDirectory(m, directory)) {
    h.emplace(m, "r");
    if (h->get()) return true;
  }
  m.startsAtPage = false;
  m.at = 0;
  h.emplace(m, "r");
  return false;
}

}  // namespace

namespace {

Status probeTiff(TiffMemory& m, uint32_t page, TiffChain& chain, Probe& out) {
  std::optional<TiffHandle> h;
  const bool atPage = openAtPage(m, page, chain, h);
  if (!h->get() || (!atPage && !openPage(h->get(), page, chain))) return Status::Corrupt;
  const uint32_t pages = chain.pages;
  TiffLayout l = layoutOf(h->get());
  if (l.width == 0 || l.height == 0) return Status::Corrupt;
  if (!knownCompression(l.compression)) return Status::Format;
  out.kind = Kind::Tiff;
  out.pages = pages;
  PageInfo& p = out.page;
  p.width = l.width;
  p.height = l.height;
  p.bits = shownBits(l);
  tiffDpi(h->get(), p.xDpi, p.yDpi);
  p.coding = codingOf(l);
  p.grey = greyPhotometric(l) && l.spp - l.extraSamples <= 1;
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    std::vector<Rgb8> pal;
    p.grey = paletteOf(h->get(), l, pal);
    for (const Rgb8& c : pal) p.grey = p.grey && c.r == c.g && c.g == c.b;
  }
  return Status::Ok;
}

}  // namespace

Status tiffProbe(std::span<const uint8_t> file, uint32_t page, TiffChain& chain, Probe& out) {
  TiffMemory m{file.data(), file.size()};
  return probeTiff(m, page, chain, out);
}

namespace {

// Reads of an open file, only where libtiff asks.
bool fileMemory(const plat::file::File& file, TiffMemory& m) {
  uint64_t size = 0;
  if (file.size(size) != plat::file::Status::Ok) return false;
  m.size = static_cast<size_t>(size);
  m.file = &file;
  return true;
}

}  // namespace

Status tiffProbeFile(const plat::file::File& file, uint32_t page, TiffChain& chain, Probe& out) {
  TiffMemory m;
  if (!fileMemory(file, m)) return Status::Unreadable;
  return probeTiff(m, page, chain, out);
}

namespace {

bool faxCoded(const TiffLayout& l) {
  return l.compression == COMPRESSION_CCITTRLE || l.compression == COMPRESSION_CCITTRLEW ||
         l.compression == COMPRESSION_CCITTFAX3 || l.compression == COMPRESSION_CCITTFAX4;
}

// MH, MR and MMR code each line in one bit at least: a large fax page whose
// strips hold fewer bits than it has lines claims more than its file holds.
// Pages up to 16 MB decode as they are (a cut page keeps its damaged lines).
bool faxDataTooShort(TIFF* t, const TiffLayout& l) {
  if (!faxCoded(l) || (uint64_t{l.width} + 7) / 8 * l.height <= (16u << 20)) return false;
  uint64_t* counts = nullptr;
  if (!TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts) return false;
  uint64_t bytes = 0;
  for (uint32_t s = 0, n = TIFFNumberOfStrips(t); s < n; ++s) bytes += counts[s];
  return bytes * 8 < l.height;
}

Status loadTiffPage(TiffMemory& m, uint32_t page, const TiffChain& chain, RowSink& sink, const Limits& limits) {
  std::optional<TiffHandle> h;
  const bool atPage = openAtPage(m, page, chain, h);
  TIFF* t = h->get();
  if (!t || (!atPage && !loadPage(t, page))) return Status::Corrupt;
  TiffLayout l = layoutOf(t);
  if (l.width == 0 || l.height == 0) return Status::Corrupt;
  if (!knownCompression(l.compression)) return Status::Format;
  uint32_t xd, yd;
  tiffDpi(t, xd, yd);
  // The page's sides here; its bytes where the depth it decodes at is known
  // (the row sink's, the colour reader's buffer), so that a long bilevel
  // page is not weighed as colour.
  if (!withinLimits(l.width, l.height, 1, limits)) return refuseTooLarge(l.width, l.height, 1, limits);
  if (faxCoded(l) && !faxPageFits(l.width, l.height)) {
    noteTooLarge(l.width, l.height, 1, kMaxFaxPageBytes);
    return Status::TooLarge;
  }
  if (faxDataTooShort(t, l)) return Status::Corrupt;
  if (lineReadable(l)) {
    std::vector<Rgb8> palette;
    RowFormat format = RowFormat::Indexed;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
      if (!paletteOf(t, l, palette)) return Status::Corrupt;
    } else if (l.spp == 1) {
      uint32_t n = 1u << l.bps;
      for (uint32_t i = 0; i < n; ++i) {
        auto v = static_cast<uint8_t>(i * 255 / (n - 1));
        if (l.photometric == PHOTOMETRIC_MINISWHITE) v = static_cast<uint8_t>(255 - v);
        palette.push_back({v, v, v});
      }
      if (l.bps == 8) format = l.photometric == PHOTOMETRIC_MINISBLACK ? RowFormat::Grey : RowFormat::Indexed;
    } else {
      format = RowFormat::Rgb;
      if (l.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    Status s = sink.begin(l.width, l.height, format, format == RowFormat::Indexed ? palette : std::vector<Rgb8>{}, xd,
                          yd);
    if (s != Status::Ok) return s;
    tmsize_t lineSize = TIFFScanlineSize(t);
    uint64_t need = l.spp == 3 ? 3ull * l.width : (static_cast<uint64_t>(l.width) * l.bps + 7) / 8;
    if (lineSize <= 0 || static_cast<uint64_t>(lineSize) < need) return Status::Corrupt;
    std::vector<uint8_t> raw(static_cast<size_t>(lineSize)), row(static_cast<size_t>(l.width) * 3);
    for (uint32_t y = 0; y < l.height; ++y) {
      // Rows the target takes as the file holds them are read into place.
      uint8_t* direct = static_cast<uint64_t>(lineSize) == need ? sink.direct(y) : nullptr;
      if (TIFFReadScanline(t, direct ? direct : raw.data(), y, 0) < 0) return Status::Corrupt;
      if (direct) continue;
      if (l.spp == 3 || l.bps == 8) {
        sink.put(y, raw.data());
        continue;
      }
      if (l.bps == 1 && sink.putPackedBits(y, raw.data())) continue;
      for (uint32_t x = 0; x < l.width; ++x) {
        uint64_t bit = static_cast<uint64_t>(x) * l.bps;
        row[x] = static_cast<uint8_t>((raw[bit / 8] >> (8 - l.bps - bit % 8)) & ((1u << l.bps) - 1));
      }
      sink.put(y, row.data());
    }
    return Status::Ok;
  }
  if (cmyk16Readable(l)) {
    Status s = sink.begin(l.width, l.height, RowFormat::Rgb, {}, xd, yd);
    if (s != Status::Ok) return s;
    tmsize_t lineSize = TIFFScanlineSize(t);
    if (lineSize <= 0 || static_cast<uint64_t>(lineSize) < 2ull * l.spp * l.width) return Status::Corrupt;
    std::vector<uint16_t> raw((static_cast<size_t>(lineSize) + 1) / 2);
    std::vector<uint8_t> row(static_cast<size_t>(l.width) * 3);
    for (uint32_t y = 0; y < l.height; ++y) {
      if (TIFFReadScanline(t, raw.data(), y, 0) < 0) return Status::Corrupt;
      cmyk16ToRgb(raw.data(), l.width, l.spp, row.data());
      sink.put(y, row.data());
    }
    return Status::Ok;
  }
  // Everything else as RGBA, composed on white.
  char message[1024];
  if (!TIFFRGBAImageOK(t, message)) return Status::Format;
  if (!withinLimits(l.width, l.height, 32, limits)) return refuseTooLarge(l.width, l.height, 32, limits);
  Status s = sink.begin(l.width, l.height, RowFormat::Rgb, {}, xd, yd);
  if (s != Status::Ok) return s;
  std::vector<uint32_t> rgba;
  try {
    rgba.assign(static_cast<size_t>(l.width) * l.height, 0);
  } catch (const std::bad_alloc&) {
    return Status::NoMemory;
  }
  if (!TIFFReadRGBAImageOriented(t, l.width, l.height, rgba.data(), ORIENTATION_TOPLEFT, 0)) return Status::Corrupt;
  // The reader gives colour pages' samples premultiplied by alpha, but a
  // grey page's grey as it stands, which an unassociated alpha then
  // multiplies here.  A sum past white (a file whose associated alpha is
  // below its colours) stays white.
  const bool straight = greyPhotometric(l) && l.firstExtra == EXTRASAMPLE_UNASSALPHA;
  auto onWhite = [straight](uint32_t v, uint32_t a) {
    if (straight) v = (v * a + 127) / 255;
    return static_cast<uint8_t>(std::min<uint32_t>(v + (255 - a), 255));
  };
  std::vector<uint8_t> row(static_cast<size_t>(l.width) * 3);
  for (uint32_t y = 0; y < l.height; ++y) {
    const uint32_t* src = &rgba[static_cast<size_t>(y) * l.width];
    for (uint32_t x = 0; x < l.width; ++x) {
      const uint32_t a = TIFFGetA(src[x]);
      row[3 * x] = onWhite(TIFFGetR(src[x]), a);
      row[3 * x + 1] = onWhite(TIFFGetG(src[x]), a);
      row[3 * x + 2] = onWhite(TIFFGetB(src[x]), a);
    }
    sink.put(y, row.data());
  }
  return Status::Ok;
}

// A page whose JPEG data ended early is damaged, however libtiff read it.
Status loadTiff(TiffMemory& m, uint32_t page, const TiffChain& chain, RowSink& sink, const Limits& limits) {
  m.jpegDataCut = false;
  const Status s = loadTiffPage(m, page, chain, sink, limits);
  return s == Status::Ok && m.jpegDataCut ? Status::Corrupt : s;
}

}  // namespace

Status tiffLoad(std::span<const uint8_t> file, uint32_t page, const TiffChain& chain, RowSink& sink,
                const Limits& limits) {
  TiffMemory m{file.data(), file.size()};
  return loadTiff(m, page, chain, sink, limits);
}

Status tiffLoadFile(const plat::file::File& file, uint32_t page, const TiffChain& chain, RowSink& sink,
                    const Limits& limits) {
  TiffMemory m;
  if (!fileMemory(file, m)) return Status::Unreadable;
  return loadTiff(m, page, chain, sink, limits);
}

// --- Writing -----------------------------------------------------------------

namespace {

Status encodeTiff(const PageLines& bmp, Coding coding, uint32_t quality, bool bigEndian, TiffMemory& m) {
  TiffHandle h(m, bigEndian ? "wb" : "wl");
  TIFF* t = h.get();
  if (!t) return Status::WriteFailed;
  uint32_t w = bmp.width, ht = bmp.height;
  uint16_t bits = bmp.bits;
  const uint32_t entries = bits <= 8 ? 1u << bits : 0u;
  bool bilevel = coding == Coding::TiffCcittRle || coding == Coding::TiffT4OneD || coding == Coding::TiffT4TwoD ||
                 coding == Coding::TiffT6;
  bool jpeg = coding == Coding::TiffJpeg444 || coding == Coding::TiffJpeg422 || coding == Coding::TiffJpeg411;
  if ((bilevel && bits != 1) || (jpeg && bits != 8 && bits != 24)) return Status::InvalidArgument;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, ht);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(bmp.xDpi));
  TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(bmp.yDpi));
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, ht);
  uint16_t compression = COMPRESSION_NONE;
  switch (coding) {
    case Coding::TiffLossless: compression = COMPRESSION_LZW; break;
    case Coding::TiffCcittRle: compression = COMPRESSION_CCITTRLE; break;
    case Coding::TiffT4OneD:
    case Coding::TiffT4TwoD: compression = COMPRESSION_CCITTFAX3; break;
    case Coding::TiffT6: compression = COMPRESSION_CCITTFAX4; break;
    case Coding::TiffPackBits: compression = COMPRESSION_PACKBITS; break;
    case Coding::TiffJpeg444:
    case Coding::TiffJpeg422:
    case Coding::TiffJpeg411: compression = COMPRESSION_JPEG; break;
    default: break;
  }
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3)
    TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, coding == Coding::TiffT4TwoD ? GROUP3OPT_2DENCODING : 0u);
  // Pixel layout: bilevel pages black as 1 (min-is-white); grey ramps as
  // grey; other palettes as colour maps; 24 bits as RGB (YCbCr in JPEG).
  bool greyPage = bits <= 8 && greyPalette(bmp);
  std::vector<uint8_t> levels(256);
  for (uint32_t i = 0; i < entries; ++i) levels[i] = bmp.palette[4 * i + 1];
  bool blackIsZeroIndex = bits == 1 && levels[0] <= levels[1];
  enum { kBilevel, kGrey, kPalette, kColour } kind;
  if (bits == 1 && (greyPage || bilevel)) kind = kBilevel;
  else if (bits == 24) kind = kColour;
  else if (greyPage || jpeg) kind = kGrey;
  else kind = kPalette;
  if (jpeg && bits == 8 && !greyPage) return Status::InvalidArgument;
  // A grey ramp of the page's own depth keeps the depth; other greys go to 8 bits.
  bool ramp = greyPage;
  for (uint32_t i = 0; ramp && i < entries; ++i) ramp = levels[i] == i * 255 / (entries - 1);
  uint16_t outBits = kind == kBilevel ? 1 : kind == kColour ? 8 : kind == kGrey ? 8 : bits;
  if (kind == kGrey && bits < 8 && !jpeg && ramp) outBits = bits;
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, outBits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, kind == kColour ? 3 : 1);
  std::vector<uint16_t> map;
  switch (kind) {
    case kBilevel:
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
      break;
    case kGrey: TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK); break;
    case kPalette: {
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      uint32_t n = entries;
      map.resize(3 * n);
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = bmp.palette + 4 * i;
        map[i] = static_cast<uint16_t>(e[2] * 257);
        map[n + i] = static_cast<uint16_t>(e[1] * 257);
        map[2 * n + i] = static_cast<uint16_t>(e[0] * 257);
      }
      TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
      break;
    }
    case kColour:
      if (jpeg) {
        uint16_t sh = coding == Coding::TiffJpeg444 ? 1 : 2, sv = coding == Coding::TiffJpeg411 ? 2 : 1;
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, sh, sv);
      } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      }
      break;
  }
  if (jpeg) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, jpegQuality(quality));
    if (kind == kColour) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  tmsize_t lineSize = TIFFScanlineSize(t);
  if (lineSize <= 0) return Status::WriteFailed;
  // An uncoded page is as long as its lines: a vector grows in one place.
  if (compression == COMPRESSION_NONE && m.out) m.out->reserve(static_cast<size_t>(lineSize) * ht + 4096);
  // The coded lines go out in pieces of 1 MB, not gathered into a buffer
  // as large as the page's one strip.
  TIFFWriteBufferSetup(t, nullptr, 1 << 20);
  std::vector<uint8_t> line(static_cast<size_t>(lineSize) + 8, 0);
  // Plain pointers: a store through a byte pointer may alias a vector's own
  // pointer, which the loops would otherwise load again at every pixel.
  uint8_t* out = line.data();
  const uint8_t* level = levels.data();
  for (uint32_t k = 0; k < ht; ++k) {
    const uint8_t* src = bmp.top + static_cast<ptrdiff_t>(k) * bmp.step;
    switch (kind) {
      case kBilevel: {
        // Black (1) where the pixel is the darker palette entry.
        size_t n = (w + 7) / 8;
        if (blackIsZeroIndex)
          for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(~src[i]);
        else
          std::memcpy(out, src, n);
        if (w % 8) out[n - 1] &= static_cast<uint8_t>(0xFF << (8 - w % 8));
        break;
      }
      case kGrey:
        if (outBits == 8) {
          for (uint32_t x = 0; x < w; ++x) {
            uint32_t idx = bits == 8 ? src[x] : bits == 4 ? (src[x / 2] >> (x & 1 ? 0 : 4)) & 15 : (src[x / 8] >> (7 - (x & 7))) & 1;
            out[x] = level[idx];
          }
        } else {
          // A grey ramp of its own depth: the indices are the levels.
          std::memcpy(out, src, static_cast<size_t>(lineSize));
        }
        break;
      case kPalette: std::memcpy(out, src, static_cast<size_t>(lineSize)); break;
      case kColour:
        if (bmp.rgb) {
          std::memcpy(out, src, 3 * static_cast<size_t>(w));
          break;
        }
        swapRedBlue(out, src, w);
        break;
    }
    if (TIFFWriteScanline(t, line.data(), k, 0) < 0) return Status::WriteFailed;
  }
  if (!TIFFWriteDirectory(t) || !h.finish()) return Status::WriteFailed;
  return Status::Ok;
}

}  // namespace

PageLines linesOf(const Bitmap& bmp) {
  PageLines l;
  l.width = bmp.width();
  l.height = bmp.height();
  l.bits = bmp.bits();
  l.xDpi = bmp.xDpi();
  l.yDpi = bmp.yDpi();
  l.palette = bmp.palette();
  l.top = bmp.line(0);
  l.step = -static_cast<ptrdiff_t>(bmp.stride());
  return l;
}

bool greyPalette(const PageLines& page) {
  uint32_t n = page.bits <= 8 ? 1u << page.bits : 0u;
  if (n == 0) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = page.palette + 4 * i;
    if (e[0] != e[1] || e[1] != e[2]) return false;
  }
  return true;
}

Status tiffEncode(const PageLines& bmp, Coding coding, uint32_t quality, bool bigEndian, std::vector<uint8_t>& out) {
  out.clear();
  TiffMemory m;
  m.out = &out;
  return encodeTiff(bmp, coding, quality, bigEndian, m);
}

Status tiffEncodeFile(const PageLines& bmp, Coding coding, uint32_t quality, plat::file::File& file) {
  TiffMemory m;
  m.file = m.sink = &file;
  return encodeTiff(bmp, coding, quality, false, m);
}

}  // namespace plat::imagekit::detail
