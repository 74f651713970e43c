// The kit's calls: a file's kind by its first bytes, then the format's
// reader or writer; saves through a temporary file moved into place.
#include "kit_internal.h"
#include "kept_probes.h"

#include <plat/file.h>
#include <plat/regular_file.h>

#include <new>
#include <stdexcept>
#include <type_traits>

namespace plat::imagekit {

const char* describe(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::NotFound: return "file not found";
    case Status::Unreadable: return "file cannot be read";
    case Status::Format: return "not a known image format";
    case Status::Corrupt: return "damaged image file";
    case Status::TooLarge: return "image too large";
    case Status::NoMemory: return "out of memory";
    case Status::WriteFailed: return "file cannot be written";
    case Status::InvalidArgument: return "invalid argument";
  }
  return "unknown";
}

Kind kindOf(Coding coding) {
  switch (coding) {
    case Coding::None:
    case Coding::BmpRle: return Kind::Bmp;
    case Coding::Jpeg444:
    case Coding::Jpeg422:
    case Coding::Jpeg411: return Kind::Jpeg;
    case Coding::Png: return Kind::Png;
    default: return Kind::Tiff;
  }
}

namespace detail {

Kind sniff(std::span<const uint8_t> f) {
  if (f.size() >= 2 && f[0] == 'B' && f[1] == 'M') return Kind::Bmp;
  if (f.size() >= 3 && f[0] == 0xFF && f[1] == 0xD8 && f[2] == 0xFF) return Kind::Jpeg;
  if (f.size() >= 8 && f[0] == 0x89 && f[1] == 'P' && f[2] == 'N' && f[3] == 'G') return Kind::Png;
  if (f.size() >= 4 && ((f[0] == 'I' && f[1] == 'I' && (f[2] == 42 || f[2] == 43) && f[3] == 0) ||
                        (f[0] == 'M' && f[1] == 'M' && f[2] == 0 && (f[3] == 42 || f[3] == 43))))
    return Kind::Tiff;
  return Kind::Unknown;
}

}  // namespace detail

namespace {

Status readStatus(plat::file::Status s) {
  switch (s) {
    case plat::file::Status::Ok: return Status::Ok;
    case plat::file::Status::NotFound: return Status::NotFound;
    case plat::file::Status::NoMemory: return Status::NoMemory;
    default: return Status::Unreadable;
  }
}

// Opens `path` for reading only when it names a regular file: the open of
// a pipe would wait for a writer, for ever when none comes, so a pipe,
// device, socket or folder is Unreadable at once, whoever calls the kit.
Status openFile(plat::file::File& f, const std::string& path) {
  return readStatus(plat::file::openRegularRead(f, path));
}

// A file open already, read whole.
template <class Bytes>
Status readFile(const plat::file::File& f, Bytes& out) {
  try {
    return readStatus(plat::file::readWhole(f, out));
  } catch (const std::bad_alloc&) {
    return Status::NoMemory;
  }
}

// A file by its path (only a regular file, see openFile), read whole
// through the open that checked it: the path is opened once, and what
// takes its place meanwhile is not read.
template <class Bytes>
Status readFile(const std::string& path, Bytes& out) {
  plat::file::File f;
  if (const Status s = openFile(f, path); s != Status::Ok) return s;
  return readFile(f, out);
}

// Makes a failed allocation inside a reader or writer a result.
template <class Body>
Status guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Status::NoMemory;
  } catch (const std::length_error&) {
    return Status::TooLarge;
  }
}

bool bilevelCoding(Coding c) {
  return c == Coding::TiffCcittRle || c == Coding::TiffT4OneD || c == Coding::TiffT4TwoD || c == Coding::TiffT6;
}
bool jpegCoding(Coding c) {
  return c == Coding::Jpeg444 || c == Coding::Jpeg422 || c == Coding::Jpeg411 || c == Coding::TiffJpeg444 ||
         c == Coding::TiffJpeg422 || c == Coding::TiffJpeg411;
}

