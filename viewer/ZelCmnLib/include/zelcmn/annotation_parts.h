#pragma once
// The unit conversions and the four part records of an annotation item.
//
// View values are pixels of the page shown at xres x yres dots per inch
// (square pixels at the larger) and a zoom in 1/100 percent (10000 = 100
// percent; 0 counts as 1, and so does a resolution of 0).  The products
// are formed in 64 bits; results that pass 32 bits are held at the limit.
//
// Results are 0 or the codes of zelcmn/errors.h: a null part gives 302
// (draw), 402 (stamp), 502 (text) or 2202 (active); getters clear their
// outputs first.  Texts are cut at a character boundary to their fields.
//
// Files: a stamp part owns its stamp file and an active part its private
// copy of the linked file.  Only files this library made (stamp files
// "~Zel....tmp" and copies "Qv....") are ever deleted; a path a caller or
// a document gave is stored and used, never deleted.
#include <plat/export.h>
#include <zelcmn/annotation_records.h>

#include <cstdint>

// --- Units ------------------------------------------------------------------

NV_ENTRY void AntUnitFromView(int32_t vx, int32_t vy, uint32_t xres, uint32_t yres, uint32_t zoom, int32_t* sx,
                              int32_t* sy);
NV_ENTRY void AntUnitToView(int32_t sx, int32_t sy, uint32_t xres, uint32_t yres, uint32_t zoom, int32_t* vx,
                            int32_t* vy);

// --- Draw part ----------------------------------------------------------------

NV_ENTRY int32_t AntCreateDraw(ZelAntDraw** out);
NV_ENTRY void AntFreeDraw(ZelAntDraw* part);
// `view`: geometry and arrowhead sizes in view pixels.  Nothing is kept on
// failure.
NV_ENTRY int32_t AntCreateDrawFromView(ZelAntDraw** out, const ZelAntDraw* view, uint32_t xres, uint32_t yres,
                                       uint32_t zoom);
// Line style, colour and weight, fill mode and colour, arrow style.
NV_ENTRY int32_t AntCopyDrawAttr(ZelAntDraw* target, const ZelAntDraw* source);
NV_ENTRY int32_t AntReplicateDraw(const ZelAntDraw* source, ZelAntDraw** out);
// Every field of the source over the target; the source is freed.
NV_ENTRY int32_t AntTakeOverDraw(ZelAntDraw* target, ZelAntDraw* source);
NV_ENTRY int32_t AntGetDrawStart(const ZelAntDraw* part, int32_t* x, int32_t* y);
NV_ENTRY int32_t AntSetDrawStart(ZelAntDraw* part, int32_t x, int32_t y);
NV_ENTRY int32_t AntGetDrawRun(const ZelAntDraw* part, int32_t* x, int32_t* y);
NV_ENTRY int32_t AntSetDrawRun(ZelAntDraw* part, int32_t x, int32_t y);
NV_ENTRY int32_t AntGetDrawStartForView(const ZelAntDraw* part, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                                        uint32_t zoom);
NV_ENTRY int32_t AntSetDrawStartFromView(ZelAntDraw* part, int32_t x, int32_t y, uint32_t xres, uint32_t yres,
                                         uint32_t zoom);
NV_ENTRY int32_t AntGetDrawRunForView(const ZelAntDraw* part, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                                      uint32_t zoom);
NV_ENTRY int32_t AntSetDrawRunFromView(ZelAntDraw* part, int32_t x, int32_t y, uint32_t xres, uint32_t yres,
                                       uint32_t zoom);
// The weight to draw with: at least 1.
NV_ENTRY int32_t AntGetDrawWeightForView(const ZelAntDraw* part, uint32_t zoom, int32_t* weight);
// The arrowhead in view pixels: half-width 3..4095, length 6..4095.
NV_ENTRY int32_t AntGetDrawArrowForView(const ZelAntDraw* part, uint32_t xres, uint32_t yres, uint32_t zoom,
                                        int32_t* style, int32_t* halfWidth, int32_t* length);
