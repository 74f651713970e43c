// RAW2ZOOM: scales a raw bilevel image to another width and height, taking
// source lines and giving destination lines in as many calls as the
// caller's buffers need.  Vertically a 16.16 fraction decides how many
// destination lines each source line yields (none when reducing, repeats
// when enlarging); horizontally each line is scaled through its change list,
// so its cost follows its colour changes, not its width.
#include <faxcodec/changes.h>

#include <cstring>
#include <type_traits>

#include <pack32c/record.h>

namespace pack32c {
namespace {

struct ZoomState {
  uint8_t tag;
  uint8_t unused[3];
  uint32_t srcIndex;   // next line in the current source block
  uint32_t consumed;   // source lines taken since the start
  uint32_t dstIndex;   // next line in the current destination buffer
  uint32_t toProduce;  // destination lines still to write
  uint32_t fraction;   // 16-bit fraction accumulator
  uint32_t ratio;      // DstHeight × 65536 / SrcHeight
  uint32_t owed;       // repeats of lpLineCopy still to write
};
static_assert(std::is_trivially_copyable_v<ZoomState> && sizeof(ZoomState) <= sizeof(RAW2ZOOMSTR::ZoomWork));
constexpr uint8_t kZoomTag = 0x5A;

uint32_t zoomStatus(RAW2ZOOMSTR* rec, const ZoomState& st, uint8_t code) {
  std::memcpy(rec->ZoomWork, &st, sizeof st);
  if (code == CODEC_DONE) rec->ZoomWork[0] = 0;
  rec->Command = code;
  return code;
}

bool usable(const RAW2ZOOMSTR* rec) {
  return rec->SrcHeight && rec->SrcWidth && rec->SrcWidth <= faxcodec::kMaxListWidth && rec->DstWidth &&
         rec->DstWidth <= faxcodec::kMaxListWidth && rec->lpSrcBuff && rec->lpDstBuff && rec->lpChangesOdd &&
         rec->lpChangesEven && rec->lpLineCopy && rec->PitchSrcBuff / 8u >= (rec->SrcWidth + 7u) / 8u &&
         rec->PitchDstBuff / 8u >= (rec->DstWidth + 7u) / 8u;
}

// Draws a source line scaled to DstWidth: every change q maps to
// q × H / 65536, taken relative to where position 1 maps, H being
// DstWidth × 65536 / SrcWidth; the mapped list is drawn in place.
void drawScaled(const RAW2ZOOMSTR* rec, const uint8_t* src, uint16_t* list, uint8_t* dst) {
  faxcodec::lineToChanges(src, list, rec->SrcWidth);
  const uint64_t h = (uint64_t{rec->DstWidth} << 16) / rec->SrcWidth;
  const uint32_t end = rec->DstWidth + 1u;
  const uint64_t origin = h >> 16;
  uint16_t* p = list + 1;
  for (; *p <= rec->SrcWidth; ++p) {
    const uint64_t mapped = ((*p * h) >> 16) - origin + 1;
    *p = static_cast<uint16_t>(mapped < end ? mapped : end);
  }
  p[0] = p[1] = static_cast<uint16_t>(end);
  p[2] = p[3] = static_cast<uint16_t>(end + 1);
  faxcodec::changesToLine(dst, list, rec->DstWidth);
}

}  // namespace
}  // namespace pack32c

using pack32c::ZoomState;

NV_ENTRY uint32_t RAW2ZOOM(RAW2ZOOMSTR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    ZoomState st;
    std::memcpy(&st, rec->ZoomWork, sizeof st);
    switch (rec->Command) {
      case CODEC_START:
        if (!pack32c::usable(rec)) return rec->Command = CODEC_BAD_COMMAND;
        st = {pack32c::kZoomTag, {}, 0, 0, 0, rec->DstHeight, 0, (uint32_t{rec->DstHeight} << 16) / rec->SrcHeight, 0};
        break;
      case CODEC_MORE_INPUT:
        if (st.tag != pack32c::kZoomTag || !pack32c::usable(rec)) return rec->Command = CODEC_BAD_COMMAND;
        st.srcIndex = 0;
        break;
      case CODEC_OUTPUT_FULL:
        if (st.tag != pack32c::kZoomTag || !pack32c::usable(rec)) return rec->Command = CODEC_BAD_COMMAND;
        st.dstIndex = 0;
        break;
      default: return rec->Command = CODEC_BAD_COMMAND;
    }
    const size_t srcPitch = rec->PitchSrcBuff / 8u, dstPitch = rec->PitchDstBuff / 8u;
    const size_t dstBytes = (rec->DstWidth + 7u) / 8u;
    auto dstLine = [&] { return rec->lpDstBuff + st.dstIndex * dstPitch; };
    for (;;) {
      for (; st.owed && st.dstIndex < rec->HeightDstBuff && st.toProduce; --st.owed, --st.toProduce, ++st.dstIndex) {
        std::memcpy(dstLine(), rec->lpLineCopy, dstBytes);
      }
      if (!st.toProduce) return pack32c::zoomStatus(rec, st, CODEC_DONE);
      if (st.dstIndex >= rec->HeightDstBuff) return pack32c::zoomStatus(rec, st, CODEC_OUTPUT_FULL);
      if (st.consumed >= rec->SrcHeight) {
        // The truncated ratio leaves at most this one line short.
        std::memset(dstLine(), 0, dstBytes);
        return pack32c::zoomStatus(rec, st, CODEC_DONE);
      }
      if (st.srcIndex >= rec->HeightSrcBuff) return pack32c::zoomStatus(rec, st, CODEC_MORE_INPUT);

      st.fraction += st.ratio;
      if (st.fraction >= 0x10000) {
        st.owed = st.fraction >> 16;
        st.fraction &= 0xFFFF;
        uint16_t* list = (st.consumed & 1) ? rec->lpChangesOdd : rec->lpChangesEven;
        uint8_t* out = dstLine();
        pack32c::drawScaled(rec, rec->lpSrcBuff + st.srcIndex * srcPitch, list, out);
        if (st.owed > 1) std::memcpy(rec->lpLineCopy, out, dstBytes);
        --st.owed;
        --st.toProduce;
        ++st.dstIndex;
      }
      ++st.consumed;
      ++st.srcIndex;
    }
  });
}
