#pragma once
// Saving a whole image to its own path in its own format.
#include <plat/export.h>
#include <zelcmn/document.h>

#include <cstdint>

// Writes every page with its annotations, after the document-level entry,
// into a new file beside the document, and puts it in the document's place
// in one step once all is written; a failed save leaves the document and
// the image as they were.  Afterwards the image is not updated.
NV_ENTRY int32_t ZelILSaveImgInfo(ZelImgHandle* image, int32_t thumbWidth, int32_t thumbHeight,
                                  ZelProgressProc progress);