// The bitmap at the depth the coding needs: `bits` when asked for, 1 bit
// for fax codings, 8 (grey palette) or 24 bits for JPEG.
// The depth a page of `bits` (`grey`: of a grey palette) is coded at.
uint16_t codedBits(uint16_t bits, bool grey, const SaveOptions& o) {
  uint16_t want = o.bits ? o.bits : bits;
  if (bilevelCoding(o.coding)) want = 1;
  if (jpegCoding(o.coding)) {
    if (want != 8 && want != 24) want = 24;
    if (want == 8 && bits == 8 && !grey) want = 24;
  }
  return want;
}

Status codedDepth(const Bitmap& in, const SaveOptions& o, Bitmap& scratch, const Bitmap*& use) {
  const uint16_t want = codedBits(in.bits(), in.bits() == 8 && in.greyPalette(), o);
  use = &in;
  if (want == in.bits()) return Status::Ok;
  use = &scratch;
  return convert(in, want, scratch);
}

Status encodeTo(const Bitmap& bitmap, const SaveOptions& options, bool bigEndian, std::vector<uint8_t>& out) {
  if (bitmap.empty()) return Status::InvalidArgument;
  Bitmap scratch;
  const Bitmap* use = nullptr;
  Status s = codedDepth(bitmap, options, scratch, use);
  if (s != Status::Ok) return s;
  switch (kindOf(options.coding)) {
    case Kind::Bmp: return detail::bmpEncode(*use, options.coding == Coding::BmpRle, out);
    case Kind::Jpeg: return detail::jpegEncode(*use, options.coding, options.quality, out);
    case Kind::Png: return detail::pngEncode(*use, out);
    case Kind::Tiff: return detail::tiffEncode(detail::linesOf(*use), options.coding, options.quality, bigEndian, out);
    default: return Status::InvalidArgument;
  }
}

Status writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return plat::file::replaceContent(path, bytes) == plat::file::Status::Ok ? Status::Ok : Status::WriteFailed;
}

// A one-page TIFF file of the lines, coded straight into the temporary file
// that replaces the old one.
Status writeTiffFile(const std::string& path, const PageLines& lines, const SaveOptions& options) {
  Status s = Status::Ok;
  plat::file::Status w = plat::file::replaceContentBy(path, [&](plat::file::File& f) {
    s = detail::tiffEncodeFile(lines, options.coding, options.quality, f);
    return s == Status::Ok ? plat::file::Status::Ok : plat::file::Status::IoError;
  });
  if (s != Status::Ok) return s;
  return w == plat::file::Status::Ok ? Status::Ok : Status::WriteFailed;
}

// The pages of the TIFF file at `path`; none when there is no file.
Status splitTiffFile(const std::string& path, detail::TiffPages& pages) {
  std::vector<uint8_t> old;
  const Status s = readFile(path, old);
  if (s == Status::NotFound) return Status::Ok;
  return s == Status::Ok ? detail::tiffSplit(old, pages) : s;
}

// The TIFF file `from` (no pages when missing) with the pages that
// `code(bigEndian, fresh)` gives in its byte order put in at position
// `page` (kAfterLastPage: after its last), written to `to` (which may be
// `from`) in one write.  Replace puts the one fresh page in place of page
// `page`.  The other pages keep their coded bytes.
template <class Code>
Status putTiffPages(const std::string& from, const std::string& to, PageMode mode, uint32_t page, Code&& code) {
  detail::TiffPages pages;
  Status s = splitTiffFile(from, pages);
  if (s != Status::Ok) return s;
  const size_t count = pages.pages.size();
  if (page == kAfterLastPage) page = static_cast<uint32_t>(count + 1);
  if (page > count + 1) return Status::InvalidArgument;
  std::vector<detail::TiffPage> fresh;
  s = code(pages.bigEndian, fresh);
  if (s != Status::Ok) return s;
  auto at = pages.pages.begin() + static_cast<ptrdiff_t>(page - 1);
  if (mode == PageMode::Replace && page <= count && fresh.size() == 1) *at = std::move(fresh.front());
  else pages.pages.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  std::vector<uint8_t> bytes;
  s = detail::tiffJoin(pages, bytes);
  return s == Status::Ok ? writeFile(to, bytes) : s;
}

