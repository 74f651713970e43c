// WriteTiffFile: every page of the current document, coded in the viewer's
// codec mode, one strip a page, in a little-endian TIFF file.
#include <vector>

#include <plat/bytes.h>
#include "page_coding.h"
#include "page_files.h"

namespace pageglass {

namespace {

constexpr char kSave[] = "Save";
// The 16 must equal both the count at the head of ifdBlock and the number of entries added there,
// or the offsets of the rationals and the strip go wrong.
constexpr uint32_t kIfdBytes = 2 + 16 * 12 + 4;   // 198: the rationals follow
constexpr uint32_t kBlockBytes = kIfdBytes + 16;  // 214: the strip follows

struct Coding {
  uint16_t compression;
  uint16_t fillOrder;
};
// Indexed by codec mode, 0 to 10; WriteTiffFile refuses larger modes before this is reached. Up to
// mode 9 the even modes are LSB first, with fill order 2.
constexpr Coding kCodings[11] = {{9, 2}, {9, 1}, {3, 2}, {3, 1}, {3, 2},    {3, 1},
                                 {4, 2}, {4, 1}, {2, 2}, {2, 1}, {32773, 1}};

// Bit 0 marks two-dimensional coding and bit 2 aligned EOLs, so mode 4 with alignment gives 5.
// LoadTiffPage tests the same two bits.
uint32_t optionsOf(uint8_t mode, bool eol) {
  if (mode == 2 || mode == 3) return eol ? 4 : 0;
  if (mode == 4 || mode == 5) return eol ? 5 : 1;
  return 0;
}

// The directory block of a page at `at`: 16 entries, the next offset and the
// two resolutions.
std::vector<uint8_t> ifdBlock(uint32_t at, uint8_t mode, bool eol, const PageFacts& page, uint32_t stripBytes,
                              uint32_t next, int index, int count) {
  std::vector<uint8_t> b;
  plat::bytes::appendLe16(b, 16);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t n, uint32_t value) {
    tiff::appendEntry(tiff::kLittleEndian, b, tag, type, n, value);
  };
  const Coding c = kCodings[mode];
  // TIFF wants the entries in ascending tag order, so a new one must go in at its place.
  entry(tiff::kNewSubfileType, tiff::kLong, 1, 2);
  entry(tiff::kImageWidth, tiff::kShort, 1, page.width);
  entry(tiff::kImageLength, tiff::kShort, 1, page.height);
  entry(tiff::kBitsPerSample, tiff::kShort, 1, 1);
  entry(tiff::kCompression, tiff::kShort, 1, c.compression);
  entry(tiff::kPhotometric, tiff::kShort, 1, 0);
  entry(tiff::kFillOrder, tiff::kShort, 1, c.fillOrder);
  entry(tiff::kStripOffsets, tiff::kLong, 1, at + kBlockBytes);
  entry(tiff::kSamplesPerPixel, tiff::kShort, 1, 1);
  entry(tiff::kRowsPerStrip, tiff::kLong, 1, page.height);
  entry(tiff::kStripByteCounts, tiff::kLong, 1, stripBytes);
  // The block's offsets count from its start: for a page at 8 the rationals lie at 206 and 214,
  // and the strip at 222.
  entry(tiff::kXResolution, tiff::kRational, 1, at + kIfdBytes);
  entry(tiff::kYResolution, tiff::kRational, 1, at + kIfdBytes + 8);
  entry(mode == 6 || mode == 7 ? tiff::kT6Options : tiff::kT4Options, tiff::kLong, 1, optionsOf(mode, eol));
  entry(tiff::kResolutionUnit, tiff::kShort, 1, 2);
  // Two 16-bit values share the field, the page index from 0 in the low half: the second page of
  // three gives 0x00030001.
  entry(tiff::kPageNumber, tiff::kShort, 2, uint32_t(index) | uint32_t(count) << 16);
  plat::bytes::appendLe32(b, next);
  plat::bytes::appendLe32(b, page.xResolution);
  plat::bytes::appendLe32(b, 1);
  plat::bytes::appendLe32(b, page.yResolution);
  plat::bytes::appendLe32(b, 1);
  return b;
}

}  // namespace

bool WriteTiffFile(const FileContext& ctx, const SaveJob& job) {
  const uint8_t mode = job.state.codecMode & 0x7F;
  const bool eol = job.state.eolAligned;
  if (mode > 10) {
    ctx.boxes.show("Cannot Open This TIFF File !", kSave);
    return false;
  }
  File out;
  if (!createFile(ctx, job.output, kSave, out)) return false;
  const auto header = tiff::header(tiff::kLittleEndian, 8);
  bool ok = isOk(out.write(header.data(), header.size()));
  // Modes 6 and 7 are T.6 coding, which has no EOL before its lines to align, so the flag is
  // dropped for them.
  const bool aligned = eol && mode != 6 && mode != 7;
  EncodeSetup setup;
  setup.method = uint8_t(mode | (aligned ? CODEC_ALIGNED_EOL : 0));
  setup.eolCount = aligned ? 0 : 6;
  uint32_t at = 8;
  const int count = job.state.pageCount;
  // A page that could not be read and a codec failure are told where they
  // happen; any other failure is the write's.
  bool told = false;
  for (int p = 1; ok && p <= count; ++p) {
    // Each page is decoded into the second raw file, which leaves the page on display untouched.
    std::optional<PageFacts> page = job.decodePage(p, job.secondRaw);
    RawPageReader in(job.secondRaw, page ? page->width : 0);
    if (!page || !in) {
      ok = false;
      told = true;
      break;
    }
    // A first block with no strip length and no next offset holds the place, so the strip is coded
    // right behind it. It is overwritten once the length is known.
    std::vector<uint8_t> block = ifdBlock(at, mode, eol, *page, 0, 0, p - 1, count);
    if (!isOk(out.seek(at)) || !isOk(out.write(block.data(), block.size()))) {
      ok = false;
      break;
    }
    setup.width = page->width;
    setup.height = page->height;
    uint64_t bytes = 0;
    if (encodePage(ctx.codec, setup, in, &out, bytes) != CODEC_DONE || bytes > 0xFFFFFFF0u - at) {
      ctx.boxes.show("Error Occured !", kSave);
      ok = false;
      told = true;
      break;
    }
    const uint32_t strip = uint32_t(bytes);
    // The next directory follows the strip after a two-byte gap.
    const uint32_t next = p == count ? 0 : at + kBlockBytes + strip + 2;
    block = ifdBlock(at, mode, eol, *page, strip, next, p - 1, count);
    if (!isOk(out.seek(at)) || !isOk(out.write(block.data(), block.size()))) ok = false;
    if (next != 0 && ok) {
      const uint8_t gap[2] = {0, 0};
      // Rewriting the block moved the file position back, so the gap needs its own seek.
      ok = isOk(out.seek(at + kBlockBytes + strip)) && isOk(out.write(gap, 2));
    }
    at = next;
  }
  // The close comes before the && so that it runs even when a page has failed.
  ok = isOk(out.close()) && ok;
  return finishSave(ctx, job, ok, told);
}

}  // namespace pageglass
