#pragma once
// The attribute record of one annotation item that the annotation property
// dialog exchanges with its callers (the annotation editor, other programs
// through the dialog entry): its draw, text, stamp and link parts, each with
// its kind and has-part flag.  The fields keep their order; the offsets are
// exact up to the first pointer, and pointers are native from offset 192
// on.  The texts and the stamp picture the record points to after a run
// belong to the dialog object and live as long as it does.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

struct ZelImgHandle;

// Arrow heads: open and filled heads at the left and right ends.
enum ZelArrowStyle : int32_t {
  kArrowNone = 0,
  kArrowLeftOpen = 16,
  kArrowLeftFilled = 32,
  kArrowRightOpen = 64,
  kArrowRightFilled = 128,
  kArrowBothOpen = 80,
  kArrowBothFilled = 160
};

// Text alignments: horizontal left, centre, right at the top, the middle
// and the bottom.
enum ZelTextAlign : int32_t {
  kAlignLeftTop = 0,
  kAlignCenterTop = 4,
  kAlignRightTop = 5,
  kAlignLeftCenter = 6,
  kAlignCenterCenter = 7,
  kAlignRightCenter = 8,
  kAlignLeftBottom = 9,
  kAlignCenterBottom = 10,
  kAlignRightBottom = 11
};

// Line styles: 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 none.
enum ZelLineStyle : int32_t {
  kLineSolid = 1,
  kLineDash = 2,
  kLineDot = 3,
  kLineDashDot = 4,
  kLineDashDotDot = 5,
  kLineNone = 6
};

// Fill modes.
inline constexpr int32_t kFillOpaque = 1, kFillHalf = 2, kFillNone = 3;
// The colour value of "no colour" (no fill).
inline constexpr uint32_t kNoColour = 0xFFFFFFFFu;

struct ZelAntPropertyInfo {
  int32_t kind;       // 0: ZelAntKind, 1 to 13
  int32_t newItem;    // 4: the rules for a new item (else for an existing one)
  int32_t linkTab;    // 8: the link tab is offered
  // The draw part (12 to 51).
  int32_t drawKind;
  int32_t lineStyle;
  int32_t lineWeight;  // 1 to 99
  uint32_t lineColor;  // COLORREF
  uint32_t fillColor;
  int32_t fillMode;
  int32_t arrowStyle;
  int32_t extent1;  // carried through
  int32_t extent2;  // carried through
  int32_t hasDraw;
  // The text part (52 on).
  int32_t textKind;
  LOGFONTA font;         // 56
  LOGFONTA defaultFont;  // 116: the user's default font of the kind
  uint32_t defaultTextColor;  // 176
  uint32_t textColor;         // 180
  uint32_t backColor;         // 184: carried through
  int32_t alignment;          // 188: ZelTextAlign
  const char* dateStyle;      // 192: "YYYY/MM/DD" and the like
  const char* text;           // for date items the formatted date
  int32_t hasText;
  // The stamp part.
  int32_t stampKind;
  ZelImgHandle* stampList;  // the stamps to choose from (the caller's)
  const BITMAPINFOHEADER* stampHeader;  // the chosen stamp: header and colour table
  const void* stampBits;
  int32_t stampValue1, stampValue2, stampValue3;  // carried through (transparent colour)
  char stampFolder[260];                          // carried through
  int32_t hasStamp;
  // The link part.
  int32_t linkKind;
  const char* linkTarget;  // the file the active item opens
  const char* linkText2;   // carried through
  int32_t hasLink;
};
static_assert(offsetof(ZelAntPropertyInfo, drawKind) == 12 && offsetof(ZelAntPropertyInfo, hasDraw) == 48 &&
                  offsetof(ZelAntPropertyInfo, textKind) == 52 && offsetof(ZelAntPropertyInfo, font) == 56 &&
                  offsetof(ZelAntPropertyInfo, defaultFont) == 116 &&
                  offsetof(ZelAntPropertyInfo, defaultTextColor) == 176 &&
                  offsetof(ZelAntPropertyInfo, textColor) == 180 && offsetof(ZelAntPropertyInfo, backColor) == 184 &&
                  offsetof(ZelAntPropertyInfo, alignment) == 188 && offsetof(ZelAntPropertyInfo, dateStyle) == 192,
              "ZelAntPropertyInfo: the 32-bit fields up to the first pointer");
static_assert(offsetof(ZelAntPropertyInfo, text) == 192 + sizeof(void*) &&
                  offsetof(ZelAntPropertyInfo, stampList) % alignof(void*) == 0 &&
                  offsetof(ZelAntPropertyInfo, stampFolder) == offsetof(ZelAntPropertyInfo, stampValue3) + 4 &&
                  offsetof(ZelAntPropertyInfo, hasLink) == offsetof(ZelAntPropertyInfo, linkText2) + sizeof(void*),
              "ZelAntPropertyInfo: native pointers in the field order");

// The bookmark title dialog's record: the insert-before check box (in: its
// state; out: 1 when checked at OK), whether it is offered (kept), and the
// title (in: the current one, null for none; out: the dialog's copy, valid
// while the dialog object lives).
struct ZelBookmarkTitleInfo {
  int32_t insertBefore;
  int32_t offerInsertBefore;
  const char* title;
};

struct ZelIdxInfo;

// The bookmark registration dialog's record: the candidate titles (an index
// list of texts), the recognised area's picture, and what comes back: the
// insert-before choice (kept after Cancel), 1 after OK or 0, and the title
// in the caller's buffer (empty after Cancel).
struct ZelOcrBookmarkInfo {
  int32_t unused;
  ZelIdxInfo* candidates;
  const BITMAPINFOHEADER* imageHeader;
  const void* imageBits;
  int32_t insertBefore;
  int32_t result;
  int32_t titleSize;  // bytes of the buffer
  char* titleBuffer;
};

struct ZelCreateAntInfo;

// The annotation property dialog for other programs: 1 after OK, with the
// record and the creation record filled (their texts and the stamp stay
// valid until the next call), 0 otherwise.
NV_ENTRY int32_t ZelDLOpenAntProperty(ZelAntPropertyInfo* info, ZelCreateAntInfo* create);
// The bookmark registration dialog: always 0, the outcome in the record.
NV_ENTRY int32_t ZelDLOpenBookmarkRegister(ZelOcrBookmarkInfo* info);
