#pragma once
// The annotation records of a page, read in place by the viewer: the four
// part records, the item, the item list and the annotation-info record,
// and the creation record the viewer fills.  Fields keep their order and
// widths; pointers are native (8 bytes, on their natural boundary, so a
// pointer after an odd number of 32-bit fields has 4 bytes before it).
// The offsets are asserted below.
//
// Geometry is stored in annotation units of 1/400 inch (bookmark items,
// kind 12: position in points from the page's bottom edge, size in page
// pixels at 100 percent).  Every record is zeroed global memory
// (iiGlobalAlloc) owned as the comments say.
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

struct ZelBkItem;
struct ZelBmpHandle;

// ZelAntKind.
inline constexpr int32_t ZEL_ANT_TEXT = 1;
inline constexpr int32_t ZEL_ANT_LINE = 2;
inline constexpr int32_t ZEL_ANT_RECT = 3;
inline constexpr int32_t ZEL_ANT_CIRCLE = 4;
inline constexpr int32_t ZEL_ANT_WHITE = 5;
inline constexpr int32_t ZEL_ANT_BLACK = 6;
inline constexpr int32_t ZEL_ANT_TAG = 7;
inline constexpr int32_t ZEL_ANT_MARKER = 8;
inline constexpr int32_t ZEL_ANT_STAMP = 9;
inline constexpr int32_t ZEL_ANT_DATE = 10;
inline constexpr int32_t ZEL_ANT_PAGENO = 11;
inline constexpr int32_t ZEL_ANT_BOOKMARK = 12;
inline constexpr int32_t ZEL_ANT_ACTIVE = 13;

// Sizes of the fixed texts, terminator included.
inline constexpr size_t ZEL_ITEM_TITLE_SIZE = 260;
inline constexpr size_t ZEL_STAMP_PATH_SIZE = 264;
inline constexpr size_t ZEL_ACTIVE_TITLE_SIZE = 257;
inline constexpr size_t ZEL_ACTIVE_PATH_SIZE = 261;
inline constexpr size_t ZEL_INFO_NAME_SIZE = 264;
inline constexpr size_t ZEL_FONT_SIZE = 60;  // a LOGFONTA

// The figure: lines, boxes, markers and the frames of tags, bookmarks and
// links.  In view values (the input of AntCreateDrawFromView) the geometry
// and arrowhead sizes are view pixels.
struct ZelAntDraw {
  int32_t startX;  // from the item's origin; 0 for everything but lines
  int32_t startY;
  int32_t runX;  // signed for lines, the width otherwise
  int32_t runY;
  int32_t lineWeight;  // view pixels at 100 percent, never converted by resolution
  uint32_t lineColor;  // COLORREF
  int32_t lineStyle;   // 1 solid .. 6 no line
  uint32_t fillColor;
  int32_t fillMode;        // 1 filled, 2 half-tone, 3 not filled
  int32_t arrowStyle;      // bits 4 to 7 (16, 32 at the start; 64, 128 at the end); 64 the arrow of new lines
  int32_t arrowHalfWidth;  // across the line
  int32_t arrowLength;     // along the line
};

// A text box.  `text` holds `length` + 1 bytes: the text, a terminator and
// an optional second string with its own (a date item's format); `font`
// 60 bytes of LOGFONTA in points, or null.  In view values `text` is one
// string in which 0x12 separates the second.
struct ZelAntText {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  uint32_t textColor;
  uint32_t backColor;
  int32_t length;  // the inner terminator counted, the final one not
  char* text;
  LOGFONTA* font;
  int32_t year, month, day, hour, minute, second;  // creation time of a date item
  int32_t alignment;
};

// A bitmap kept in a stamp file, which the part owns.
struct ZelAntStamp {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t reserved;
  uint32_t transparentColor;
  int32_t transparentRange;
  char path[ZEL_STAMP_PATH_SIZE];
};

// A link to a file: the part owns the private copy the viewer opens.
struct ZelAntActive {
  char title[ZEL_ACTIVE_TITLE_SIZE];
  char copyPath[ZEL_ACTIVE_PATH_SIZE];
  char targetPath[ZEL_ACTIVE_PATH_SIZE];
};

struct ZelAntInfo;

// One annotation; it owns its parts.
struct ZelAntItem {
  ZelAntInfo* owner;  // null while unlinked
  ZelBkItem* bookmarkItem;
  int32_t order;  // creation order
  int32_t extra;
  int32_t listPosition;  // 1 = top of the z-order
  char title[ZEL_ITEM_TITLE_SIZE];
  int32_t kind;
  int32_t rotation;  // quarter turns clockwise, 0..3
  int32_t x;
  int32_t y;
  int32_t height;
  int32_t width;
  ZelAntText* text;
  ZelAntDraw* draw;
  ZelAntStamp* stamp;
  ZelAntActive* active;
};

