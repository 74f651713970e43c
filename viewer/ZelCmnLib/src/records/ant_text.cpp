// The text part: its box, colours, the two strings and the font.
#include <plat/export.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/errors.h>

#include <cstdlib>
#include <cstring>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_units.h"

namespace {

using zel::clear;
constexpr char kSeparator = 0x12;

// Height or width of a font in points as view pixels: 0 stays 0, anything
// else is at least 1 in its own sign.
int32_t fontForView(int32_t points, int64_t perPoint, uint32_t zoom) {
  if (points == 0) return 0;
  int64_t a = zel::units::scaleRounded(std::llabs(int64_t(points)), perPoint);
  a = zel::units::scaleRounded(a, zoom);
  if (a == 0) a = 1;
  return zel::units::clamp32(points < 0 ? -a : a);
}

}  // namespace

NV_ENTRY int32_t AntCreateText(ZelAntText** out) {
  if (!out) return ZEL_ANT_NO_TEXT;
  *out = zel::block::make<ZelAntText>();
  return *out ? 0 : ZEL_ANT_TEXT_NO_MEMORY;
}

NV_ENTRY void AntFreeText(ZelAntText* part) {
  if (!part) return;
  zel::block::release(part->text);
  zel::block::release(part->font);
  zel::block::release(part);
}

NV_ENTRY int32_t AntCreateTextFromView(ZelAntText** out, const ZelAntText* view, uint32_t xres, uint32_t yres,
                                       uint32_t zoom) {
  if (out) *out = nullptr;
  if (!out || !view) return ZEL_ANT_NO_TEXT;
  ZelAntText* part = nullptr;
  if (int32_t r = AntCreateText(&part); r != 0) return r;
  AntSetTextBoxFromView(part, view->x, view->y, view->width, view->height, xres, yres, zoom);
  if (int32_t r = AntSetTextAttr(part, view); r != 0) {
    AntFreeText(part);
    return r;
  }
  *out = part;
  return 0;
}

NV_ENTRY int32_t AntSetTextAttr(ZelAntText* part, const ZelAntText* view) {
  if (!part || !view) return ZEL_ANT_NO_TEXT;
  part->textColor = view->textColor;
  part->backColor = view->backColor;
  if (int32_t r = AntSetTextString(part, view->text); r != 0) return r;
  if (view->font) {
    if (int32_t r = AntSetTextFont(part, view->font); r != 0) return r;
  }
  part->alignment = view->alignment;
  return 0;
}

NV_ENTRY int32_t AntSetTextString(ZelAntText* part, const char* text) {
  if (!part) return ZEL_ANT_NO_TEXT;
  size_t length = std::strlen(text ? text : "") + 1;
  if (length > size_t(INT32_MAX)) return ZEL_ANT_TEXT_NO_MEMORY;
  auto* block = static_cast<char*>(zel::block::zeroed(length));
  if (!block) return ZEL_ANT_TEXT_NO_MEMORY;
  std::memcpy(block, text ? text : "", length - 1);
  if (char* separator = static_cast<char*>(std::memchr(block, kSeparator, length - 1))) *separator = '\0';
  zel::block::release(part->text);
  part->text = block;
  part->length = int32_t(length - 1);
  return 0;
}

NV_ENTRY int32_t AntGetTextString(const ZelAntText* part, char* out) {
  if (!part) {
    if (out) *out = '\0';
    return ZEL_ANT_NO_TEXT;
  }
  if (!out) return 0;
  if (part->length > 0 && part->text) std::memcpy(out, part->text, size_t(part->length) + 1);
  else *out = '\0';
  return 0;
}

NV_ENTRY int32_t AntGetTextLength(const ZelAntText* part, int32_t* length) {
  clear(length);
  if (!part) return ZEL_ANT_NO_TEXT;
  if (length) *length = part->length;
  return 0;
}

NV_ENTRY int32_t AntSetTextFont(ZelAntText* part, const LOGFONTA* font) {
  if (!part) return ZEL_ANT_NO_TEXT;
  if (!font) return 0;
  if (!part->font) {
    part->font = zel::block::make<LOGFONTA>();
    if (!part->font) return ZEL_ANT_TEXT_NO_MEMORY;
  }
  std::memcpy(part->font, font, ZEL_FONT_SIZE);
  return 0;
}

NV_ENTRY int32_t AntGetTextFont(const ZelAntText* part, LOGFONTA* font) {
  if (!part) return ZEL_ANT_NO_TEXT;
  if (font && part->font) std::memcpy(font, part->font, ZEL_FONT_SIZE);
  return 0;
}

NV_ENTRY int32_t AntGetTextFontForView(const ZelAntText* part, LOGFONTA* font, uint32_t xres, uint32_t yres,
                                       uint32_t zoom) {
  if (!part) return ZEL_ANT_NO_TEXT;
  if (!font || !part->font) return 0;
  std::memcpy(font, part->font, ZEL_FONT_SIZE);
  int64_t perPoint = int64_t(xres > yres ? xres : yres) * 10000 / 72;
  font->lfHeight = fontForView(font->lfHeight, perPoint, zoom);
  font->lfWidth = fontForView(font->lfWidth, perPoint, zoom);
  return 0;
}

