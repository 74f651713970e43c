/*
 * Tests the fax codec by coding a synthetic page of 1021 by 1024 pixels in memory, decoding it
 * again and comparing the two. RunCodecTestBench turns a command into a mode and calls
 * RunCodecRoundTrip for one pattern after another; a failed run has shown its own boxes, so the
 * sequence just stops. Both halves of a round trip take their record from benchRecord, so they
 * agree on the geometry and the JBIG options.
 */
#include "codec_bench.h"

#include <faxcodec/bit_reverse.h>

#include <cstdio>
#include <vector>

namespace pageglass {

namespace {

constexpr char kTest[] = "TEST";
constexpr int kWidth = 1021;
constexpr int kLines = 1024;
constexpr int kLineBytes = 128;
constexpr size_t kImageBytes = size_t(kLines) * kLineBytes;
// Six times the page's 131072 bytes, as patterns such as AA/55 can code to more than their own
// size.
constexpr size_t kCodedBytes = 786432;

void fillPattern(std::vector<uint8_t>& image, uint8_t a, TestPattern kind) {
  for (size_t i = 0; i < image.size(); ++i) {
    const bool odd = (i / kLineBytes) & 1;
    switch (kind) {
      case TestPattern::Pair: image[i] = odd ? uint8_t(~a) : a; break;
      case TestPattern::Reversed: image[i] = odd ? faxcodec::reverseBits(a) : a; break;
      case TestPattern::Counting: image[i] = uint8_t(i % 253); break;
    }
  }
}

PACK32CSTR benchRecord(uint8_t mode, uint8_t eolCount, WorkBuffers& work, const JbigOptions& jbig) {
  PACK32CSTR rec = codecRecord(mode, eolCount, kWidth, kLines, work);
  rec.PitchIBuff = kLineBytes * 8;
  rec.HeightIBuff = kLines;
  rec.TemplateLines = jbig.templateLines;
  rec.AtX = jbig.atm;
  rec.TypicalPred = jbig.typicalPrediction;
  rec.Reserved3 = jbig.extra;
  rec.StripeLines = jbig.stripeLines;
  rec.CallBack = EndOnFullBuffer;
  return rec;
}

int ask(const Boxes& boxes, const char* text) { return boxes.show(text, kTest); }

void dataError(const Boxes& boxes, const char* text, int x, int y, unsigned src, unsigned dst) {
  ask(boxes, text);
  boxes.formatted(kTest, "x=%d,y=%d,src=%02X,dst=%02X,", x, y, src, dst);
}

// Indexed by codec mode, 0 to 10, so the order must follow the mode numbers.
constexpr const char* kStartTexts[11] = {
    "ＪＢＩＧ（ＬＳＢ）のコーデックテストを開始します",
    "ＪＢＩＧ（ＭＳＢ）のコーデックテストを開始します",
    "ＭＨ（ＬＳＢ）のコーデックテストを開始します",
    "ＭＨ（ＭＳＢ）のコーデックテストを開始します",
    "ＭＲ（ＬＳＢ）のコーデックテストを開始します",
    "ＭＲ（ＭＳＢ）のコーデックテストを開始します",
    "ＭＭＲ（ＬＳＢ）のコーデックテストを開始します",
    "ＭＭＲ（ＭＳＢ）のコーデックテストを開始します",
    "ＥＯＬなしＭＨ（ＬＳＢ）のコーデックテストを開始します",
    "ＥＯＬなしＭＨ（ＭＳＢ）のコーデックテストを開始します",
    "ＲＬＥのコーデックテストを開始します",
};

struct PatternRun {
  TestPattern kind;
  uint8_t byte;
  const char* confirmation;
};
constexpr PatternRun kPatternRuns[9] = {
    {TestPattern::Pair, 0xFF, "ＦＦ／００パターンデータＯＫ"},
    {TestPattern::Pair, 0xF0, "Ｆ０／０ＦパターンデータＯＫ"},
    {TestPattern::Pair, 0xC3, "Ｃ３／３ＣパターンデータＯＫ"},
    {TestPattern::Pair, 0xAA, "ＡＡ／５５パターンデータＯＫ"},
    {TestPattern::Reversed, 0x80, "８０／０１パターンデータＯＫ"},
    {TestPattern::Reversed, 0x40, "４０／０２パターンデータＯＫ"},
    {TestPattern::Reversed, 0x20, "２０／０４パターンデータＯＫ"},
    {TestPattern::Reversed, 0x60, "６０／０６パターンデータＯＫ"},
    {TestPattern::Counting, 0, "ランダムデータＯＫ"},
};

}  // namespace

void EndOnFullBuffer(PACK32CSTR* rec) { rec->Command = CODEC_END; }

bool RunCodecRoundTrip(const CodecEntries& codec, const Boxes& boxes, const JbigOptions& jbig, uint8_t mode,
                       uint8_t pattern, TestPattern kind) {
  std::vector<uint8_t> source(kImageBytes), decoded(kImageBytes), coded(kCodedBytes);
  fillPattern(source, pattern, kind);
  WorkBuffers work;

  PACK32CSTR rec = benchRecord(mode, 6, work, jbig);
  rec.lpCBuff = coded.data();
  rec.szCBuff = uint32_t(coded.size());
  rec.lpIBuff = source.data();
  uint32_t status = codec.compress(&rec);
  if (status != CODEC_DONE) {
    ask(boxes, "圧縮エラーが発生しました");
    boxes.formatted(kTest, "status=%04X", unsigned(status));
    return false;
  }
  // Kept before the record is built anew for decoding; it becomes the size of the decoder's input,
  // so that the unused rest of `coded` is not offered as data.
  const uint32_t produced = rec.lenCBuff;

  rec = benchRecord(mode, 2, work, jbig);
  rec.lpCBuff = coded.data();
  rec.szCBuff = produced;
  rec.lpIBuff = decoded.data();
  status = codec.decompress(&rec);
  // The output buffer holds exactly 1024 lines, so a decoder that stops because it is full may
  // also have done its work; the line count tells a whole page from a short one.
  if ((status != CODEC_DONE && status != CODEC_OUTPUT_FULL) || rec.LineCount != kLines) {
    ask(boxes, "伸長エラーが発生しました");
    if (status == CODEC_DONE) {
      boxes.formatted(kTest, "wcdstr.OutputHeight=%04X", unsigned(rec.LineCount));
    } else {
      boxes.formatted(kTest, "status=%04X,height=%04X,error=%04X", unsigned(status), unsigned(rec.LineCount),
                      unsigned(rec.Error));
    }
    return false;
  }

  // Byte 127 holds the last five pixels of the 1021-pixel lines.
  for (int y = 0; y < kLines; ++y) {
    const uint8_t* s = &source[size_t(y) * kLineBytes];
    const uint8_t* d = &decoded[size_t(y) * kLineBytes];
    for (int x = mode == CODEC_JBIG_LSB ? 1 : 0; x < kLineBytes - 1; ++x) {
      if (s[x] != d[x]) {
        dataError(boxes, "データエラーが発生しました", x, y, s[x], d[x]);
        return false;
      }
    }
    // 127 x 8 = 1016 pixels lie before this byte, so 0xF8 keeps the five that are left and drops
    // three bits of padding, which need not survive the round trip.
    const unsigned ms = s[127] & 0xF8u, md = d[127] & 0xF8u;
    if (ms != md) {
      dataError(boxes, "データエラーが発生しました!!!!", 127, y, ms, md);
      return false;
    }
  }
  return true;
}

void RunCodecTestBench(const CodecEntries& codec, const Boxes& boxes, JbigOptions& jbig, int command) {
  const uint8_t mode = uint8_t(command - 90);
  // A command just under 90 wraps to a large number (89 gives 255) and is turned away here too,
  // before `mode` indexes the texts.
  if (mode > 10) return;
  ask(boxes, kStartTexts[mode]);
  if (mode == CODEC_JBIG_LSB || mode == CODEC_JBIG_MSB) {
    for (uint8_t tpv : {2, 3}) {
      for (uint8_t atm : {0, 15}) {
        for (uint8_t tpb : {0, 1}) {
          // Written to the caller's options, so a failure leaves there the set that failed. The
          // three loops give 2 x 2 x 2 = 8 sets, each tried with the Counting pattern.
          jbig = JbigOptions{tpv, atm, tpb, 0, 128};
          if (!RunCodecRoundTrip(codec, boxes, jbig, mode, 0, TestPattern::Counting)) return;
          char text[64];
          std::snprintf(text, sizeof text, "TPV=%d, TPB=%d, ATM=%d, STRIP=128 --> OK", tpv, tpb, atm);
          ask(boxes, text);
        }
      }
    }
    jbig = JbigOptions{3, 0, 1, 1, 128};
  }
  for (const PatternRun& run : kPatternRuns) {
    if (!RunCodecRoundTrip(codec, boxes, jbig, mode, run.byte, run.kind)) return;
    ask(boxes, run.confirmation);
  }
  ask(boxes, "コーデックテストは正常終了しました");
}

}  // namespace pageglass
