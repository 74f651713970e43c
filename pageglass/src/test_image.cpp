// The viewer's own test image container (.img): a 56-byte header and one
// coded page.  LoadTestImage decodes it (and times the decoder when asked);
// WriteTestImage codes the current page into one (and times the encoder).
#include <chrono>
#include <cstring>
#include <vector>

#include <plat/bytes.h>
#include "page_coding.h"
#include "page_files.h"

namespace pageglass {

namespace {

// There is no terminating zero, so the magic is compared and copied as exactly 8 bytes and never
// as a string.
constexpr char kMagic[8] = {'L', 'O', 'U', 'P', 'E', 'I', 'M', 'G'};
constexpr size_t kHeader = 56;
constexpr char kTestImageOpen[] = "Open";
constexpr char kDebug[] = "DEBUG";

// Coding bytes by mode: the LSB-first modes carry bit 7, the coding sits in
// the low bits (JBIG MSB first is the exception, 128).
constexpr uint8_t kCodingBytes[11] = {0, 128, 129, 1, 130, 2, 131, 3, 132, 4, 5};

// The steady clock does not jump when the system time is set, so differences between two calls are
// true spans.
double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads `length` bytes from `offset` `repeats` times in chunks, as the
// decoder's input would be read, without decoding.
void readOnly(File& f, uint64_t offset, uint64_t length, int repeats) {
  // One chunk is reused for every repeat, so its allocation is paid once.
  std::vector<uint8_t> chunk(kChunk);
  for (int i = 0; i < repeats; ++i) {
    f.seek(offset);
    for (uint64_t left = length; left > 0;) {
      size_t n = 0;
      f.readSome(chunk.data(), size_t(std::min<uint64_t>(left, kChunk)), n);
      // Reading nothing ends the pass. A header may claim more data than the file holds, and
      // without this the loop would not finish.
      if (n == 0) break;
      left -= n;
    }
  }
}

// Shows the time one run took, or that it could not be measured.
void showTiming(const Boxes& boxes, double span, int repeats, const char* format) {
  // The span is a difference of two measurements, the coding runs less the bare reads, so with a
  // coarse clock or a short page it can be zero or negative.
  if (span <= 0) {
    boxes.show("Cannot calculate decode time.", kDebug);
    return;
  }
  // The span covers all the repeats: 2.5 seconds over 50 runs shows as 50 msec. Fractions of a
  // millisecond are cut off.
  boxes.formatted(kDebug, format, unsigned(span * 1000 / repeats));
}

}  // namespace

// Modes past the table get 5, the byte of mode 10, so the lookup never runs out of bounds.
uint8_t testImageCodingByte(uint8_t mode) { return mode <= 10 ? kCodingBytes[mode] : 5; }

// The reverse lookup over the same table: 129 gives mode 2. A byte that is not in the table is
// read as PackBits instead of being refused.
uint8_t testImageMode(uint8_t codingByte) {
  for (uint8_t mode = 0; mode <= 10; ++mode) {
    if (kCodingBytes[mode] == codingByte) return mode;
  }
  return CODEC_PACKBITS;
}

ReadResult LoadTestImage(const FileContext& ctx, const std::string& source, const std::string& raw) {
  File src, out;
  if (!openSource(ctx, source, raw, src)) return ReadResult{};
  // An unchanged result makes Viewer::apply return at once, so the viewer keeps the state it had.
  if (!createFile(ctx, raw, kTestImageOpen, out)) return ReadResult::unchanged();
  // The output is closed before it is removed, because some systems refuse to remove an open file.
  auto fail = [&] {
    out.close();
    std::remove(raw.c_str());
    ctx.boxes.show("Decode Error Occured !", kTestImageOpen);
    return ReadResult{};
  };
  uint8_t h[kHeader];
  if (!isOk(src.read(h, kHeader)) || std::memcmp(h, kMagic, 8) != 0) return fail();
  ReadResult r;
  const uint8_t mode = testImageMode(h[48]);
  r.codecMode = mode;
  // A resolution of 0 is raised to 1, since printedSize divides by the page's resolutions.
  const uint16_t dpi = uint16_t(std::max<uint16_t>(plat::bytes::le16(h + 14), 1));
  // These offsets mirror the order of the appends in WriteTestImage: length at 24, data offset at
  // 28. Change both functions together.
  const uint32_t length = plat::bytes::le32(h + 24), offset = plat::bytes::le32(h + 28);

  DecodeSetup setup;
  setup.mode = mode;
  setup.width = plat::bytes::le16(h + 16);
  setup.height = plat::bytes::le16(h + 18);
  setup.linesPerCall = 256;
  setup.jbig.templateLines = h[52];
  setup.jbig.typicalPrediction = h[53];
  setup.jbig.stripeLines = plat::bytes::le16(h + 54);
  if (mode == CODEC_JBIG_LSB || mode == CODEC_JBIG_MSB) {
    // The stream's own header gives the width the lines are decoded at.
    uint8_t head[20];
    // A failed seek or read gives -1, which the range check below turns into a failure like any
    // other bad width.
    long width = isOk(src.seek(offset)) && isOk(src.read(head, 20)) ? jbigHeaderWidth(head, 20, mode) : -1;
    if (width <= 0 || width > long(kMaxPageSide)) return fail();
    setup.width = uint16_t(width);
  }
  // The JBIG branch has moved the file position past the 20 bytes it looked at, so the seek back
  // to the data is needed here even after a good one there.
  if (setup.width == 0 || setup.width > kMaxPageSide || !isOk(src.seek(offset))) return fail();

  // The buffers are sized by the width, so they must come after the JBIG branch has had its chance
  // to replace it.
  WorkBuffers work(setup.width);
  CodedSource coded;
  coded.file = &src;
  coded.remaining = length;
  uint32_t lines = 0;
  bool writeFailed = false;
  std::vector<uint8_t> line;
  auto sink = [&](const uint8_t* data, size_t count, size_t pitch) {
    // Lines beyond kMaxPageSide are dropped, which keeps the count within the 16 bits of the page
    // height.
    for (size_t i = 0; i < count && lines < kMaxPageSide; ++i, ++lines) {
      // The decoder's lines are const, so the padding bits are cleared in a copy.
      line.assign(data + i * pitch, data + (i + 1) * pitch);
      clearPadding(line.data(), setup.width, pitch);
      writeFailed |= !isOk(out.write(line.data(), pitch));
    }
  };
  PACK32CSTR rec;
  uint32_t status = decodeStream(ctx.codec, setup, coded, sink, rec, work);
  // A codec failure is told but does not end the load: the lines decoded before it are kept and
  // shown as the page.
  if (status != CODEC_DONE) ctx.boxes.show("Decode Error Occured !", kTestImageOpen);
  // The close comes first in the test because buffered data may fail to reach the disk only then.
  if (!isOk(out.close()) || writeFailed || lines == 0) {
    std::remove(raw.c_str());
    // When the codec failed, the box above has already been shown, so this one is for the other
    // causes.
    if (status == CODEC_DONE) ctx.boxes.show("Decode Error Occured !", kTestImageOpen);
    return r;
  }
  if (rec.Error != 0) {
    ctx.boxes.formatted(kDebug, "Decode Error Line = %d", int(rec.Error));
    ctx.boxes.formatted(kDebug, "Total Decode Line = %d", int(lines));
  }

  if (ctx.timingRepeats > 0) {
    DecodeSetup timed = setup;
    timed.linesPerCall = 32;
    // The timed runs throw their lines away, so writing the raw file does not count in the
    // decoder's time.
    auto discard = [](const uint8_t*, size_t, size_t) {};
    bool timingFailed = false;
    double t0 = seconds();
    for (int i = 0; i < ctx.timingRepeats && !timingFailed; ++i) {
      // Each run starts from a new source and a new seek, as the previous run has used up both the
      // byte count and the file position.
      CodedSource again;
      again.file = &src;
      again.remaining = length;
      isOk(src.seek(offset));
      timingFailed = decodeStream(ctx.codec, timed, again, discard, rec, work) != CODEC_DONE;
    }
    double t1 = seconds(), t2 = seconds();
    // The same bytes are read again without decoding, and that time is subtracted below, leaving
    // the decoder's own share.
    readOnly(src, offset, length, ctx.timingRepeats);
    double t3 = seconds();
    if (timingFailed) {
      ctx.boxes.show("Decode Error Occured !", kDebug);
      std::remove(raw.c_str());
      return r;
    }
    showTiming(ctx.boxes, (t1 - t0) - (t3 - t2), ctx.timingRepeats, "伸張時間は %u (msec) です");
  }

  r.status = ReadResult::Status::Loaded;
  r.loaded = Loaded::TiffOrTestImage;
  // The width comes from the setup because a JBIG stream may have replaced the header's value, and
  // the height is the number of lines that really came out.
  r.facts.width = setup.width;
  r.facts.height = uint16_t(lines);
  r.facts.xResolution = r.facts.yResolution = r.facts.displayedResolution = dpi;
  return r;
}

bool WriteTestImage(const FileContext& ctx, const SaveJob& job) {
  const ViewerState& st = job.state;
  // Bit 7 is masked off so that the table lookup and the JBIG comparisons see the bare mode.
  const uint8_t mode = st.codecMode & 0x7F;
  RawPageReader in;
  File out;
  if (!openCurrentPage(ctx, job, in) || !createFile(ctx, job.output, kTestImageOpen, out)) return false;
  std::vector<uint8_t> h(kMagic, kMagic + 8);
  h.push_back(0);
  h.push_back(1);
  plat::bytes::appendLe32(h, 0);
  plat::bytes::appendLe16(h, st.page.displayedResolution);
  plat::bytes::appendLe16(h, st.page.width);
  plat::bytes::appendLe16(h, st.page.height);
  plat::bytes::appendLe32(h, 48);
  plat::bytes::appendLe32(h, 0);  // data length, set after coding
  plat::bytes::appendLe32(h, uint32_t(kHeader));
  h.resize(kHeader, 0);
  h[48] = testImageCodingByte(mode);
  // The header goes out first with a data length of 0, which puts the coded data at byte 56. It is
  // written again once the length is known.
  bool ok = isOk(out.write(h.data(), h.size()));

  EncodeSetup setup;
  setup.method = mode;
  setup.eolCount = 6;
  setup.width = st.page.width;
  setup.height = st.page.height;
  // JBIG pages are coded with an even number of lines: 1001 becomes 1000.
  if (mode == CODEC_JBIG_LSB || mode == CODEC_JBIG_MSB) setup.height &= ~1u;
  setup.stripeLines = 65535;
  uint64_t bytes = 0;
  bool told = false;  // a codec failure, told here
  if (ok) {
    uint32_t status = encodePage(ctx.codec, setup, in, &out, bytes);
    if (status != CODEC_DONE) {
      ctx.boxes.show("Error Occured !", kTestImageOpen);
      ok = false;
      told = true;
    }
  }
  if (ok) {
    plat::bytes::putLe32(&h[24], uint32_t(bytes));
    // LoadTestImage reads these bytes back as its JBIG parameters, and the stripe length must
    // match setup.stripeLines above.
    h[52] = 3;
    h[53] = 1;
    plat::bytes::putLe16(&h[54], 65535);
    ok = isOk(out.seek(0)) && isOk(out.write(h.data(), h.size()));
  }
  // The close stands before the && so that it also runs after a failure.
  ok = isOk(out.close()) && ok;

  if (ok && ctx.timingRepeats > 0) {
    bool timingFailed = false;
    uint64_t size = 0;
    double t0 = seconds();
    for (int i = 0; i < ctx.timingRepeats && !timingFailed; ++i) {
      // A new reader for each run starts at the first line again, and the null output keeps file
      // writing out of the measured time.
      RawPageReader again(job.currentRaw, st.page.width);
      timingFailed = encodePage(ctx.codec, setup, again, nullptr, size) != CODEC_DONE;
    }
    double t1 = seconds(), t2 = seconds();
    File page;
    page.openRead(job.currentRaw);
    readOnly(page, 0, uint64_t(in.lineBytes()) * setup.height, ctx.timingRepeats);
    double t3 = seconds();
    if (timingFailed) {
      ctx.boxes.show("Error Occured !", kDebug);
    } else {
      showTiming(ctx.boxes, (t1 - t0) - (t3 - t2), ctx.timingRepeats, "圧縮時間は %u (msec) です");
    }
    ctx.boxes.formatted(kDebug, "圧縮データサイズは %ld (byte) です", long(size));
  }
  return finishSave(ctx, job, ok, told);
}

}  // namespace pageglass
