// RECT2ZMDLL: scales a raw bilevel bitmap, taking source lines and giving
// destination lines in as many calls as the caller's buffers need.
//
// Widths map every black run [x0, x1) to [x0 H, x1 H) with H the 16.16 ratio
// of the widths.  Heights: equal sizes copy; a larger destination draws each
// source line once and repeats it by the 16.16 ratio of the heights; a
// smaller one samples the lines by the carry of a 16-bit accumulator, and
// with ZoomOption keeps thin lines: run ends round to nearest and a kept
// line is drawn from its OR with the dropped line just before it.
#include "coder_state.h"
#include "draw_run.h"
#include "line_words.h"

#include <pack32/pack32.h>

#include <cstring>

namespace pack32 {
namespace {

struct ZoomState {
  uint32_t widthRatio;          // DstWidth / SrcWidth, 16.16
  uint32_t heightRatio;         // DstHeight / SrcHeight, 16.16
  uint16_t srcPitch, dstPitch;  // bytes, taken at the start
  uint16_t srcLine;             // next line of the source block
  uint16_t dstLine;             // next line of the destination buffer
  uint16_t srcDone;             // source lines consumed
  uint16_t dstDone;             // destination lines written
  uint16_t fraction;            // the vertical accumulator
  uint16_t owed;                // repeats still owed for the last drawn line
  uint8_t started;              // in an image
  uint8_t consumed;             // a source line is used but not yet counted (its repeats come first)
  uint8_t prevDropped;          // the source line before the next one was dropped
};
static_assert(sizeof(ZoomState) <= sizeof(RECT2ZMSTR::WorkArea));

enum class Path { Copy, Enlarge, Reduce };

Path pathOf(const RECT2ZMSTR& r) {
  if (r.DstHeight == r.SrcHeight && r.DstWidth == r.SrcWidth) return Path::Copy;
  return r.DstHeight < r.SrcHeight ? Path::Reduce : Path::Enlarge;
}

bool validGeometry(const RECT2ZMSTR& r) {
  auto line = [](uint16_t pitch, uint16_t width) {
    return pitch != 0 && width != 0 && pitch % 16 == 0 && pitch >= width;
  };
  return line(r.PitchSrcBuff, r.SrcWidth) && line(r.PitchDstBuff, r.DstWidth) && r.SrcHeight != 0 && r.DstHeight != 0 &&
         r.lpSrcBuff && r.lpDstBuff && r.lpLineCopy;
}

class Scaler {
 public:
  Scaler(RECT2ZMSTR& r) : r_(r) { std::memcpy(&s_, r.WorkArea, sizeof s_); }

  uint32_t run() {
    switch (r_.Command) {
      case CODEC_START:
        if (!validGeometry(r_)) return finish(CODEC_BAD_COMMAND);
        start();
        break;
      case CODEC_MORE_INPUT: s_.srcLine = 0; break;
      case CODEC_OUTPUT_FULL: s_.dstLine = 0; break;
      default: return finish(CODEC_BAD_COMMAND);
    }
    if (!s_.started) return finish(CODEC_BAD_COMMAND);
    return finish(scale());
  }

 private:
  void start() {
    s_ = ZoomState{};
    s_.started = 1;
    s_.srcPitch = r_.PitchSrcBuff / 8;
    s_.dstPitch = r_.PitchDstBuff / 8;
    s_.widthRatio = uint32_t{r_.DstWidth} * 65536u / r_.SrcWidth;
    s_.heightRatio = uint32_t{r_.DstHeight} * 65536u / r_.SrcHeight;
    if (pathOf(r_) == Path::Reduce) s_.fraction = static_cast<uint16_t>(r_.ZoomPhase * s_.heightRatio);
  }

