#pragma once
// The annotation records of the image file library (II_ANNOINFO down to
// its text, figure, stamp and file parts) made from the viewer's
// annotation-info records and items, and back.  The plain form copies the
// viewer's values (1/400 inch); the scaled form gives pixels of a page at
// the larger of its two resolutions and a scale in 1/10000.  The import
// reads pixels at the resolution pair it is given.  Every record made
// belongs to the caller, who frees it with the matching release.
#include <scribe/records.h>
#include <plat/export.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/win32.h>

#include <cstdint>

// Export.
NV_ENTRY int32_t ZelFLib5CreateAnnGrpInfoByAntInfo(II_ANNOAREA** out, ZelAntInfo* info);
NV_ENTRY int32_t ZelFLib5CreateAnnGrpInfoByAntInfoEx(II_ANNOAREA** out, ZelAntInfo* info, uint32_t xres,
                                                     uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                     uint32_t scale);
NV_ENTRY int32_t ZelFLib5CreateAnnItemInfoByAntItem(II_ANNOITEM** out, ZelAntItem* item);
NV_ENTRY int32_t ZelFLib5CreateAnnItemInfoByAntItemEx(II_ANNOITEM** out, ZelAntItem* item, uint32_t xres,
                                                      uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                      uint32_t scale);
NV_ENTRY int32_t ZelFLib5CreateAnnTxtInfoByAntText(II_ANNOTEXT** out, const ZelAntText* text);
NV_ENTRY int32_t ZelFLib5CreateAnnTxtInfoByAntTextEx(II_ANNOTEXT** out, const ZelAntText* text, uint32_t xres,
                                                     uint32_t yres, uint32_t scale);
// A bookmark's title box: its label scaled as on a page of the given size,
// with only a text (style 7, the system's GUI font) and a frame of line
// style 1 and weight 1, in the system's window colours or, highlighted, its
// caption colours.
NV_ENTRY int32_t ZelFLib5CreateAnnTxtInfoByBkTextEx(II_ANNOTEXT** out, const ZelAntText* text, uint32_t xres,
                                                    uint32_t yres, uint32_t scale);
NV_ENTRY int32_t ZelFLib5CreateAnnItemInfoByBkItemEx(II_ANNOITEM** out, ZelBkItem* bookmark, uint32_t xres,
                                                     uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                     uint32_t scale, int32_t highlighted);
NV_ENTRY int32_t ZelFLib5CreateAnnFigInfoByAntDraw(II_ANNOFIG** out, const ZelAntDraw* draw);
NV_ENTRY int32_t ZelFLib5CreateAnnFigInfoByAntDrawEx(II_ANNOFIG** out, const ZelAntDraw* draw, uint32_t xres,
                                                     uint32_t yres, uint32_t scale);
NV_ENTRY int32_t ZelFLib5CreateAnnStampInfoByAntStamp(II_ANNOSTAMP** out, const ZelAntStamp* stamp);
NV_ENTRY int32_t ZelFLib5CreateAnnStampInfoByAntStampEx(II_ANNOSTAMP** out, const ZelAntStamp* stamp, uint32_t xres,
                                                        uint32_t yres, uint32_t scale);
// An annotation information of `groups` empty slots, and an area put into
// slot n (from 1; 0 counts as 1).
NV_ENTRY int32_t ZelFLib5CreateAnnInfo(II_ANNOINFO** out, uint32_t groups);
NV_ENTRY int32_t ZelFLib5SetAnnGrpInfoInAnnInfo(II_ANNOINFO* info, uint32_t slot, II_ANNOAREA* area);
// The placeholder annotation information: one empty 10 by 10 page area
// whose first slot holds a whole item with a figure.
NV_ENTRY int32_t ZelFLib5CreateDummyAnnInfo(II_ANNOINFO** out);
// The rectangle an item covers when drawn (pixels; right and bottom
// exclusive).
NV_ENTRY int32_t ZelFLib5GetAntItemDrawRect(ZelAntItem* item, RECT* out, uint32_t xres, uint32_t yres,
                                            int32_t pageWidth, int32_t pageHeight, uint32_t scale);

// Import.  An area of another kind than `expectedKind` gives 0 and no record.
NV_ENTRY int32_t ZelFLib5CreateAntInfoByAnnGrpInfo(ZelAntInfo** out, II_ANNOAREA* area, II_ANNOAREA* companion,
                                                   int32_t expectedKind, uint32_t xres, uint32_t yres);
NV_ENTRY int32_t ZelFLib5AddItemByAnnItemInfo(ZelAntInfo* info, II_ANNOITEM* item, II_ANNOITEM* companion);
NV_ENTRY int32_t ZelFLib5CreateAntTextInfoByAnnTxtInfo(ZelAntText** out, const II_ANNOTEXT* text, uint32_t xres,
                                                       uint32_t yres);
NV_ENTRY int32_t ZelFLib5CreateDrawInfoByAnnFigInfo(ZelAntDraw** out, const II_ANNOFIG* figure);
NV_ENTRY int32_t ZelFLib5CreateStampInfoByAnnStampInfo(ZelAntStamp** out, const II_ANNOSTAMP* stamp);

// Release, each with everything below it.
NV_ENTRY void ZelFLib5FreeAnnInfo(II_ANNOINFO* info);
NV_ENTRY void ZelFLib5FreeAnnGrpInfo(II_ANNOAREA* area);
NV_ENTRY void ZelFLib5FreeAnnItemInfo(II_ANNOITEM* item);
NV_ENTRY void ZelFLib5FreeAnnTextInfo(II_ANNOTEXT* text);
NV_ENTRY void ZelFLib5FreeAnnFigInfo(II_ANNOFIG* figure);
NV_ENTRY void ZelFLib5FreeAnnStampInfo(II_ANNOSTAMP* stamp);
NV_ENTRY void ZelFLib5FreeAnnFileInfo(II_ANNOFILE* file);
