#include "tiff_make.h"

#include <sheetkit/sheetkit.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <plat/file.h>

#include "bytes.h"
#include "img_log.h"
#include "pack32_binding.h"
#include "tiff_view.h"

namespace sheetkit {

namespace {

constexpr const char* kMakePrefix = "IMTTiffMake     :";
constexpr uint16_t kEntries = 17;
constexpr size_t kNextField = 8 + 2 + kEntries * kEntryBytes;  // 214
constexpr size_t kXResolutionAt = kNextField + 4;              // 218
constexpr size_t kYResolutionAt = kXResolutionAt + 8;          // 226
constexpr uint8_t kMakeEolCount = 6;

size_t paddedRowBytes(int32_t width) { return (size_t(width) + 15) / 16 * 2; }

// Feeds the page to CMPDLL block by block and appends the coded bytes to the
// file at `at`.  IMG_OK, IMG_ERR_MEMORY, IMG_ERR_ENCODE or IMG_ERR_WRITE
// (with `message` set).
int32_t codePage(plat::file::File& file, uint64_t at, IMT_PAGEREC& rec, const uint8_t* bits, const char*& message) {
  const Pack32Entries& codec = pack32();
  message = "%s圧縮処理ﾊﾟﾗﾒｰﾀｴﾗｰ";
  if (!codec.compress || rec.width <= 0 || rec.width > 65520 || rec.length <= 0 || rec.length > 65535)
    return IMG_ERR_ENCODE;
  std::unique_ptr<uint8_t[]> code(new (std::nothrow) uint8_t[kCodeBufferBytes]);
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kCodeBufferBytes]);
  if (!code || !image) {
    message = "%sﾒﾓﾘ獲得ｴﾗｰ";
    return IMG_ERR_MEMORY;
  }
  const size_t rowBytes = (size_t(rec.width) + 7) / 8, pitch = paddedRowBytes(rec.width);
  const uint32_t blockRows = rowsPerBlock(rec.width), pageRows = uint32_t(rec.length);
  uint32_t given = 0;
  auto nextBlock = [&](PACK32STR& r) {
    uint32_t n = std::min(blockRows, pageRows - given);
    std::memset(image.get(), 0, n * pitch);
    for (uint32_t y = 0; y < n; ++y) {
      uint8_t* row = image.get() + y * pitch;
      std::memcpy(row, bits + size_t(given + y) * rowBytes, rowBytes);
      if (rec.invert) {
        for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~row[i]);
      }
    }
    // Pixels past the width stay white whatever the invert flag did.
    if (rec.width % 8) {
      const uint8_t keep = uint8_t(0xFF << (8 - rec.width % 8));
      for (uint32_t y = 0; y < n; ++y) image[y * pitch + rowBytes - 1] &= keep;
    }
    given += n;
    r.lpIBuff = image.get();
    r.HeightIBuff = uint16_t(n);
  };

  PACK32STR r{};
  r.Command = CODEC_START;
  r.CodingMethod = PACK32_MH_LSB;
  r.EolCount = kMakeEolCount;
  r.lpCBuff = code.get();
  r.szCBuff = kCodeBufferBytes;
  r.ImageWidth = uint16_t(rec.width);
  r.PageLines = uint16_t(rec.length);
  r.PitchIBuff = uint16_t(pitch * 8);
  nextBlock(r);
  rec.stripBytes = 0;
  for (;;) {
    uint32_t status = codec.compress(&r);
    if (status == CODEC_OUTPUT_FULL || status == CODEC_DONE) {
      if (file.writeAt(at + uint64_t(rec.stripBytes), code.get(), r.lenCBuff) != plat::file::Status::Ok) {
        message = "%sTIFFﾌｧｲﾙﾗｲﾄｴﾗｰ(Data)";
        return IMG_ERR_WRITE;
      }
      rec.stripBytes += int32_t(r.lenCBuff);
      if (status == CODEC_DONE) return IMG_OK;
      r.lpCBuff = code.get();
      r.szCBuff = kCodeBufferBytes;
    } else if (status == CODEC_MORE_INPUT && given < pageRows) {
      nextBlock(r);
    } else {
      return IMG_ERR_ENCODE;
    }
  }
}

}  // namespace

uint32_t rowsPerBlock(int32_t width) {
  size_t row = paddedRowBytes(width < 1 ? 1 : width);
  return uint32_t(kCodeBufferBytes / row);
}

