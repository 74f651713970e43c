/*
 * Runs the codec over whole pages for the tests and gathers what comes out. encodePage hands
 * COMPRESS the image block by block and joins the buffers given up in the call-back with the last,
 * partly filled one; decodeStream cuts a stream into pieces, feeds them through the call-back and
 * joins the decoded lines. The call-backs find their state through the address of a local Exchange
 * kept in the record's UserData, so it must live as long as the coding does. Options go into the
 * record before the work buffers, whose kind depends on the mode.
 */
#include "codec_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

namespace pack32c::testing {
namespace {

// What the call-backs reach through UserData.
struct Exchange {
  Bytes* output = nullptr;
  Bytes room;
  std::deque<Bytes> pieces;  // decoder input still to give, each its own allocation
  // Owns the piece the decoder is reading; lpCBuff points into it, so it may change only when the
  // decoder asks for more.
  Bytes current;
  int calls = 0;
};

// Copies the pointer's own bytes, so UserData needs no particular type or alignment; contextOf
// takes them out the same way.
void storeContext(PACK32CSTR& rec, Exchange* ex) { std::memcpy(rec.UserData, &ex, sizeof ex); }
Exchange* contextOf(PACK32CSTR* rec) {
  Exchange* ex;
  std::memcpy(&ex, rec->UserData, sizeof ex);
  return ex;
}

// Leaves lpCBuff, szCBuff and Command alone, so the encoder goes on in the same buffer; its bytes
// must therefore be copied out before returning.
void outputFull(PACK32CSTR* rec) {
  Exchange* ex = contextOf(rec);
  ++ex->calls;
  EXPECT_EQ(rec->Command, CODEC_OUTPUT_FULL);
  ex->output->insert(ex->output->end(), rec->lpCBuff, rec->lpCBuff + rec->lenCBuff);
}

void moreInput(PACK32CSTR* rec) {
  Exchange* ex = contextOf(rec);
  ++ex->calls;
  EXPECT_EQ(rec->Command, CODEC_MORE_INPUT);
  if (ex->pieces.empty()) {
    // The end of the input is told through Command; the buffer fields keep their old values.
    rec->Command = CODEC_END;
    return;
  }
  // Moving the piece in keeps its allocation and lets go of the one before, so the decoder cannot
  // go back to earlier input.
  ex->current = std::move(ex->pieces.front());
  ex->pieces.pop_front();
  rec->lpCBuff = ex->current.data();
  rec->szCBuff = uint32_t(ex->current.size());
}

// Work memory for one run. attach stores raw pointers into these vectors, so the object must
// outlive the last call on the record.
struct WorkBuffers {
  std::vector<uint16_t> list1, list2;
  Bytes line1, line2, context;

