#pragma once
// Pages and documents as the image file library and the common
// sub-routine library take them: page bundles (II_PGINFO: page image,
// annotation information, thumbnail), the image information of a whole
// document, the document-level bundle of page 0, and page image records
// made from bitmap handles and back.  Everything made belongs to the
// caller, who frees it with the matching release.
#include <plat/export.h>
#include <scribe/records.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>

#include <cstdint>

struct ImageInformation;

// Bundle flags.
inline constexpr uint32_t ZEL_PGINFO_ANNOTATION = 0x01;
inline constexpr uint32_t ZEL_PGINFO_THUMB = 0x02;
inline constexpr uint32_t ZEL_PGINFO_IMAGE = 0x04;
inline constexpr uint32_t ZEL_PGINFO_COMMON = 0x08;  // the header and footer too (with the page's annotation only)
inline constexpr uint32_t ZEL_PGINFO_DISPLAY = 0x10;

NV_ENTRY int32_t ZelFLib5CreateBmpHandleByPgImgInfo(ZelBmpHandle** out, const II_PGIMGINFO* info);
NV_ENTRY int32_t ZelFLib5CreateBmpHandleByTmbInfo(ZelBmpHandle** out, const II_TMBINFO* info);
NV_ENTRY int32_t ZelFLib5CreatePgImgInfoByBmp(ZelBmpHandle* bitmap, II_PGIMGINFO** out);
NV_ENTRY int32_t ZelFLib5CreateTmbInfoByBmp(ZelBmpHandle* bitmap, II_TMBINFO** out);
NV_ENTRY void ZelFLib5FreePgImgInfo(II_PGIMGINFO* info);
NV_ENTRY void ZelFLib5FreeTmbInfo(II_TMBINFO* info);

// The plain bundle: new records of the page's image and thumbnail, the
// annotations in the plain form.
NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImg(ZelPageImg* page, uint32_t flags, II_PGINFO** out, int32_t thumbWidth,
                                               int32_t thumbHeight, ZelProgressProc progress);
// The scaled bundle: the page's own blocks (the bundle does not own them),
// the annotations scaled.
NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImgEx(ZelPageImg* page, uint32_t flags, II_PGINFO** out,
                                                 int32_t thumbWidth, int32_t thumbHeight, ZelProgressProc progress,
                                                 uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                 uint32_t scale);
// The scaled bundle of a rectangle (left, top, right, bottom) of the page:
// the rectangle cut into a new block the bundle owns (free the bundle with
// its blocks), the areas moved to the rectangle's corner.
NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImgArea(ZelPageImg* page, uint32_t flags, II_PGINFO** out,
                                                   int32_t thumbWidth, int32_t thumbHeight, ZelProgressProc progress,
                                                   uint32_t xres, uint32_t yres, int32_t pageWidth,
                                                   int32_t pageHeight, const int32_t* rect, uint32_t scale);
// The scaled bundle of new copies the bundle owns: the image at width x
// height, the thumbnail with its own bytes; their data pointers are clear.
NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImgMem(ZelPageImg* page, uint32_t flags, II_PGINFO** out,
                                                  int32_t thumbWidth, int32_t thumbHeight, ZelProgressProc progress,
                                                  uint32_t xres, uint32_t yres, int32_t width, int32_t height,
                                                  uint32_t scale);
// Frees a bundle; page files of kind-1 blocks are deleted only when asked.
NV_ENTRY void ZelFLib5FreePgInfo(II_PGINFO* bundle, int32_t deleteMapped);

NV_ENTRY int32_t ZelFLib5CreateImgInfoByImg(ZelImgHandle* image, uint32_t flags, ImageInformation** out,
                                            int32_t thumbWidth, int32_t thumbHeight, ZelProgressProc progress);
NV_ENTRY void ZelFLib5FreeImgInfo(ImageInformation* info);

// The document-level bundle (page 0): header, footer and bookmark
// annotations as the areas that exist; none gives no annotation.
NV_ENTRY int32_t ZelFLib5CreateZeroPgInfoByPageImg(ZelImgHandle* image, II_PGINFO** out);
NV_ENTRY int32_t ZelFLib5CreateZeroPgInfo(ZelAntInfo* header, ZelAntInfo* footer, ZelAntInfo* bookmarks,
                                          II_PGINFO** out);