PageBlock buildPageIfd(const IMT_PAGEREC& rec, uint32_t base) {
  PageBlock b{};
  const auto head = tiff::header(tiff::kLittleEndian, 8);
  std::copy(head.begin(), head.end(), b.begin());
  plat::bytes::putLe16(&b[8], kEntries);
  struct Field {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const Field fields[kEntries] = {
      {tiff::kNewSubfileType, tiff::kLong, 1, 2},
      {tiff::kImageWidth, tiff::kLong, 1, uint32_t(rec.width)},
      {tiff::kImageLength, tiff::kLong, 1, uint32_t(rec.length)},
      {tiff::kBitsPerSample, tiff::kShort, 1, 1},
      {tiff::kCompression, tiff::kShort, 1, 3},
      {tiff::kPhotometric, tiff::kShort, 1, 0},
      {tiff::kFillOrder, tiff::kShort, 1, 2},
      {tiff::kStripOffsets, tiff::kLong, 1, base + uint32_t(kPageBlockBytes)},
      {tiff::kOrientation, tiff::kShort, 1, 1},
      {tiff::kSamplesPerPixel, tiff::kShort, 1, 1},
      {tiff::kRowsPerStrip, tiff::kLong, 1, uint32_t(rec.length)},
      {tiff::kStripByteCounts, tiff::kLong, 1, uint32_t(rec.stripBytes)},
      {tiff::kXResolution, tiff::kRational, 1, base + uint32_t(kXResolutionAt)},
      {tiff::kYResolution, tiff::kRational, 1, base + uint32_t(kYResolutionAt)},
      {tiff::kT4Options, tiff::kLong, 1, 0},
      {tiff::kResolutionUnit, tiff::kShort, 1, 2},
      {tiff::kPageNumber, tiff::kShort, 2, uint32_t(rec.pageNumber) & 0xFFFFu},
  };
  for (size_t i = 0; i < kEntries; ++i) {
    const Field& f = fields[i];
    tiff::putEntry(tiff::kLittleEndian, &b[10 + i * kEntryBytes], f.tag, f.type, f.count, f.value);
  }
  plat::bytes::putLe32(&b[kNextField], 0);
  plat::bytes::putLe32(&b[kXResolutionAt], uint32_t(rec.xResolution));
  plat::bytes::putLe32(&b[kXResolutionAt + 4], 1);
  plat::bytes::putLe32(&b[kYResolutionAt], uint32_t(rec.yResolution));
  plat::bytes::putLe32(&b[kYResolutionAt + 4], 1);
  return b;
}

int32_t IMTTiffMake(const std::string& path, IMT_PAGEREC& rec, const uint8_t* bits) {
  imgLog(IMG_OK, "%s%s<-圧縮(%dﾍﾟｰｼﾞ)", kMakePrefix, path.c_str(), rec.pageNumber);
  if (rec.noPage) {
    imgLog(IMG_OK, "%s圧縮ﾃﾞｰﾀ無し", kMakePrefix);
    return IMG_OK;
  }
  const bool first = rec.pageNumber <= 1;
  namespace pf = plat::file;
  pf::File file;
  if (file.open(path, pf::kReadWrite, pf::kShareAll, first ? pf::Create::Always : pf::Create::OpenAlways) !=
      pf::Status::Ok) {
    imgLog(IMG_ERR_WRITE, "%sTIFFﾌｧｲﾙ作成ｴﾗｰ", kMakePrefix);
    return IMG_ERR_WRITE;
  }
  uint64_t length = 0;
  const int64_t size = file.size(length) == pf::Status::Ok ? int64_t(length) : -1;
  const char* message = "%sTIFFﾌｧｲﾙﾗｲﾄｴﾗｰ";
  int32_t result = IMG_ERR_WRITE;
  // A later page is linked in only once it is written whole, so that a
  // failure leaves the pages before it as they were.
  const bool linkable = first || (size >= 8 && rec.linkPosition >= 4 && rec.linkPosition + 4 <= size);
  if (size >= 0 && size < int64_t(UINT32_MAX) - (1 << 24) && linkable) {
    const uint32_t fileSize = uint32_t(first ? 0 : size);
    const uint32_t base = first ? 0 : fileSize - 8;
    const size_t skip = first ? 0 : 8, blockBytes = kPageBlockBytes - skip;
    const uint64_t stripAt = uint64_t(base) + kPageBlockBytes;
    rec.fileSize = int32_t(fileSize);
    rec.blockSize = int32_t(kPageBlockBytes);
    PageBlock block = buildPageIfd(rec, base);
    if (file.writeAt(fileSize, block.data() + skip, blockBytes) == pf::Status::Ok) {
      result = codePage(file, stripAt, rec, bits, message);
      if (result == IMG_OK) {
        block = buildPageIfd(rec, base);
        if (file.writeAt(fileSize, block.data() + skip, blockBytes) != pf::Status::Ok) {
          result = IMG_ERR_WRITE, message = "%sTIFFﾌｧｲﾙﾗｲﾄｴﾗｰ(Tag)";
        }
      }
      uint8_t link[4];
      plat::bytes::putLe32(link, fileSize);
      if (result == IMG_OK && !first && file.writeAt(uint32_t(rec.linkPosition), link, 4) != pf::Status::Ok) {
        result = IMG_ERR_WRITE, message = "%sTIFFﾌｧｲﾙﾗｲﾄｴﾗｰ";
      }
      if (result == IMG_OK) rec.linkPosition = int32_t(base + kNextField);
    }
    if (result != IMG_OK && !first) file.resize(fileSize);
  }
  file.close();
  if (result != IMG_OK && first) ::unlink(path.c_str());
  imgLog(result, result == IMG_OK ? "%sSuccess" : message, kMakePrefix);
  return result;
}

}  // namespace sheetkit