// Page `page` (from 1) of a TIFF file inserted or replaced by the one page
// that `code(bigEndian, bytes)` codes.
template <class Code>
Status putTiffPage(const std::string& path, PageMode mode, uint32_t page, Code&& code) {
  if (page == 0) return Status::InvalidArgument;
  return putTiffPages(path, path, mode, page, [&](bool bigEndian, std::vector<detail::TiffPage>& fresh) {
    std::vector<uint8_t> one;
    Status s = code(bigEndian, one);
    if (s != Status::Ok) return s;
    detail::TiffPages split;
    if (detail::tiffSplit(one, split) != Status::Ok || split.pages.empty()) return Status::WriteFailed;
    fresh.push_back(std::move(split.pages.front()));
    return Status::Ok;
  });
}

}  // namespace

Status probeMemory(std::span<const uint8_t> file, uint32_t page, Probe& out) {
  out = Probe{};
  return guarded([&] {
    switch (detail::sniff(file)) {
      case Kind::Bmp: return detail::bmpProbe(file, out);
      case Kind::Jpeg: return detail::jpegProbe(file, out);
      case Kind::Png: return detail::pngProbe(file, out);
      case Kind::Tiff: {
        detail::TiffChain chain;
        return detail::tiffProbe(file, page, chain, out);
      }
      default: return Status::Format;
    }
  });
}

Status probe(const std::string& path, uint32_t page, Probe& out) {
  out = Probe{};
  // The head of a BMP, JPEG or PNG file describes it: its first bytes are
  // tried before the whole file is read.  TIFF directories lie anywhere:
  // libtiff reads them from the file where they lie, without the strips;
  // a file shorter than the head is all there, and read from it.
  constexpr size_t kHead = 64 * 1024;
  plat::file::File f;
  if (const Status o = openFile(f, path); o != Status::Ok) return o == Status::NotFound ? o : Status::Unreadable;
  // The state of the file before any of it is read: a TIFF probe kept for
  // that state answers without reading it again.
  const std::optional<plat::file::Identity> id = plat::file::identityOf(f.fd());
  const timespec readAt = plat::file::realTimeNow();
  if (id && detail::keptProbe(*id, page, out)) return Status::Ok;
  std::vector<uint8_t> head(kHead);
  size_t got = 0;
  if (f.readSomeAt(0, head.data(), head.size(), got) != plat::file::Status::Ok) return Status::Unreadable;
  head.resize(got);
  Kind kind = detail::sniff(head);
  if (kind == Kind::Unknown) return Status::Format;
  if (kind == Kind::Tiff) {
    // Another page of a file probed before: its page count stands, and
    // the page is read at its directory.
    detail::TiffChain chain = id ? detail::keptChain(*id) : detail::TiffChain{};
    const Status s = guarded([&] {
      return got < kHead ? detail::tiffProbe(head, page, chain, out) : detail::tiffProbeFile(f, page, chain, out);
    });
    if (id && s == Status::Ok) detail::keepProbe(*id, readAt, page, out, chain.directories);
    return s;
  }
  if (kind != Kind::Tiff && (got < kHead || probeMemory(head, page, out) == Status::Ok))
    return got < kHead ? probeMemory(head, page, out) : Status::Ok;
  // The head did not tell: the whole file, through the same open.
  std::vector<uint8_t> bytes;
  const Status s = readFile(f, bytes);
  return s == Status::Ok ? probeMemory(bytes, page, out) : s;
}

Status loadMemory(std::span<const uint8_t> file, uint32_t page, uint16_t bits, Bitmap& out, const Limits& limits) {
  // The bitmap's memory is reused for the page; a failure leaves it empty.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
    out.clear();
    return Status::InvalidArgument;
  }
  Status s = guarded([&] {
    detail::RowSink sink(out, bits, limits);
    switch (detail::sniff(file)) {
      case Kind::Bmp: return detail::bmpLoad(file, sink);
      case Kind::Jpeg: return detail::jpegLoad(file, sink);
      case Kind::Png: return detail::pngLoad(file, sink);
      case Kind::Tiff: return detail::tiffLoad(file, page, {}, sink, limits);
      default: return Status::Format;
    }
  });
  if (s != Status::Ok) out.clear();
  return s;
}