  void attach(PACK32CSTR& rec, int width) {
    if (isJbig(rec.CodingMethod)) {
      // One byte more than a line needs: 217 for 1728 pixels. The non-zero fill shows up a coder
      // that counts on cleared memory.
      line1.assign(size_t(width + 7) / 8 + 1, 0xCC);
      line2.assign(size_t(width + 7) / 8 + 1, 0xCC);
      context.assign(2048, 0xCC);
      rec.lpWork1 = line1.data();
      rec.lpWork2 = line2.data();
      rec.lpContext = context.data();
    } else if ((rec.CodingMethod & 0x7F) != CODEC_PACKBITS) {
      // These modes take lists of 16-bit entries, five more than the line has pixels: 1733 for
      // 1728. PackBits gets no work buffers at all.
      list1.assign(size_t(width) + 5, 0xCCCC);
      list2.assign(size_t(width) + 5, 0xCCCC);
      rec.lpWork1 = reinterpret_cast<uint8_t*>(list1.data());
      rec.lpWork2 = reinterpret_cast<uint8_t*>(list2.data());
    }
  }
};

void setOptions(PACK32CSTR& rec, const CodecOptions& o) {
  rec.CodingMethod = o.method;
  rec.EolCount = o.eolCount;
  rec.KFactor = o.kFactor;
  rec.MinLineBits = o.minLineBits;
  rec.TemplateLines = o.templateLines;
  rec.AtX = o.atX;
  rec.TypicalPred = o.typicalPred;
  rec.StripeLines = o.stripeLines;
}

}  // namespace

// Bit 7 is masked off first, so a mode with the aligned-EOL bit is judged by its number alone.
bool isJbig(uint8_t method) { return (method & 0x7F) <= CODEC_JBIG_MSB; }

// The record points into this object's own vectors, so a copy of a TestRecord would still lead to
// the buffers of the first. Command stays zero, and some tests start coding without setting it.
TestRecord::TestRecord(const testkit::Page& page, uint8_t method, size_t roomBytes)
    : room(roomBytes), lines(page.bits), list1(size_t(page.width) + 5), list2(size_t(page.width) + 5) {
  rec.CodingMethod = method;
  rec.EolCount = 2;
  rec.lpCBuff = room.data();
  rec.szCBuff = uint32_t(room.size());
  rec.lpIBuff = lines.data();
  // The pitch is counted in bits: 216 bytes a line give 1728. Sixteen bits hold it for strides up
  // to 8191 bytes.
  rec.PitchIBuff = uint16_t(page.stride * 8);
  rec.HeightIBuff = uint16_t(page.height);
  rec.ImageWidth = uint16_t(page.width);
  rec.ImageHeight = uint32_t(page.height);
  rec.lpWork1 = reinterpret_cast<uint8_t*>(list1.data());
  rec.lpWork2 = reinterpret_cast<uint8_t*>(list2.data());
  rec.lpContext = contexts.data();
  rec.TemplateLines = 3;
  rec.StripeLines = 128;
}

testkit::Page textPiece(int width, int height, uint32_t seed) {
  testkit::Page big = testkit::textPage({std::max(width, 1728), std::max(height + 100, 400)}, seed);
  testkit::Page piece = testkit::blankPage(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) piece.setBlack(x, y, big.black(x, y + 100));
  return piece;
}

Encoded encodePage(const testkit::Page& page, const CodecOptions& o) {
  Encoded result;
  Exchange ex;
  ex.output = &result.bytes;
  // Without a chosen size the buffer is 8 MiB, so that a page's stream can fit without an
  // exchange.
  ex.room.assign(o.bufferBytes ? o.bufferBytes : 8u << 20, 0);
  PACK32CSTR rec{};
  setOptions(rec, o);
  WorkBuffers work;
  work.attach(rec, page.width);
  rec.lpCBuff = ex.room.data();
  rec.szCBuff = uint32_t(ex.room.size());
  rec.PitchIBuff = uint16_t(page.stride * 8);
  rec.ImageWidth = uint16_t(page.width);
  rec.ImageHeight = uint32_t(page.height);
  rec.CallBack = outputFull;
  storeContext(rec, &ex);
  const uint32_t block = o.blockLines ? o.blockLines : uint32_t(page.height);
  uint32_t next = 0;
  // Each block is a copy of its own, so that a coder reading beyond it is caught.
  Bytes lines;
  auto giveBlock = [&] {
    // The inner minimum keeps the subtraction from wrapping once next has passed the page. A page
    // of 20 lines in blocks of 7 gives 7, 7 and 6 lines, then blocks of 1.
    uint32_t n = std::min<uint32_t>(block, uint32_t(page.height) - std::min<uint32_t>(next, uint32_t(page.height)));
    if (n == 0) n = 1;  // a caller that keeps calling after the last line
    // Zeros stay in any line past the end of the page, as the copy below stops at its height.
    lines.assign(page.stride * n, 0);
    for (uint32_t i = 0; i < n && next + i < uint32_t(page.height); ++i)
      std::memcpy(lines.data() + i * page.stride, page.row(int(next + i)), page.stride);
    rec.lpIBuff = lines.data();
    rec.HeightIBuff = uint16_t(n);
    next += n;
  };
  giveBlock();
  rec.Command = CODEC_START;
  for (;;) {
    result.status = COMPRESS(&rec);
    if (result.status != CODEC_MORE_INPUT) break;
    ++result.moreInputReturns;
    giveBlock();
  }
  // The call-back has taken only the full buffers; the rest of the stream still lies in the
  // current one. After any other status it is left out.
  if (result.status == CODEC_DONE) result.bytes.insert(result.bytes.end(), rec.lpCBuff, rec.lpCBuff + rec.lenCBuff);
  result.lineCount = rec.LineCount;
  result.callBacks = ex.calls;
  return result;
}

Decoded decodeStream(const Bytes& bytes, int width, const CodecOptions& o, uint32_t maxLines,
                     const PACK32CSTR* record) {
  Decoded result;
  Exchange ex;
  const size_t piece = o.bufferBytes ? o.bufferBytes : std::max<size_t>(bytes.size(), 1);
  // A JBIG decoder takes the whole header from the first piece.
  const size_t first = isJbig(o.method) ? std::max<size_t>(piece, 20) : piece;
  // Only the first step differs. With pieces of 1 byte, a JBIG stream of 50 bytes is cut into one
  // piece of 20 and thirty of 1.
  for (size_t at = 0; at < bytes.size(); at += at ? piece : first) {
    const size_t n = at ? piece : first;
    ex.pieces.emplace_back(bytes.begin() + long(at), bytes.begin() + long(std::min(bytes.size(), at + n)));
  }
  PACK32CSTR rec{};
  // Has to come before the assignments below, which replace the options, buffers and sizes; the
  // other fields keep what the given record held.
  if (record) rec = *record;
  setOptions(rec, o);
  WorkBuffers work;
  work.attach(rec, width);
  // The first piece is handed over directly, so callBacks counts only later requests, including
  // one that finds no piece left. An empty stream starts with a size of 0.
  if (!ex.pieces.empty()) {
    ex.current = std::move(ex.pieces.front());
    ex.pieces.pop_front();
  }
  rec.lpCBuff = ex.current.data();
  rec.szCBuff = uint32_t(ex.current.size());
  const size_t stride = size_t(width + 7) / 8;
  rec.PitchIBuff = uint16_t(stride * 8);
  rec.ImageWidth = uint16_t(width);
  rec.ImageHeight = o.imageHeight;
  rec.CallBack = moreInput;
  storeContext(rec, &ex);
  const uint32_t block = o.blockLines ? o.blockLines : 4096;
  // A non-zero fill, renewed before each further block, so that a line counted as decoded but not
  // written does not pass for white.
  Bytes lines(stride * block, 0xA5);
  std::vector<uint8_t> all;
  rec.lpIBuff = lines.data();
  rec.HeightIBuff = uint16_t(block);
  rec.Command = CODEC_START;
  uint32_t total = 0;
  for (;;) {
    result.status = DECOMPRESS(&rec);
    // A JBIG row is measured by the width in the record after the call, which may be less than the
    // caller's; the rows still start stride bytes apart.
    const size_t rowBytes = isJbig(o.method) ? size_t(rec.ImageWidth + 7) / 8 : stride;
    // Bad data may follow good lines in the same block, so those counted in LineIBuff are kept
    // then too.
    if (result.status == CODEC_OUTPUT_FULL || result.status == CODEC_DONE || result.status == CODEC_BAD_DATA) {
      for (uint32_t i = 0; i < rec.LineIBuff; ++i)
        all.insert(all.end(), lines.begin() + long(i * stride), lines.begin() + long(i * stride + rowBytes));
      total += rec.LineIBuff;
    }
    // maxLines is tested between blocks only, so the total can pass it by up to a block less one
    // line.
    if (result.status != CODEC_OUTPUT_FULL || total >= maxLines) break;
    std::fill(lines.begin(), lines.end(), 0xA5);
  }
  const int outWidth = isJbig(o.method) && result.status != CODEC_BAD_COMMAND ? rec.ImageWidth : width;
  result.page = testkit::blankPage(outWidth, int(total));
  // The gathered rows have no padding between them, so this relies on blankPage giving rows of
  // (width + 7) / 8 bytes.
  std::copy(all.begin(), all.begin() + long(std::min(all.size(), result.page.bits.size())), result.page.bits.begin());
  result.lineCount = rec.LineCount;
  result.error = rec.Error;
  result.callBacks = ex.calls;
  // The pointers in this copy lead to buffers that end with this function; only its plain values
  // may be used afterwards.
  result.record = rec;
  return result;
}

Decoded roundTrip(const testkit::Page& page, const CodecOptions& encode, const CodecOptions& decode) {
  Encoded e = encodePage(page, encode);
  // A failed encoding is reported but does not stop the run, and the caller judges the decoded
  // pixels itself.
  EXPECT_EQ(e.status, CODEC_DONE);
  return decodeStream(e.bytes, page.width, decode);
}

// For example, the bytes 0x01 0x80 give "0000000110000000".
std::string bitString(const Bytes& bytes) {
  std::string s;
  for (uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) s += ((b >> i) & 1) ? '1' : '0';
  return s;
}

}  // namespace pack32c::testing