NV_ENTRY int32_t AntSetDrawArrowFromView(ZelAntDraw* part, int32_t style, int32_t halfWidth, int32_t length,
                                         uint32_t xres, uint32_t yres);
NV_ENTRY int32_t AntGetDrawArrow(const ZelAntDraw* part, int32_t* style, int32_t* halfWidth, int32_t* length);
NV_ENTRY int32_t AntSetDrawArrow(ZelAntDraw* part, int32_t style, int32_t halfWidth, int32_t length);
// Line style, line colour, line weight, fill mode, fill colour.
NV_ENTRY int32_t AntGetDrawAttr(const ZelAntDraw* part, int32_t* lineStyle, uint32_t* lineColor, int32_t* lineWeight,
                                int32_t* fillMode, uint32_t* fillColor);
NV_ENTRY int32_t AntSetDrawAttr(ZelAntDraw* part, int32_t lineStyle, uint32_t lineColor, int32_t lineWeight,
                                int32_t fillMode, uint32_t fillColor);

// --- Text part ----------------------------------------------------------------

NV_ENTRY int32_t AntCreateText(ZelAntText** out);
// Frees the text and font blocks too.
NV_ENTRY void AntFreeText(ZelAntText* part);
// `view`: offset and size in view pixels, `text` one string with 0x12
// before a second, `font` a LOGFONTA (or null).
NV_ENTRY int32_t AntCreateTextFromView(ZelAntText** out, const ZelAntText* view, uint32_t xres, uint32_t yres,
                                       uint32_t zoom);
// Colours, text, font and alignment of a record in view values.
NV_ENTRY int32_t AntSetTextAttr(ZelAntText* part, const ZelAntText* view);
// The first 0x12 becomes the terminator between the two strings; on 501
// the part keeps what it had.
NV_ENTRY int32_t AntSetTextString(ZelAntText* part, const char* text);
// Copies length + 1 bytes (both strings); `out` holds at least that.
NV_ENTRY int32_t AntGetTextString(const ZelAntText* part, char* out);
NV_ENTRY int32_t AntGetTextLength(const ZelAntText* part, int32_t* length);
NV_ENTRY int32_t AntSetTextFont(ZelAntText* part, const LOGFONTA* font);
// Nothing is written when the part has no font.
NV_ENTRY int32_t AntGetTextFont(const ZelAntText* part, LOGFONTA* font);
NV_ENTRY int32_t AntGetTextFontForView(const ZelAntText* part, LOGFONTA* font, uint32_t xres, uint32_t yres,
                                       uint32_t zoom);
