#include "page_decode.h"

#include <sheetkit/sheetkit.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "img_log.h"
#include "pack32_binding.h"
#include "tiff_view.h"

namespace sheetkit {

namespace {

constexpr const char* kDecodePrefix = "IMTImageDec     :";
constexpr uint32_t kPiece = 32767;
constexpr uint8_t kDecodeEolCount = 3;

// The directory of page `number` (from 1): Found, Missing when the chain
// ends first, Damaged when it leaves the image or comes back on itself.
enum class Lookup { Found, Missing, Damaged };

Lookup findPage(const TiffView& view, int32_t number, Ifd& out) {
  tiff::DirectoryWalk walk = view.walk();
  Ifd ifd;
  for (int32_t i = 1; walk.next(ifd); ++i) {
    if (i == number) {
      out = ifd;
      return Lookup::Found;
    }
  }
  return walk.end() == tiff::DirectoryWalk::End::Zero ? Lookup::Missing : Lookup::Damaged;
}

// Bytes of one strip in the image.
struct Segment {
  size_t begin = 0, end = 0;
};

bool codedSegments(const TiffView& view, const Ifd& ifd, std::vector<Segment>& out) {
  auto offsets = view.find(ifd, tiff::kStripOffsets);
  auto counts = view.find(ifd, tiff::kStripByteCounts);
  std::vector<uint32_t> at, bytes;
  if (!offsets || !view.numbers(*offsets, at) || at.empty()) return false;
  if (at.size() == 1) {
    size_t end = view.size();
    if (counts && view.numbers(*counts, bytes) && bytes.size() == 1 && bytes[0] > 0 &&
        at[0] + uint64_t(bytes[0]) <= end)
      end = at[0] + size_t(bytes[0]);
    if (at[0] == 0 || at[0] >= end) return false;
    out.push_back({at[0], end});
    return true;
  }
  if (!counts || !view.numbers(*counts, bytes) || bytes.size() != at.size()) return false;
  for (size_t i = 0; i < at.size(); ++i) {
    if (at[i] == 0 || at[i] + uint64_t(bytes[i]) > view.size()) return false;
    if (bytes[i] > 0) out.push_back({at[i], at[i] + size_t(bytes[i])});
  }
  return !out.empty();
}

// How rows of the decoded page are kept: all, every second, or pairs ORed.
enum class Halving { None, Drop, Or };

}  // namespace

int32_t IMTImageDec(const std::string& path, const Bytes& image, IMT_PAGEREC& rec, DecodedPage& page) {
  imgLog(IMG_OK, "%s%s->伸長(ﾓｰﾄﾞ=%d)", kDecodePrefix, path.c_str(), rec.mode);
  rec.noPage = 1;
  auto fail = [&](int32_t code, const char* message) {
    imgLog(code, message, kDecodePrefix);
    return code;
  };
  TiffView view(image);
  Ifd ifd;
  switch (findPage(view, rec.pageNumber, ifd)) {
    case Lookup::Found: break;
    case Lookup::Damaged: return fail(IMG_ERR_READ, "%sTIFFﾌｧｲﾙ形式ｴﾗｰ");
    case Lookup::Missing: imgLog(IMG_OK, "%s該当ﾍﾟｰｼﾞﾃﾞｰﾀ無し(%dﾍﾟｰｼﾞ)", kDecodePrefix, rec.pageNumber); return IMG_OK;
  }
  const uint32_t width = view.number(ifd, tiff::kImageWidth).value_or(0);
  const uint32_t length = view.number(ifd, tiff::kImageLength).value_or(0);
  const uint32_t xres = view.numerator(ifd, tiff::kXResolution).value_or(0);
  const uint32_t yres = view.numerator(ifd, tiff::kYResolution).value_or(0);
  const auto fillOrder = view.number(ifd, tiff::kFillOrder);
  const auto compression = view.number(ifd, tiff::kCompression);
  // Fax pages are at most 65,520 pixels wide and 65,535 lines long.
  if (width == 0 || xres == 0 || yres == 0 || width > 65520 || length == 0 || length > 65535) {
    return fail(IMG_ERR_READ, "%sTIFFﾌｧｲﾙ形式ｴﾗｰ");
  }
  // The coded data, strip by strip.  A single strip runs to its size when
  // that is known and inside the file, else to the end of the file; a page
  // of several strips needs all of them inside the file.
  std::vector<Segment> segments;
  if (!codedSegments(view, ifd, segments)) return fail(IMG_ERR_READ, "%sTIFFﾌｧｲﾙ形式ｴﾗｰ");
  imgLog(IMG_OK, "%s Width(%d) Height(%d) Resolution(%d*%d)", kDecodePrefix, int(width), int(length), int(xres),
         int(yres));

  page.rowBytes = (size_t(width) + 15) / 16 * 2;
  if (page.rowBytes * length > kMaxPageBytes) return fail(IMG_ERR_MEMORY, "%sﾒﾓﾘ獲得ｴﾗｰ");
  std::vector<uint8_t> row;
  try {
    page.bits.assign(std::max(page.rowBytes * length, kInitialPageBytes), 0);
    row.assign(page.rowBytes, 0);
  } catch (const std::bad_alloc&) {
    return fail(IMG_ERR_MEMORY, "%sﾒﾓﾘ獲得ｴﾗｰ");
  }
  const Pack32Entries& codec = pack32();
  if (!codec.decompress) return fail(IMG_ERR_DECODE, "%sSuccess");

  const int32_t mode = yres <= 100 ? 0 : rec.mode;
  const Halving halving = mode % 100 == 1 ? Halving::Drop : mode % 100 == 2 ? Halving::Or : Halving::None;
  const bool msbFirst = fillOrder && *fillOrder != 2;
  // Pages coded without end-of-line codes (TIFF compression 2) start every
  // line on a byte.
  const bool noEol = compression && *compression == 2;

  PACK32STR r{};
  r.CodingMethod =
      noEol ? (msbFirst ? PACK32_MH_NOEOL_MSB : PACK32_MH_NOEOL_LSB) : (msbFirst ? PACK32_MH_MSB : PACK32_MH_LSB);
  r.EolCount = kDecodeEolCount;
  r.PitchIBuff = uint16_t(page.rowBytes * 8);
  r.HeightIBuff = 1;
  r.ImageWidth = uint16_t(width);
  size_t piece = 0, end = 0;
  auto givePiece = [&] {
    r.lpCBuff = const_cast<uint8_t*>(image.data()) + piece;
    r.szCBuff = uint32_t(std::min<size_t>(kPiece, end - piece));
  };
  // Every strip starts on a line of its own, so the decoder starts afresh
  // on each.
  size_t next = 0;
  auto startStrip = [&] {
    if (next == segments.size()) return false;
    piece = segments[next].begin;
    end = segments[next].end;
    ++next;
    r.Command = CODEC_START;
    r.lpIBuff = row.data();
    givePiece();
    return true;
  };
  startStrip();

  uint32_t arrived = 0, kept = 0;
  int32_t result = IMG_OK;
  while (arrived < length) {
    uint32_t status = codec.decompress(&r);
    if (status == CODEC_DONE) {
      if (startStrip()) continue;
      break;
    }
    if (status == CODEC_MORE_INPUT) {
      if (piece + kPiece < end) {
        piece += kPiece;
        givePiece();
        continue;
      }
      if (startStrip()) continue;
      break;  // the data are used up
    }
    if (status != CODEC_OUTPUT_FULL) {
      result = IMG_ERR_DECODE;
      break;
    }
    const bool odd = arrived++ % 2 == 1;
    uint8_t* target = page.bits.data() + size_t(kept) * page.rowBytes;
    if (halving == Halving::None || (halving == Halving::Drop && !odd)) {
      std::memcpy(target, row.data(), page.rowBytes);
      ++kept;
    } else if (halving == Halving::Or) {
      if (!odd) {
        std::memcpy(target, row.data(), page.rowBytes);
      } else {
        for (size_t i = 0; i < page.rowBytes; ++i) target[i] |= row[i];
        ++kept;
      }
    }
    r.lpIBuff = row.data();
  }
  if (result != IMG_OK) return fail(result, "%sSuccess");
  page.rows = halving == Halving::None ? int32_t(length) : int32_t((length + 1) / 2);
  rec.width = int32_t(width);
  rec.length = page.rows;
  rec.xResolution = int32_t(xres);
  rec.yResolution = int32_t(yres);
  rec.noPage = 0;
  imgLog(IMG_OK, "%sSuccess", kDecodePrefix);
  return IMG_OK;
}

}  // namespace sheetkit