NV_ENTRY int32_t AntGetTextBox(const ZelAntText* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  return zel::units::getPartBox(part, ZEL_ANT_NO_TEXT, x, y, width, height);
}

NV_ENTRY int32_t AntSetTextBox(ZelAntText* part, int32_t x, int32_t y, int32_t width, int32_t height) {
  return zel::units::setPartBox(part, ZEL_ANT_NO_TEXT, {x, y, width, height});
}

NV_ENTRY int32_t AntGetTextBoxForView(const ZelAntText* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                      uint32_t xres, uint32_t yres, uint32_t zoom) {
  const zel::units::View view{xres, yres, zoom};
  return zel::units::getPartBox(part, ZEL_ANT_NO_TEXT, x, y, width, height, &view);
}

NV_ENTRY int32_t AntSetTextBoxFromView(ZelAntText* part, int32_t x, int32_t y, int32_t width, int32_t height,
                                       uint32_t xres, uint32_t yres, uint32_t zoom) {
  const zel::units::View view{xres, yres, zoom};
  return zel::units::setPartBox(part, ZEL_ANT_NO_TEXT, {x, y, width, height}, &view);
}

NV_ENTRY int32_t AntGetTextColors(const ZelAntText* part, uint32_t* textColor, uint32_t* backColor) {
  clear(textColor, backColor);
  if (!part) return ZEL_ANT_NO_TEXT;
  if (textColor) *textColor = part->textColor;
  if (backColor) *backColor = part->backColor;
  return 0;
}

NV_ENTRY int32_t AntSetTextColors(ZelAntText* part, uint32_t textColor, uint32_t backColor) {
  if (!part) return ZEL_ANT_NO_TEXT;
  part->textColor = textColor;
  part->backColor = backColor;
  return 0;
}

NV_ENTRY int32_t AntGetTextAlignment(const ZelAntText* part, int32_t* alignment) {
  clear(alignment);
  if (!part) return ZEL_ANT_NO_TEXT;
  if (alignment) *alignment = part->alignment;
  return 0;
}

NV_ENTRY int32_t AntSetTextAlignment(ZelAntText* part, int32_t alignment) {
  if (!part) return ZEL_ANT_NO_TEXT;
  part->alignment = alignment;
  return 0;
}

NV_ENTRY int32_t AntSetTextDateTime(ZelAntText* part, int32_t year, int32_t month, int32_t day, int32_t hour,
                                    int32_t minute, int32_t second) {
  if (!part) return ZEL_ANT_NO_TEXT;
  part->year = year, part->month = month, part->day = day;
  part->hour = hour, part->minute = minute, part->second = second;
  return 0;
}

NV_ENTRY int32_t AntGetTextDateTime(const ZelAntText* part, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                    int32_t* minute, int32_t* second) {
  clear(year, month, day, hour, minute, second);
  if (!part) return ZEL_ANT_NO_TEXT;
  if (year) *year = part->year;
  if (month) *month = part->month;
  if (day) *day = part->day;
  if (hour) *hour = part->hour;
  if (minute) *minute = part->minute;
  if (second) *second = part->second;
  return 0;
}

NV_ENTRY int32_t AntCopyText(const ZelAntText* source, ZelAntText* target) {
  if (!source || !target) return ZEL_ANT_NO_TEXT;
  if (source == target) return 0;
  // Both strings travel as one text with the separator in its place.
  size_t length = source->text && source->length > 0 ? size_t(source->length) : 0;
  auto* joined = static_cast<char*>(zel::block::zeroed(length + 1));
  if (!joined) return ZEL_ANT_TEXT_NO_MEMORY;
  if (length) std::memcpy(joined, source->text, length);
  size_t first = strnlen(joined, length);
  if (length > first + 1) joined[first] = kSeparator;
  int32_t r = AntSetTextString(target, joined);
  zel::block::release(joined);
  if (r == 0 && source->font) r = AntSetTextFont(target, source->font);
  if (r != 0) return r;
  if (!source->font) {
    zel::block::release(target->font);
    target->font = nullptr;
  }
  AntSetTextBox(target, source->x, source->y, source->width, source->height);
  target->textColor = source->textColor;
  target->backColor = source->backColor;
  target->alignment = source->alignment;
  return 0;
}

NV_ENTRY int32_t AntReplicateText(const ZelAntText* source, ZelAntText** out) {
  if (out) *out = nullptr;
  if (!source || !out) return ZEL_ANT_NO_TEXT;
  ZelAntText* copy = nullptr;
  if (int32_t r = AntCreateText(&copy); r != 0) return r;
  if (int32_t r = AntCopyText(source, copy); r != 0) {
    AntFreeText(copy);
    return r;
  }
  *out = copy;
  return 0;
}

NV_ENTRY int32_t AntTakeOverText(ZelAntText* target, ZelAntText* source) {
  if (!target || !source) return ZEL_ANT_NO_TEXT;
  if (target == source) return 0;
  if (int32_t r = AntCopyText(source, target); r != 0) return r;
  AntFreeText(source);
  return 0;
}
