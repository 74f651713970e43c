// RECT2RTDLL: turns one band of eight lines by 90, 180 or 270 degrees.
#include <faxcodec/band_rotation.h>
#include <pack32/pack32.h>

#include <cstring>

namespace {

// What the work area behind the record receives.
struct RotateWork {
  uint8_t* src;
  uint8_t* dst;
  uint16_t srcPitchBits, dstPitchBits;
  uint16_t srcPitchBytes, dstPitchBytes;
  uint16_t lines;
  uint16_t width;
};
// The entry copies the whole struct into `WorkArea`, so a larger one would overrun it.
static_assert(sizeof(RotateWork) <= sizeof(RECT2RTSTR::WorkArea));

}  // namespace

NV_ENTRY uint32_t RECT2RTDLL(RECT2RTSTR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    const RAW2ROTATESTR& r = rec->Rotate;
    // Other angles, 0 and 360 included, are refused before `WorkArea` or the destination is
    // written.
    if (r.Angle != 90 && r.Angle != 180 && r.Angle != 270) return CODEC_BAD_COMMAND;
    // Pitches arrive in bits but the rotation takes bytes: 1728 becomes 216, and a remainder is
    // dropped.
    const uint16_t srcPitch = r.PitchSrcBuff / 8u, dstPitch = r.PitchDstBuff / 8u;
    const RotateWork work{r.lpSrcBuff, r.lpDstBuff, r.PitchSrcBuff, r.PitchDstBuff, srcPitch,
                          dstPitch,    8,           r.RotateWidth};
    std::memcpy(rec->WorkArea, &work, sizeof work);
    // Works from the caller's values directly, not from the copy in `WorkArea`.
    faxcodec::rotateBand(r.Angle, r.lpSrcBuff, srcPitch, r.lpDstBuff, dstPitch, r.RotateWidth);
    return CODEC_DONE;
  });
}
