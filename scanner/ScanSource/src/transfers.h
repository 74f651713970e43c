#pragma once
// The image triplets: the three transfers with DAT_SETUPMEMXFER, and the
// image information, layout and palette.  Each sets the session's return
// and condition codes.
#include "session.h"

#include <plat/twain.h>

namespace scansource {

void SetupMemXfer(TwnIfSession& s, TW_SETUPMEMXFER& out);
void ImageMemXfer(TwnIfSession& s, TW_IMAGEMEMXFER& xfer);
// pData of a native transfer receives the bitmap's global memory handle.
void ImageNativeXfer(TwnIfSession& s, TW_HANDLE& out);
void ImageFileXfer(TwnIfSession& s);

void ImageInfo(TwnIfSession& s, TW_IMAGEINFO& out);
void ImageLayout(TwnIfSession& s, TW_UINT16 msg, TW_IMAGELAYOUT& layout);
void Palette8(TwnIfSession& s, TW_UINT16 msg, TW_PALETTE8& out);

}  // namespace scansource