NV_ENTRY int32_t AntGetTextBox(const ZelAntText* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
NV_ENTRY int32_t AntSetTextBox(ZelAntText* part, int32_t x, int32_t y, int32_t width, int32_t height);
NV_ENTRY int32_t AntGetTextBoxForView(const ZelAntText* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                      uint32_t xres, uint32_t yres, uint32_t zoom);
NV_ENTRY int32_t AntSetTextBoxFromView(ZelAntText* part, int32_t x, int32_t y, int32_t width, int32_t height,
                                       uint32_t xres, uint32_t yres, uint32_t zoom);
NV_ENTRY int32_t AntGetTextColors(const ZelAntText* part, uint32_t* textColor, uint32_t* backColor);
NV_ENTRY int32_t AntSetTextColors(ZelAntText* part, uint32_t textColor, uint32_t backColor);
NV_ENTRY int32_t AntGetTextAlignment(const ZelAntText* part, int32_t* alignment);
NV_ENTRY int32_t AntSetTextAlignment(ZelAntText* part, int32_t alignment);
NV_ENTRY int32_t AntSetTextDateTime(ZelAntText* part, int32_t year, int32_t month, int32_t day, int32_t hour,
                                    int32_t minute, int32_t second);
NV_ENTRY int32_t AntGetTextDateTime(const ZelAntText* part, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                    int32_t* minute, int32_t* second);
// The target takes the source's box, colours, both strings, font and
// alignment.
NV_ENTRY int32_t AntCopyText(const ZelAntText* source, ZelAntText* target);
NV_ENTRY int32_t AntReplicateText(const ZelAntText* source, ZelAntText** out);
NV_ENTRY int32_t AntTakeOverText(ZelAntText* target, ZelAntText* source);

// --- Stamp part ---------------------------------------------------------------

NV_ENTRY int32_t AntCreateStamp(ZelAntStamp** out);
// Deletes the stamp file when this library made it.
NV_ENTRY void AntFreeStamp(ZelAntStamp* part);
NV_ENTRY int32_t AntCreateStampFromView(ZelAntStamp** out, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const char* path, uint32_t transparentColor, int32_t transparentRange,
                                        uint32_t xres, uint32_t yres, uint32_t zoom);
// A path other than the stored one (compared without regard to case)
// first deletes the stored file, when this library made it.  A path that
// does not fit the field gives 403 and changes nothing.
NV_ENTRY int32_t AntSetStampPath(ZelAntStamp* part, const char* path);
NV_ENTRY int32_t AntGetStampPath(const ZelAntStamp* part, char* out);  // 264 bytes
NV_ENTRY int32_t AntGetStampBox(const ZelAntStamp* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
NV_ENTRY int32_t AntSetStampBox(ZelAntStamp* part, int32_t x, int32_t y, int32_t width, int32_t height);
NV_ENTRY int32_t AntGetStampBoxForView(const ZelAntStamp* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                       uint32_t xres, uint32_t yres, uint32_t zoom);
NV_ENTRY int32_t AntSetStampBoxFromView(ZelAntStamp* part, int32_t x, int32_t y, int32_t width, int32_t height,
                                        uint32_t xres, uint32_t yres, uint32_t zoom);
NV_ENTRY int32_t AntGetStampTransparent(const ZelAntStamp* part, uint32_t* color, int32_t* range);
NV_ENTRY int32_t AntSetStampTransparent(ZelAntStamp* part, uint32_t color, int32_t range);
// A new bitmap handle from the stamp file / the handle into the file.
NV_ENTRY int32_t AntLoadStampBitmap(const ZelAntStamp* part, ZelBmpHandle** bitmap);
NV_ENTRY int32_t AntSaveStampBitmap(const ZelAntStamp* part, ZelBmpHandle* bitmap);
// An independent copy with a stamp file of its own beside the source's.
NV_ENTRY int32_t AntReplicateStamp(const ZelAntStamp* source, ZelAntStamp** out);
// The undo copy (its own copy of the file) and its return: the target
// takes the snapshot's fields and file, its own file is deleted, the
// snapshot record is freed.
NV_ENTRY int32_t AntSnapshotStamp(const ZelAntStamp* source, ZelAntStamp** out);
NV_ENTRY int32_t AntTakeOverStamp(ZelAntStamp* target, ZelAntStamp* snapshot);

// --- Active part --------------------------------------------------------------

NV_ENTRY int32_t AntCreateActive(ZelAntActive** out, const char* title, const char* targetPath);
// Deletes the private copy.
NV_ENTRY void AntFreeActive(ZelAntActive* part);
// Makes the private copy of the target ("Qv....<target's extension>" in
// the user's temporary folder, owner-only, never executable) unless the
// path is the stored one; 2203 no such file, 2204 no copy.
NV_ENTRY int32_t AntSetActiveTarget(ZelAntActive* part, const char* targetPath);
NV_ENTRY int32_t AntSetActiveTitle(ZelAntActive* part, const char* title);
NV_ENTRY int32_t AntGetActiveTarget(const ZelAntActive* part, char* out);  // 261 bytes
NV_ENTRY int32_t AntGetActiveTitle(const ZelAntActive* part, char* out);   // 257 bytes
NV_ENTRY int32_t AntReplicateActive(const ZelAntActive* source, ZelAntActive** out);
NV_ENTRY int32_t AntTakeOverActive(ZelAntActive* target, ZelAntActive* source);
// Opens the private copy with the desktop's program for its type.  A
// program, script or desktop entry is never opened (2205, and a line in
// the library's global log says why), nor is a copy that is gone.
NV_ENTRY int32_t AntOpenActive(const ZelAntActive* part, HWND window);
