/*
 * Runs whole pages through CMPDLL and DECDLL in pieces: one record is started, then each
 * OUTPUT_FULL or MORE_INPUT status is answered with fresh memory and the matching command, or with
 * CODEC_END, until another status comes back. The Schedule arguments give the size of each code
 * buffer and image block, so the same page can be cut at different places. The record carries the
 * codec's progress from call to call and must stay the same one throughout.
 */
#include "codec_driver.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pack32test {
namespace {

// Bounds both call loops, so a codec that keeps asking for more cannot hang the run.
constexpr int kMaxCalls = 5'000'000;

// Rows are whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4.
size_t rowBytes(uint16_t width) { return (width + 15u) / 16u * 2u; }

}  // namespace

testkit::Page padded(const testkit::Page& page) {
  testkit::Page out = testkit::blankPage(page.width, page.height, 1, 2);
  for (int y = 0; y < page.height; ++y) std::memcpy(out.row(y), page.row(y), page.rowBytes());
  return out;
}

testkit::Page textCrop(int width, int height, uint32_t seed) {
  testkit::Page full = testkit::textPage(testkit::kA4Fine, seed);
  testkit::Page out = testkit::blankPage(width, height, 1, 2);
  // The crop starts 80 pixels in from the left and the top; columns beyond the full page's right
  // edge stay blank.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x + 80 < full.width && x < width; ++x) out.setBlack(x, y, full.black(x + 80, y + 80));
  return out;
}

PACK32STR startRecord(Options opt, uint16_t width, uint8_t* code, uint32_t codeSize, uint8_t* image,
                      uint16_t blockLines, uint16_t pageLines) {
  PACK32STR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = opt.method;
  rec.EolCount = opt.eolCount;
  rec.KFactor = opt.kFactor;
  rec.lpCBuff = code;
  rec.szCBuff = codeSize;
  rec.lpIBuff = image;
  // The pitch is in bits, not bytes: width 17 gives 32.
  rec.PitchIBuff = static_cast<uint16_t>(rowBytes(width) * 8);
  rec.HeightIBuff = blockLines;
  rec.ImageWidth = width;
  rec.PageLines = pageLines;
  return rec;
}

Encoded encodePage(const testkit::Page& page, Options opt, Schedule room, Schedule lines, uint32_t endAfter) {
  const uint16_t width = static_cast<uint16_t>(page.width);
  const size_t row = rowBytes(width);
  std::vector<uint16_t> work1(width + 5), work2(width + 5);
  size_t bufferNo = 0, blockNo = 0;
  uint32_t given = 0;  // lines handed over so far
  std::unique_ptr<uint8_t[]> code, block;

  auto nextBlock = [&](PACK32STR& rec) {
    // The inner min keeps the subtraction from wrapping once `given` has passed the page height. A
    // page of 10 lines in blocks of 4 is handed over as 4, 4 and 2 lines, then as blank blocks of
    // 4.
    uint32_t n = std::min<uint32_t>(lines.at(blockNo++), page.height - std::min<uint32_t>(given, page.height));
    if (n == 0) n = lines.at(blockNo - 1);  // past the page: a block of blank lines
    block = std::make_unique<uint8_t[]>(n * row);
    std::memset(block.get(), 0, n * row);
    for (uint32_t i = 0; i < n && given + i < static_cast<uint32_t>(page.height); ++i)
      std::memcpy(block.get() + i * row, page.row(static_cast<int>(given + i)), page.rowBytes());
    given += n;
    rec.lpIBuff = block.get();
    rec.HeightIBuff = static_cast<uint16_t>(n);
  };
  auto nextBuffer = [&](PACK32STR& rec) {
    uint32_t n = room.at(bufferNo++);
    // Assigning frees the previous buffer, so its bytes must have been collected before this runs.
    code = std::make_unique<uint8_t[]>(n);
    rec.lpCBuff = code.get();
    rec.szCBuff = n;
  };

  PACK32STR rec = startRecord(opt, width, nullptr, 0, nullptr, 0, static_cast<uint16_t>(page.height));
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  nextBlock(rec);
  nextBuffer(rec);
  Encoded out;
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    uint32_t status = CMPDLL(&rec);
    out.status = status;
    out.error = rec.Error;
    // On MORE_INPUT the buffer stays with the codec, so its bytes are taken later, when it is full
    // or the page is done; taking them then too would store them twice.
    if (status == CODEC_OUTPUT_FULL || status == CODEC_DONE) {
      out.bytes.insert(out.bytes.end(), rec.lpCBuff, rec.lpCBuff + rec.lenCBuff);
    }
    if (status == CODEC_OUTPUT_FULL) {
      ++out.bufferReturns;
      nextBuffer(rec);
      rec.Command = CODEC_OUTPUT_FULL;
    } else if (status == CODEC_MORE_INPUT) {
      ++out.blockReturns;
      // `given` includes blank lines past the page, so endAfter may exceed the page height; 0
      // means the caller never ends the page.
      if (endAfter != 0 && given >= endAfter) {
        rec.Command = CODEC_END;
      } else {
        nextBlock(rec);
        rec.Command = CODEC_MORE_INPUT;
      }
    } else {
      return out;
    }
  }
  out.status = 0;  // never finished
  return out;
}

