#pragma once
// Internal steps of the grey and black-and-white conversions.
#include <morph/imgcv.h>

namespace morph {

// Error diffusion of a 256-grey source into black and white, the halftone
// kind 7 of ImgCvCnv256GrayToBwHalftone.  The record's addresses and
// source type are already checked.
int DiffuseGrayToBw(ImgCvConvRec* rec);

}  // namespace morph
