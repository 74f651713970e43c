// LoadTiffPage: walks the image file directories of a TIFF file in either
// byte order to the current page, reads its tags and decodes its strips
// into the RawPage file.
#include <faxcodec/bit_reverse.h>
#include <plat/tiff.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "page_coding.h"
#include "page_files.h"

namespace pageglass {

namespace {

constexpr char kTiffOpen[] = "Open";
constexpr char kBadTiff[] = "Cannot Open This TIFF File !";
// These bounds limit what a file can make the reader hold or walk. Too many entries are a tag
// error, too many strips refuse the page, and a directory chain past the last bound counts as one
// that never ends.
constexpr size_t kMaxEntries = 64;
constexpr size_t kMaxStrips = 1024;
constexpr uint32_t kMaxIfds = 4096;

// The tags of one page's directory.
struct TiffIfd {
  // The initial values stand for tags the directory does not have. A missing width stays 0 and
  // missing strip offsets stay empty, and LoadTiffPage refuses both, while a missing compression
  // stays 0 and is read as uncompressed.
  uint32_t width = 0;
  uint32_t length = 0;
  uint32_t bitsPerSample = 1;
  uint32_t compression = 0;
  uint32_t photometric = 0;
  uint32_t fillOrder = 1;
  std::vector<uint32_t> stripOffsets, stripByteCounts;
  uint32_t xResolution = 200;
  uint32_t yResolution = 200;
  uint32_t t4Options = 0;
  uint32_t samplesPerPixel = 1;
  uint32_t t6Options = 0;
  uint32_t pageNumber = 0;
  bool tooManyStrips = false;
};

// TagError means walkIfds has already shown a box, so the caller stays quiet. BadFile has not been
// told yet, and the caller shows the message.
enum class Walk { Ok, TagError, BadFile };

// The page tags of one directory, each value read through the typed
// readers.  A strip list over the bound marks the page (and is not read);
// a resolution that is no RATIONAL, or whose denominator is 0, keeps its
// default.
bool readTags(const plat::tiff::Source& file, plat::tiff::ByteOrder order, const std::vector<uint8_t>& entries,
              uint16_t count, TiffIfd& ifd) {
  using tiff::ValueRead;
  auto list = [&](const tiff::Entry& e, std::vector<uint32_t>& out) {
    switch (tiff::readNumbers(file, order, e, out, kMaxStrips)) {
      case ValueRead::Ok: return true;
      // This returns true so that the remaining tags are still read. LoadTiffPage refuses the page
      // later by the flag.
      case ValueRead::TooMany: ifd.tooManyStrips = true; return true;
      default: return false;
    }
  };
  std::vector<tiff::Rational> ratio;
  // Only a value lying outside the file is a failure here. The division drops the fraction, so
  // 2039/10 counts as 203.
  auto resolution = [&](const tiff::Entry& e, uint32_t& out) {
    const ValueRead read = tiff::readRationals(file, order, e, ratio);
    if (read == ValueRead::Outside) return false;
    if (read == ValueRead::Ok && !ratio.empty() && ratio[0].denominator != 0)
      out = ratio[0].numerator / ratio[0].denominator;
    return true;
  };
  for (uint16_t i = 0; i < count; ++i) {
    const tiff::Entry e = tiff::entryAt(order, &entries[size_t(i) * tiff::kEntryBytes]);
    const uint32_t value = tiff::fieldValue(order, e);
    bool ok = true;
    switch (e.tag) {
      case tiff::kImageWidth: ifd.width = value; break;
      case tiff::kImageLength: ifd.length = value; break;
      // A field with several values, such as one depth for each colour sample, becomes 0 and so
      // fails the later test for exactly 1 bit.
      case tiff::kBitsPerSample: ifd.bitsPerSample = e.count == 1 ? value : 0; break;
      case tiff::kCompression: ifd.compression = value; break;
      case tiff::kPhotometric: ifd.photometric = value; break;
      case tiff::kFillOrder: ifd.fillOrder = value; break;
      case tiff::kStripOffsets: ok = list(e, ifd.stripOffsets); break;
      case tiff::kSamplesPerPixel: ifd.samplesPerPixel = value; break;
      case tiff::kStripByteCounts: ok = list(e, ifd.stripByteCounts); break;
      case tiff::kXResolution: ok = resolution(e, ifd.xResolution); break;
      case tiff::kYResolution: ok = resolution(e, ifd.yResolution); break;
      case tiff::kT4Options: ifd.t4Options = e.offset; break;
      case tiff::kT6Options: ifd.t6Options = e.offset; break;
      case tiff::kPageNumber: ifd.pageNumber = e.offset; break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

// Counts the pages (page 1 only), walks to page `page` and reads its tags.
Walk walkIfds(File& f, bool bigEndian, int page, std::optional<int>& pageCount, TiffIfd& ifd, const Boxes& boxes) {
  namespace dir = plat::tiff;
  const dir::FileSource source(f);
  const plat::tiff::ByteOrder order{bigEndian};
  uint8_t header[dir::kHeaderBytes];
  if (!source.read(0, header, sizeof header)) return Walk::BadFile;
  // The header's last four bytes hold the offset of the first directory, in the file's own byte
  // order.
  const uint32_t first = order.get32(header + 4);
  dir::Directory d;
  // Counting walks the whole chain, so it is done for page 1 alone. For later pages pageCount
  // stays empty and Viewer::apply keeps the count it has.
  if (page == 1) {
    dir::DirectoryWalk walk(source, order, first, kMaxIfds, kMaxEntries);
    // The loop body is empty on purpose: the walk does the counting, and d is left for the message
    // below.
    while (walk.next(d)) {
    }
    switch (walk.end()) {
      case dir::DirectoryWalk::End::Limit:
      case dir::DirectoryWalk::End::Loop:  // a chain that loops goes on past any limit
        boxes.formatted("Tag Error", "ploop = %04X", unsigned(kMaxIfds));
        return Walk::TagError;
      case dir::DirectoryWalk::End::TooManyEntries:
        boxes.formatted("Tag Error", "IFD = %08lX", static_cast<unsigned long>(d.offset));
        return Walk::TagError;
      case dir::DirectoryWalk::End::Outside: return Walk::BadFile;
      default: break;
    }
    if (walk.walked() == 0) return Walk::BadFile;
    pageCount = int(walk.walked());
  }
  std::vector<uint8_t> entries;
  uint32_t at = first;
  // The walk starts over at the first directory, and hop is the number of the page being read. For
  // page 3 the loop reads three directories and stops with the third one's entries.
  for (int hop = 1;; ++hop) {
    switch (dir::readDirectory(source, order, at, d, &entries, kMaxEntries)) {
      case dir::DirectoryRead::Outside: return Walk::BadFile;
      case dir::DirectoryRead::TooManyEntries:
        boxes.formatted(bigEndian ? "エラー情報" : "Tag Error", "IFD = %08lX", static_cast<unsigned long>(at));
        return Walk::TagError;
      case dir::DirectoryRead::Ok: break;
    }
    // When the chain ends early, the last directory is used, so asking for page 5 of a three-page
    // file gives page 3. The kMaxIfds test ends a looping chain here, since the check for loops
    // above runs for page 1 alone.
    if (hop >= page || d.next == 0 || uint32_t(hop) >= kMaxIfds) break;
    at = d.next;
  }
  return readTags(source, order, entries, d.count, ifd) ? Walk::Ok : Walk::BadFile;
}

// The two directory readers: 0 on success, a tag error reported, or a file
// that cannot be read.
Walk ReadTiffIfdIntel(File& f, int page, std::optional<int>& pageCount, TiffIfd& ifd, const Boxes& boxes) {
  return walkIfds(f, false, page, pageCount, ifd, boxes);
}

Walk ReadTiffIfdMotorola(File& f, int page, std::optional<int>& pageCount, TiffIfd& ifd, const Boxes& boxes) {
  return walkIfds(f, true, page, pageCount, ifd, boxes);
}

// Resolutions near the fax resolutions count as them.
uint32_t resolutionBand(uint32_t r) {
  // Each band is open to about a tenth on either side, so the common fax values 204 and 196 both
  // become 200, and 98 becomes 100. Anything outside the bands is returned as it is.
  if (r >= 91 && r <= 109) return 100;
  if (r >= 181 && r <= 219) return 200;
  if (r >= 361 && r <= 439) return 400;
  return r;
}

// The value is clamped, not cut to 16 bits: 70000 becomes 65535 where a plain cast would give
// 4464. The lower bound of 1 matters because printedSize divides by it.
uint16_t storedResolution(uint32_t r) { return uint16_t(std::clamp<uint32_t>(r, 1, 0xFFFF)); }

// Lines written as decoded, twice, or every second one, so that pixels come
// out square.
enum class LineRepeat { Once, Twice, EverySecond };

// A standard fax page of 204 by 98 falls into bands 200 and 100, so its lines are written twice.
// 200 by 400 drops every second line, and equal bands or other pairs leave the lines alone.
LineRepeat squarePixels(uint32_t x, uint32_t y) {
  x = resolutionBand(x);
  y = resolutionBand(y);
  if ((x == 200 && y == 100) || (x == 400 && y == 200)) return LineRepeat::Twice;
  if ((x == 200 && y == 400) || (x == 100 && y == 200)) return LineRepeat::EverySecond;
  return LineRepeat::Once;
}

// Writes RawPage lines, at most 65,535 of them.
class RawPageWriter {
 public:
  // The writer keeps a reference to the file, which must stay open for as long as lines are put.
  RawPageWriter(File& f, uint32_t width) : f_(f), width_(width), bytes_(rawLineBytes(width)) {}
  // The caller must supply at least bytes_ readable bytes. The line is copied because decodeStrips
  // may put the same one twice, and inverting it in place would undo itself the second time.
  void put(const uint8_t* line, bool invert) {
    // Surplus lines are dropped silently, so lines() fits the 16-bit page height.
    if (lines_ >= kMaxPageSide) return;
    line_.assign(line, line + bytes_);
    if (invert) {
      for (uint8_t& b : line_) b = uint8_t(~b);
    }
    // This must follow the inversion, which turns zero padding bits past the right edge into ones.
    clearPadding(line_.data(), width_, bytes_);
    // Only a line that was written counts, so a disk that takes nothing leaves lines() at 0 and
    // LoadTiffPage reports a failure.
    if (isOk(f_.write(line_.data(), bytes_))) ++lines_;
  }
  uint32_t lines() const { return lines_; }

 private:
  File& f_;
  uint32_t width_;
  size_t bytes_;
  std::vector<uint8_t> line_;
  uint32_t lines_ = 0;
};

// The codec mode of a TIFF compression, or nothing for one the viewer does
// not decode.
std::optional<uint8_t> codecModeOf(const TiffIfd& ifd) {
  uint8_t mode;
  switch (ifd.compression) {
    case 2: mode = CODEC_MH_NOEOL_LSB; break;
    // Bit 0 of the T4 options marks two-dimensional coding, which is MR; without it the strip is
    // plain MH.
    case 3: mode = (ifd.t4Options & 1) ? CODEC_MR_LSB : CODEC_MH_LSB; break;
    case 4: mode = CODEC_MMR_LSB; break;
    case 9:
    case 34661: mode = CODEC_JBIG_LSB; break;
    case 32773: return CODEC_PACKBITS;  // bytes: no bit order
    default: return std::nullopt;
  }
  // The LSB-first constants above must each be followed directly by their MSB-first twin. Fill
  // order 1 means the most significant bit comes first and selects that twin.
  return uint8_t(mode + (ifd.fillOrder == 1 ? 1 : 0));
}

void decodeStrips(const FileContext& ctx, File& src, const TiffIfd& ifd, uint8_t mode, RawPageWriter& out) {
  const LineRepeat repeat = squarePixels(ifd.xResolution, ifd.yResolution);
  // Photometric 0 means that zero bits are white, which is how the raw page is kept. Any other
  // value has its bits flipped.
  const bool invert = ifd.photometric != 0;
  WorkBuffers work(ifd.width);
  DecodeSetup setup;
  setup.mode = mode;
  setup.width = uint16_t(ifd.width);
  setup.height = ifd.length;
  // The codec hands over lines in batches, pitch bytes apart, and the repeat rule decides how many
  // times each reaches the writer.
  auto sink = [&](const uint8_t* lines, size_t count, size_t pitch) {
    for (size_t i = 0; i < count; ++i) {
      if (repeat == LineRepeat::EverySecond && (i & 1)) continue;
      out.put(lines + i * pitch, invert);
      if (repeat == LineRepeat::Twice) out.put(lines + i * pitch, invert);
    }
  };
  for (size_t s = 0; s < ifd.stripOffsets.size(); ++s) {
    CodedSource source;
    source.file = &src;
    // A strip without a byte count, or one whose seek fails, is given zero bytes to read, so the
    // data of something else is not decoded in its place.
    source.remaining = s < ifd.stripByteCounts.size() ? ifd.stripByteCounts[s] : 0;
    if (!isOk(src.seek(ifd.stripOffsets[s]))) source.remaining = 0;
    if (mode == CODEC_JBIG_LSB || mode == CODEC_JBIG_MSB) {
      // The image buffer is as wide as the tag says: a stream announcing
      // wider lines is not decoded into it.
      uint8_t head[20];
      bool fits = source.remaining >= 20 && isOk(src.read(head, 20)) &&
                  jbigHeaderWidth(head, 20, mode) <= long(rawLineBytes(ifd.width) * 8);
      // Looking at the header consumed 20 bytes, so the file goes back to the start of the strip
      // before decoding.
      if (!fits || !isOk(src.seek(ifd.stripOffsets[s]))) {
        ctx.boxes.show("Decode Error Occured !", kTiffOpen);
        // One bad strip is told and passed over, and the strips after it are still decoded.
        continue;
      }
    }
    PACK32CSTR rec;
    uint32_t status = decodeStream(ctx.codec, setup, source, sink, rec, work);
    if (status != CODEC_DONE) ctx.boxes.show("Decode Error Occured !", kTiffOpen);
  }
}

void copyUncompressedStrips(File& src, const TiffIfd& ifd, RawPageWriter& out) {
  // This is the line length in the file, rounded up to whole bytes: 1001 pixels take 126. The
  // buffer has the raw page's line length, which is what RawPageWriter copies.
  const size_t lineBytes = (size_t(ifd.width) + 7) / 8;
  std::vector<uint8_t> line(rawLineBytes(ifd.width));
  for (size_t s = 0; s < ifd.stripOffsets.size(); ++s) {
    uint64_t count = s < ifd.stripByteCounts.size() ? ifd.stripByteCounts[s] : 0;
    if (!isOk(src.seek(ifd.stripOffsets[s]))) continue;
    for (uint64_t done = 0; done < count; done += lineBytes) {
      std::fill(line.begin(), line.end(), uint8_t(0));
      // A line that cannot be read in full ends its strip and is not stored.
      if (!isOk(src.read(line.data(), lineBytes))) break;
      if (ifd.fillOrder != 1) {
        // With the other fill order the leftmost pixel sits in the lowest bit, so each byte is
        // mirrored: 0x01 becomes 0x80.
        for (size_t i = 0; i < lineBytes; ++i) line[i] = faxcodec::reverseBits(line[i]);
      }
      out.put(line.data(), ifd.photometric != 0);
    }
  }
}

ReadResult failed(const std::string& raw, bool resetMode) {
  std::remove(raw.c_str());
  ReadResult r;
  r.status = ReadResult::Status::Failed;
  // Without the reset, the mode and the alignment stay unset in the result, and Viewer::apply
  // leaves the viewer's values as they were.
  if (resetMode) {
    r.codecMode = 0;
    r.eolAligned = false;
  }
  return r;
}

}  // namespace

ReadResult LoadTiffPage(const FileContext& ctx, const std::string& source, int page, const std::string& raw) {
  File src, out;
  if (!openSource(ctx, source, raw, src)) return ReadResult{};
  if (!createFile(ctx, raw, kTiffOpen, out)) return ReadResult::unchanged();
  uint8_t header[8];
  // An unreadable header and an unknown byte order mark both end up as no order and are refused
  // together.
  const auto order = isOk(src.read(header, 8)) ? plat::tiff::headerOrder(header) : std::nullopt;
  const bool intel = order && !order->big;
  const bool motorola = order && order->big;
  if (!intel && !motorola) {
    ctx.boxes.show(kBadTiff, kTiffOpen);
    return failed(raw, true);
  }
  TiffIfd ifd;
  std::optional<int> pageCount;
  Walk walk = intel ? ReadTiffIfdIntel(src, page, pageCount, ifd, ctx.boxes)
                    : ReadTiffIfdMotorola(src, page, pageCount, ifd, ctx.boxes);
  // walkIfds has already shown its box for a tag error, so no second one follows.
  if (walk == Walk::TagError) return failed(raw, false);
  std::optional<uint8_t> mode = codecModeOf(ifd);
  const bool uncompressed = ifd.compression == 0 || ifd.compression == 1;
  // These checks come before any buffer is sized and before the casts to 16 bits below, which rely
  // on a width from 1 to kMaxPageSide.
  if (walk == Walk::BadFile || ifd.bitsPerSample != 1 || (!mode && !uncompressed) || ifd.width == 0 ||
      ifd.width > kMaxPageSide || ifd.length > 0xFFFF || ifd.tooManyStrips || ifd.stripOffsets.empty()) {
    ctx.boxes.show(kBadTiff, kTiffOpen);
    return failed(raw, true);
  }

  RawPageWriter writer(out, ifd.width);
  ReadResult r;
  r.pageCount = pageCount;
  r.facts.width = uint16_t(ifd.width);
  r.facts.xResolution = storedResolution(ifd.xResolution);
  r.facts.yResolution = storedResolution(ifd.yResolution);
  // Uncompressed lines are copied one for one, without the doubling or halving, so their
  // resolutions stay as the tags give them.
  if (uncompressed) {
    copyUncompressedStrips(src, ifd, writer);
    r.codecMode = 0;
    r.eolAligned = false;
  } else {
    decodeStrips(ctx, src, ifd, *mode, writer);
    LineRepeat repeat = squarePixels(ifd.xResolution, ifd.yResolution);
    // The vertical resolution follows the change in line count: 204 by 98 is stored as 204 by 196,
    // and 200 by 400 as 200 by 200.
    if (repeat == LineRepeat::Twice) r.facts.yResolution = storedResolution(ifd.yResolution * 2);
    if (repeat == LineRepeat::EverySecond) r.facts.yResolution = storedResolution(ifd.yResolution / 2);
    r.codecMode = *mode;
    // Bit 2 of the T4 options says that fill bits make each EOL end on a byte boundary. It has
    // this meaning for compression 3 alone.
    r.eolAligned = ifd.compression == 3 && (ifd.t4Options & 4);
  }
  // The close is tested too, as buffered lines may fail to be written only then.
  if (!isOk(out.close()) || writer.lines() == 0) {
    ctx.boxes.show(kBadTiff, kTiffOpen);
    return failed(raw, true);
  }
  // The height is what was written, not what the tag says, so 1100 lines written twice give 2200.
  r.facts.height = uint16_t(writer.lines());
  r.facts.displayedResolution = r.facts.xResolution;
  r.status = ReadResult::Status::Loaded;
  r.loaded = Loaded::TiffOrTestImage;
  return r;
}

}  // namespace pageglass
