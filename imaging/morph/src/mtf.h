#pragma once
// The tests of the sharpening step, for the pipeline that stands in for its copy.
#include <morph/imgcv.h>

namespace morph {

// True when the settings ask for a filter rather than a copy.
bool MtfSharpens(const ImgCvSettings& settings);

// The bytes a pixel (1 or 3) when the record's images can be sharpened or
// copied: the same type, 256 greys or 16M colours, at least 3 x 3 in common,
// inside their buffers; 0 otherwise.
unsigned MtfAccepts(const ImgCvConvRec& rec);

}  // namespace morph
