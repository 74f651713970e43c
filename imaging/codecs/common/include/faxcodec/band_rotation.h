#pragma once
// Turns one band of eight bilevel lines by 90, 180 or 270 degrees clockwise,
// eight by eight pixels at a time through constant tables.
//
//  90: source byte columns 0 .. rotateWidth / 8 - 1; column c becomes the
//      destination lines 8c .. 8c + 7 at the destination's byte column, each
//      line's leftmost pixel from band line 7.
// 270: all srcPitchBytes columns, the last one first: the i-th column turned
//      becomes destination lines 8i .. 8i + 7, leftmost pixel from band line 0.
// 180: dstPitchBytes columns; source column c, mirrored, goes to destination
//      column dstPitchBytes - 1 - c with the line order reversed.
#include <cstddef>
#include <cstdint>

namespace faxcodec {

// False, with nothing written, for any other angle.
bool rotateBand(unsigned angle, const uint8_t* src, size_t srcPitchBytes, uint8_t* dst, size_t dstPitchBytes,
                unsigned rotateWidth);

}  // namespace faxcodec