Decoded decodePage(const Bytes& code, uint16_t width, Options opt, Schedule input, Schedule lines) {
  const size_t row = rowBytes(width);
  std::vector<uint16_t> work1(width + 5), work2(width + 5);
  std::vector<uint8_t> collected;
  size_t pieceNo = 0, blockNo = 0, used = 0;
  std::unique_ptr<uint8_t[]> piece, block;
  uint32_t blockLines = 0, linesBefore = 0;

  auto nextPiece = [&](PACK32STR& rec) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(input.at(pieceNo++), code.size() - used));
    piece = std::make_unique<uint8_t[]>(std::max<uint32_t>(n, 1));
    std::memcpy(piece.get(), code.data() + used, n);
    used += n;
    rec.lpCBuff = piece.get();
    rec.szCBuff = n;
  };
  auto nextBlock = [&](PACK32STR& rec) {
    blockLines = lines.at(blockNo++);
    block = std::make_unique<uint8_t[]>(blockLines * row);
    // A nonzero fill makes pixels the decoder leaves unwritten show up in the result instead of
    // passing for white.
    std::memset(block.get(), 0xA5, blockLines * row);  // the caller's bytes
    rec.lpIBuff = block.get();
    rec.HeightIBuff = static_cast<uint16_t>(blockLines);
  };
  auto takeLines = [&](const PACK32STR& rec) {
    // PageLines counts over the whole page, so the difference is what this block received: totals
    // of 4, 8 and 10 give 4, 4 and 2 rows. The min keeps the copy inside the block.
    uint32_t n = std::min<uint32_t>(rec.PageLines - linesBefore, blockLines);
    collected.insert(collected.end(), block.get(), block.get() + n * row);
    linesBefore = rec.PageLines;
  };

  PACK32STR rec = startRecord(opt, width, nullptr, 0, nullptr, 0, 0);
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  nextPiece(rec);
  // The one byte offered here is the zero that nextPiece allocated even for n = 0; `used` stays 0.
  if (rec.szCBuff == 0) rec.szCBuff = 1;  // an empty page still needs a buffer to start
  nextBlock(rec);
  Decoded out;
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    uint32_t status = DECDLL(&rec);
    out.status = status;
    if (status == CODEC_OUTPUT_FULL) {
      takeLines(rec);
      nextBlock(rec);
      rec.Command = CODEC_OUTPUT_FULL;
      continue;
    }
    if (status == CODEC_MORE_INPUT) {
      ++out.inputReturns;
      // With all code handed over, the loop goes on after CODEC_END, since the lines of the last
      // block are taken only on a later status.
      if (used >= code.size()) {
        out.endedByCaller = true;
        rec.Command = CODEC_END;
      } else {
        nextPiece(rec);
        rec.Command = CODEC_MORE_INPUT;
      }
      continue;
    }
    // A page that ends with bad data still yields the lines counted so far.
    if (status == CODEC_DONE || status == CODEC_BAD_DATA) takeLines(rec);
    break;
  }
  out.error = rec.Error;
  out.pageLines = rec.PageLines;
  int height = static_cast<int>(collected.size() / row);
  out.page = testkit::blankPage(width, height, 1, 2);
  std::memcpy(out.page.bits.data(), collected.data(), collected.size());
  return out;
}

}  // namespace pack32test