// The z-order: a doubly linked list whose ends link to themselves.  An
// empty list is one node with position 0 and no item.
struct ZelAntItemNode {
  uint32_t position;  // 1 at the head
  ZelAntItem* item;   // owned
  ZelAntItemNode* previous;
  ZelAntItemNode* next;
};
struct ZelAntItemList {
  ZelAntItemNode* head;
  ZelAntItemNode* cursor;
  ZelAntItemNode* tail;
};

// The annotations of a page, or of an image's header or footer.
struct ZelAntInfo {
  char name[ZEL_INFO_NAME_SIZE];
  void* owner;            // ZelPageImg of a page, ZelImgHandle of a header or footer; null for copies
  ZelAntItemList* items;  // owned
  int32_t areaX;
  int32_t areaY;
  int32_t areaWidth;
  int32_t areaHeight;
  uint32_t xres;
  uint32_t yres;
  int32_t areaKind;  // 0 page, 1 header, 2 footer
  int32_t changed;
};

// What the viewer fills to create or change an item; geometry in view
// pixels.  The 32-bit "present" flags choose the groups ZelILSetAntItem
// applies.
struct ZelCreateAntInfo {
  int32_t kind;
  int32_t pageX, pageY;
  int32_t x1, x2, y1, y2;
  const char* title;
  int32_t textOffsetX, textOffsetY;
  uint32_t xres, yres;
  int32_t pageWidth, pageHeight;  // view pixels at 100 percent
  uint32_t zoom;                  // 1/100 percent
  int32_t hasText;
  uint32_t textColor;
  uint32_t backColor;
  int32_t alignment;
  LOGFONTA font;
  const char* text;
  int32_t hasDraw;
  int32_t lineWeight;
  uint32_t lineColor;
  int32_t lineStyle;
  uint32_t fillColor;
  int32_t fillMode;
  int32_t arrowStyle;
  int32_t arrowHalfWidth;
  int32_t arrowLength;
  int32_t hasStamp;
  uint32_t transparentColor;
  int32_t transparentRange;
  ZelBmpHandle* bitmap;
  const char* stampFolder;  // null or empty: the temporary folder
  int32_t hasActive;
  const char* linkTitle;
  const char* linkTarget;
};

static_assert(sizeof(ZelAntDraw) == 48, "ZelAntDraw layout");
static_assert(offsetof(ZelAntText, length) == 24 && offsetof(ZelAntText, text) == 32 &&
                  offsetof(ZelAntText, font) == 40 && offsetof(ZelAntText, year) == 48 &&
                  offsetof(ZelAntText, alignment) == 72 && sizeof(ZelAntText) == 80,
              "ZelAntText layout");
static_assert(offsetof(ZelAntStamp, path) == 28 && sizeof(ZelAntStamp) == 292, "ZelAntStamp layout");
static_assert(offsetof(ZelAntActive, copyPath) == 257 && offsetof(ZelAntActive, targetPath) == 518 &&
                  sizeof(ZelAntActive) == 779,
              "ZelAntActive layout");
static_assert(offsetof(ZelAntItem, order) == 16 && offsetof(ZelAntItem, title) == 28 &&
                  offsetof(ZelAntItem, kind) == 288 && offsetof(ZelAntItem, x) == 296 &&
                  offsetof(ZelAntItem, height) == 304 && offsetof(ZelAntItem, width) == 308 &&
                  offsetof(ZelAntItem, text) == 312 && offsetof(ZelAntItem, active) == 336 && sizeof(ZelAntItem) == 344,
              "ZelAntItem layout");
static_assert(offsetof(ZelAntItemNode, item) == 8 && sizeof(ZelAntItemNode) == 32 && sizeof(ZelAntItemList) == 24,
              "ZelAntItemList layout");
static_assert(offsetof(ZelAntInfo, owner) == 264 && offsetof(ZelAntInfo, areaX) == 280 &&
                  offsetof(ZelAntInfo, xres) == 296 && offsetof(ZelAntInfo, changed) == 308 &&
                  sizeof(ZelAntInfo) == 312,
              "ZelAntInfo layout");
static_assert(offsetof(ZelCreateAntInfo, title) == 32 && offsetof(ZelCreateAntInfo, textColor) == 72 &&
                  offsetof(ZelCreateAntInfo, font) == 84 && offsetof(ZelCreateAntInfo, text) == 144 &&
                  offsetof(ZelCreateAntInfo, lineWeight) == 156 &&
                  offsetof(ZelCreateAntInfo, transparentColor) == 192 && offsetof(ZelCreateAntInfo, bitmap) == 200 &&
                  offsetof(ZelCreateAntInfo, linkTarget) == 232 && sizeof(ZelCreateAntInfo) == 240,
              "ZelCreateAntInfo layout");
