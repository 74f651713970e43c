#pragma once
// Saving a whole image to its own path in its own format.
#include <plat/export.h>
#include <zelcmn/document.h>

#include <cstdint>

// Writes every page with its annotations, after the document-level entry,
// into a new file beside the document, and puts it in the document's place
// in one step once all is written; a failed save leaves the document and
// the image as they were.  Afterwards the image is not updated.
// Asked before a save draws annotations into the pages of a file type that
// cannot keep them as annotations; 0 stops that save (1311).  Without a
// question set, such saves draw them in unasked.
typedef int32_t (*ZelBurnInQuestion)(ZelImgHandle* image, void* context);
NV_ENTRY void ZelILSetBurnInQuestion(ZelBurnInQuestion ask, void* context);

NV_ENTRY int32_t ZelILSaveImgInfo(ZelImgHandle* image, int32_t thumbWidth, int32_t thumbHeight,
                                  ZelProgressProc progress);

// Keeps a copy of the whole image in a new file `<stem>.<extension>` (or
// `<stem>-2.<extension>` and on) of `folder`, never one already there: in
// the document's own format and extension when one file of it holds all
// the pages, otherwise as a multi-page TIFF (.tif); annotations the format
// cannot keep are drawn in, unasked.  The image, its path and its changed
// state stay as they were.  `path` gets the file's name ("" when none could
// be made); a copy that could not be written whole leaves no file.
NV_ENTRY int32_t ZelILKeepImgCopy(ZelImgHandle* image, const char* folder, const char* stem, char* path,
                                  uint32_t pathSize, ZelProgressProc progress);

// The save dialog of the image file library chooses the file, format and
// options (1311 when cancelled; a burn-in question answered 0 shows the
// dialog again); a document written into one file replaces
// the chosen one only once written whole.  The whole image then takes the
// new path, format, compression, quality and title and is not updated.
NV_ENTRY int32_t ZelILSaveImgInfoWithCmnDialog(const char* folder, ZelImgHandle* image, int32_t thumbWidth,
                                               int32_t thumbHeight, ZelProgressProc progress);
// One page, with its image's document-level entry when it has an image.
NV_ENTRY int32_t ZelILSavePageImgInfoWithCmnDialog(const char* folder, ZelPageImg* page, ZelProgressProc progress);
NV_ENTRY int32_t ZelILSaveAreaImgInfoWithCmnDialog(const char* folder, ZelBmpHandle* bitmap,
                                                   ZelProgressProc progress);
// The pages of a page-index list in list order (208 for an empty list,
// before any dialog).
// A rectangle (left, top, right, bottom) of page n as a new one-page
// document with its annotations; 1311 when the dialog is cancelled.
NV_ENTRY int32_t ZelILSaveAreaPageImageWithCmnDialog(const char* folder, ZelImgHandle* image, int32_t pageNo,
                                                     const int32_t* rect, void* reserved, ZelProgressProc progress);
NV_ENTRY int32_t ZelILSaveSelectPageWithCmnDialog(const char* folder, ZelIdxInfo* list, ZelProgressProc progress);