namespace {

// Opens `path` once for a page's load.  A TIFF file is left open in
// `inPlace` when it is over 16 MB, so that its page is read where its
// directories and strips lie and a page of a long colour document costs its
// own bytes, not the whole file's, and when a probe of the file in the same
// state found where the page's directory lies (`chain`), so that a page of
// a long document costs neither the walk to it nor the whole file.  Any
// other file is read whole into `fileBytes`, where a smaller TIFF file's
// directories are walked faster.
Status openForLoad(const std::string& path, uint32_t page, plat::file::File& inPlace,
                   plat::memory::BlockBytes& fileBytes, detail::TiffChain& chain, bool& readInPlace) {
  constexpr uint64_t kReadWhole = 16u << 20;
  readInPlace = false;
  plat::file::File f;
  if (const Status o = openFile(f, path); o != Status::Ok) return o;
  uint8_t head[4] = {};
  size_t got = 0;
  uint64_t size = 0;
  if (f.readSomeAt(0, head, sizeof head, got) != plat::file::Status::Ok || f.size(size) != plat::file::Status::Ok)
    return Status::Unreadable;
  if (detail::sniff({head, got}) == Kind::Tiff) {
    if (const std::optional<plat::file::Identity> id = plat::file::identityOf(f.fd())) chain = detail::keptChain(*id);
    if (size > kReadWhole || chain.directoryOf(page)) {
      inPlace = std::move(f);
      readInPlace = true;
      return Status::Ok;
    }
  }
  return readFile(f, fileBytes);
}

}  // namespace

Status load(const std::string& path, uint32_t page, uint16_t bits, Bitmap& out, const Limits& limits,
            plat::memory::BlockBytes& fileBytes) {
  plat::file::File inPlace;
  detail::TiffChain chain;
  bool readInPlace = false;
  Status s = openForLoad(path, page, inPlace, fileBytes, chain, readInPlace);
  if (s == Status::Ok && !readInPlace && detail::sniff(fileBytes) != Kind::Tiff)
    return loadMemory(fileBytes, page, bits, out, limits);
  if (s == Status::Ok && bits != 1 && bits != 4 && bits != 8 && bits != 24) s = Status::InvalidArgument;
  if (s == Status::Ok) {
    s = guarded([&] {
      detail::RowSink sink(out, bits, limits);
      return readInPlace ? detail::tiffLoadFile(inPlace, page, chain, sink, limits)
                         : detail::tiffLoad(fileBytes, page, chain, sink, limits);
    });
  }
  if (s != Status::Ok) out.clear();
  return s;
}

Status loadInto(const std::string& path, uint32_t page, const Rows& rows, const Limits& limits,
                plat::memory::BlockBytes& fileBytes, uint32_t& xDpi, uint32_t& yDpi) {
  plat::file::File inPlace;
  detail::TiffChain chain;
  bool readInPlace = false;
  Status s = openForLoad(path, page, inPlace, fileBytes, chain, readInPlace);
  if (s != Status::Ok) return s;
  if (!readInPlace && detail::sniff(fileBytes) != Kind::Tiff) return Status::Format;
  detail::RowSink sink(rows, limits);
  s = guarded([&] {
    return readInPlace ? detail::tiffLoadFile(inPlace, page, chain, sink, limits)
                       : detail::tiffLoad(fileBytes, page, chain, sink, limits);
  });
  xDpi = sink.xDpi();
  yDpi = sink.yDpi();
  return s;
}

Status load(const std::string& path, uint32_t page, uint16_t bits, Bitmap& out, const Limits& limits) {
  plat::memory::BlockBytes bytes;
  return load(path, page, bits, out, limits, bytes);
}

Status encode(const Bitmap& bitmap, const SaveOptions& options, std::vector<uint8_t>& out) {
  return guarded([&] { return encodeTo(bitmap, options, false, out); });
}