  uint8_t scale() {
    const Path path = pathOf(r_);
    for (;;) {
      while (s_.owed > 0) {
        if (s_.dstDone >= r_.DstHeight) return CODEC_DONE;
        if (s_.dstLine >= r_.HeightDstBuff) return CODEC_OUTPUT_FULL;
        std::memcpy(dstLine(), r_.lpLineCopy, wordBytes(r_.DstWidth));
        --s_.owed;
        lineWritten();
      }
      if (s_.consumed) {
        s_.consumed = 0;
        ++s_.srcDone;
      }
      if (s_.dstDone >= r_.DstHeight || s_.srcDone >= r_.SrcHeight) return CODEC_DONE;
      if (s_.dstLine >= r_.HeightDstBuff) return CODEC_OUTPUT_FULL;
      if (s_.srcLine >= r_.HeightSrcBuff) return CODEC_MORE_INPUT;

      const uint8_t* src = r_.lpSrcBuff + size_t{s_.srcLine} * s_.srcPitch;
      switch (path) {
        case Path::Copy: std::memcpy(dstLine(), src, wordBytes(r_.DstWidth)); break;
        case Path::Enlarge: {
          uint32_t sum = s_.fraction + (s_.heightRatio & 0xFFFF);
          s_.fraction = static_cast<uint16_t>(sum);
          s_.owed = static_cast<uint16_t>((s_.heightRatio >> 16) - 1 + (sum >> 16));
          drawScaled(src, nullptr, false);
          if (s_.owed > 0) std::memcpy(r_.lpLineCopy, dstLine(), wordBytes(r_.DstWidth));
          break;
        }
        case Path::Reduce: {
          uint32_t sum = s_.fraction + s_.heightRatio;
          s_.fraction = static_cast<uint16_t>(sum);
          if (sum < 65536) {  // dropped
            s_.prevDropped = 1;
            if (r_.ZoomOption && s_.srcLine + 1u >= r_.HeightSrcBuff)
              std::memcpy(r_.lpLineCopy, src, wordBytes(r_.SrcWidth));  // for the next block's first line
            ++s_.srcLine;
            s_.consumed = 1;
            continue;
          }
          const uint8_t* before = nullptr;
          if (r_.ZoomOption && s_.prevDropped)
            before = s_.srcLine > 0 ? src - s_.srcPitch : reinterpret_cast<const uint8_t*>(r_.lpLineCopy);
          s_.prevDropped = 0;
          drawScaled(src, before, r_.ZoomOption != 0);
          break;
        }
      }
      ++s_.srcLine;
      s_.consumed = 1;
      lineWritten();
    }
  }

  // Draws `src` (ORed with `other`) on the cleared destination line; with
  // `roundEnds` run ends map to the nearest pixel, starts always truncate.
  void drawScaled(const uint8_t* src, const uint8_t* other, bool roundEnds) {
    uint8_t* dst = dstLine();
    std::memset(dst, 0, wordBytes(r_.DstWidth));
    const uint64_t h = s_.widthRatio;
    const uint32_t width = r_.DstWidth;
    const uint64_t half = roundEnds ? 32768 : 0;
    forEachBlackRun(src, other, r_.SrcWidth, [&](uint32_t x0, uint32_t x1) {
      uint32_t from = static_cast<uint32_t>(x0 * h >> 16);
      uint32_t to = static_cast<uint32_t>((x1 * h + half) >> 16);
      if (to > width) to = width;
      if (to > from) drawRun(dst, from, to - from);
    });
  }

  uint8_t* dstLine() const { return r_.lpDstBuff + size_t{s_.dstLine} * s_.dstPitch; }
  void lineWritten() {
    ++s_.dstLine;
    ++s_.dstDone;
  }

  uint32_t finish(uint8_t status) {
    if (status == CODEC_DONE || status == CODEC_BAD_COMMAND) s_.started = 0;
    if (status != CODEC_BAD_COMMAND || r_.Command != CODEC_START) std::memcpy(r_.WorkArea, &s_, sizeof s_);
    r_.Command = status;
    return status;
  }

  RECT2ZMSTR& r_;
  ZoomState s_;
};

}  // namespace
}  // namespace pack32

NV_ENTRY uint32_t RECT2ZMDLL(RECT2ZMSTR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t { return pack32::Scaler(*rec).run(); });
}
