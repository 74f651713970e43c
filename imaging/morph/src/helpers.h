#pragma once
// Conversions of any image type into the 16M-colour and 256-grey work
// layouts, and black and white into grey levels by counting.
#include <morph/imgcv.h>

namespace morph {

// Any type into three bytes a pixel in the destination's colour and row
// order, over the rows and columns both images share.  A destination
// narrower than 3 x the source width or with fewer lines than the source
// height gets those two numbers in bytesPerLine and lines and the result 0.
int ImgCvCnvTo16mRGBColor(const ImgCvImage* src, ImgCvImage* dst, const ImgCvPalette* palette);

// The same into one grey byte a pixel, (r * 0.30 + g * 0.59) + b * 0.11 truncated.
int ImgCvCnvTo256Gray(const ImgCvImage* src, ImgCvImage* dst, const ImgCvPalette* palette);

// Black and white into a grey type 1 to 7 (any other type: 256 greys): each
// pixel counts the black samples of a window whose size the level count
// fixes, and becomes levels - 1 - (count - 1).
int ImgCvCnvBwToGray(const ImgCvImage* src, const ImgCvPalette* palette, ImgCvImage* dst);

}  // namespace morph