Status save(const std::string& path, const Bitmap& bitmap, const SaveOptions& options, PageMode mode, uint32_t page) {
  return guarded([&]() -> Status {
    bool tiff = kindOf(options.coding) == Kind::Tiff;
    if (tiff && mode == PageMode::NewFile) {
      if (bitmap.empty()) return Status::InvalidArgument;
      Bitmap scratch;
      const Bitmap* use = nullptr;
      Status s = codedDepth(bitmap, options, scratch, use);
      if (s != Status::Ok) return s;
      return writeTiffFile(path, detail::linesOf(*use), options);
    }
    if (!tiff || mode == PageMode::NewFile) {
      std::vector<uint8_t> bytes;
      Status s = encodeTo(bitmap, options, false, bytes);
      return s == Status::Ok ? writeFile(path, bytes) : s;
    }
    return putTiffPage(path, mode, page, [&](bool bigEndian, std::vector<uint8_t>& one) {
      return encodeTo(bitmap, options, bigEndian, one);
    });
  });
}

bool savesLines(const PageLines& lines, const SaveOptions& options) {
  const uint16_t bits = lines.bits;
  if (kindOf(options.coding) != Kind::Tiff || !lines.top || lines.width == 0 || lines.height == 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  if (bits <= 8 && !lines.palette) return false;
  return codedBits(bits, bits == 8 && detail::greyPalette(lines), options) == bits;
}

Status saveLines(const std::string& path, const PageLines& lines, const SaveOptions& options, PageMode mode,
                 uint32_t page) {
  if (!savesLines(lines, options)) return Status::InvalidArgument;
  // The resolution as a bitmap holds it: whole pixels per metre, 72 dpi for none.
  PageLines use = lines;
  const auto heldDpi = [](uint32_t dpi) { return dpiFromPpm(static_cast<int32_t>(dpi ? ppmFromDpi(dpi) : 2835)); };
  use.xDpi = heldDpi(lines.xDpi);
  use.yDpi = heldDpi(lines.yDpi);
  return guarded([&]() -> Status {
    if (mode == PageMode::NewFile) return writeTiffFile(path, use, options);
    return putTiffPage(path, mode, page, [&](bool bigEndian, std::vector<uint8_t>& one) {
      return detail::tiffEncode(use, options.coding, options.quality, bigEndian, one);
    });
  });
}

Status insertEncoded(const std::string& from, const std::string& to, std::span<const std::vector<uint8_t>> coded,
                     const SaveOptions& options, uint32_t page) {
  return guarded([&]() -> Status {
    if (kindOf(options.coding) != Kind::Tiff) return Status::InvalidArgument;
    return putTiffPages(from, to, PageMode::Insert, page, [&](bool bigEndian, std::vector<detail::TiffPage>& fresh) {
      fresh.reserve(coded.size());
      for (const std::vector<uint8_t>& one : coded) {
        if (detail::sniff(one) != Kind::Tiff) return Status::InvalidArgument;
        detail::TiffPages split;
        Status s = detail::tiffSplit(one, split);
        if (s != Status::Ok) return s;
        if (split.pages.size() != 1) return Status::InvalidArgument;
        if (split.bigEndian != bigEndian) {
          // Coded in the other byte order: decoded at its depth and coded
          // in the file's, as save() codes a page for this file.
          Probe p;
          Bitmap bitmap;
          std::vector<uint8_t> again;
          if ((s = probeMemory(one, 1, p)) != Status::Ok ||
              (s = loadMemory(one, 1, p.page.bits, bitmap)) != Status::Ok ||
              (s = encodeTo(bitmap, options, bigEndian, again)) != Status::Ok ||
              (s = detail::tiffSplit(again, split)) != Status::Ok)
            return s;
        }
        fresh.push_back(std::move(split.pages.front()));
      }
      return Status::Ok;
    });
  });
}

Status deletePage(const std::string& path, uint32_t page) {
  return guarded([&]() -> Status {
    std::vector<uint8_t> old;
    Status s = readFile(path, old);
    if (s != Status::Ok) return s;
    if (detail::sniff(old) != Kind::Tiff) return Status::Format;
    detail::TiffPages pages;
    s = detail::tiffSplit(old, pages);
    if (s != Status::Ok) return s;
    if (page == 0 || page > pages.pages.size() || pages.pages.size() < 2) return Status::InvalidArgument;
    pages.pages.erase(pages.pages.begin() + static_cast<ptrdiff_t>(page - 1));
    std::vector<uint8_t> bytes;
    s = detail::tiffJoin(pages, bytes);
    return s == Status::Ok ? writeFile(path, bytes) : s;
  });
}

}  // namespace plat::imagekit
