// The status panes' and the title's formats.
#include "status_texts.h"

#include <plat/text.h>

#include <algorithm>
#include <cstdio>

namespace zelmain::status {

namespace {

template <typename... Args>
std::string format(const char* f, Args... args) {
  // The first pass only measures, the second writes. snprintf also writes a terminating zero,
  // hence the extra byte that the resize drops again. An error or an empty result gives an empty
  // string.
  const int n = std::snprintf(nullptr, 0, f, args...);
  if (n <= 0) return {};
  std::string out(size_t(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), f, args...);
  out.resize(size_t(n));
  return out;
}

// A document's title or keyword as text: a title taken from a file name
// holds that name's bytes, which need not be UTF-8.
std::string nameText(const std::string& bytes) {
  return plat::text::nameAsUtf8(bytes, plat::text::Encoding::Windows1252);
}

}  // namespace

std::string DocumentText(int32_t zoomMode, const std::string& title, uint32_t page, uint32_t count, int32_t zoom) {
  // Indexed by zoom mode, so the order of the formats matters. Mode 1 with title "a", page 2 of 10
  // and zoom 12550 gives " a [2 / 10] (125% :W)"; the integer division drops the fraction.
  static const char* const kFormats[] = {" %s [%ld / %ld] (%ld%%)", " %s [%ld / %ld] (%ld%% :W)",
                                         " %s [%ld / %ld] (%ld%% :H)", " %s [%ld / %ld] (%ld%% :A)",
                                         " %s [%ld / %ld] (%ld%% :O)"};
  if (zoomMode < 0 || zoomMode > 4) return {};
  // The casts are needed: variadic arguments are not converted to the long that %ld reads.
  return format(kFormats[zoomMode], nameText(title).c_str(), long(page), long(count), long(zoom / 100));
}

const char* AntKindKey(int32_t kind) {
  static const char* const kKeys[] = {"TextAnnotation",  "LineAnnotation",  "RectAnnotation",   "CircleAnnotation",
                                      "WhiteAnnotation", "BlackAnnotation", "TagAnnotation",    "MarkerAnnotation",
                                      "StampAnnotation", "DateAnnotation",  "PageNoAnnotation", "BookmarkAnnotation",
                                      "ActiveAnnotation"};
  // Kinds count from 1, so kind 1 reads entry 0 and kind 13 the last one; 0 or 14 gives null,
  // which a caller must expect.
  return kind >= 1 && kind <= 13 ? kKeys[kind - 1] : nullptr;
}

std::string PageTypeText(const std::string& typeName, uint32_t xDpi, uint32_t yDpi) {
  const std::string resolution = format(" %ld x %ld dpi", long(xDpi), long(yDpi));
  // The resolution brings its own leading blank, so two blanks follow the comma.
  return format(" %s , %s ", typeName.c_str(), resolution.c_str());
}

std::string SizeText(int32_t unit, uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi) {
  // Both resolutions must be non-zero before either is used as a divisor; otherwise the size is in
  // pixels whatever the unit. 1700 x 2200 pixels at 200 dpi give " 216 x 279 mm" or " 8.50 x 11.00
  // inch".
  if (xDpi && yDpi) {
    if (unit == 0) return format(" %.0f x %.0f mm", double(width) / xDpi * 25.4, double(height) / yDpi * 25.4);
    if (unit == 1) return format(" %.2f x %.2f inch", double(width) / xDpi, double(height) / yDpi);
  }
  return format(" %ld x %ld pixel", long(width), long(height));
}

// The floor keeps a tiny file from showing as 0.00KB: 0 or 5 bytes both give 0.01.
double Kilobytes(uint32_t bytes) { return std::max(double(bytes) / 1024.0, 0.01); }

std::string PageSizeText(bool showPaper, bool showFileSize, const std::string& paper, const std::string& size,
                         double kilobytes) {
  if (showPaper && showFileSize) return format("[%s] %s , %.2fKB ", paper.c_str(), size.c_str(), kilobytes);
  if (showPaper) return format("[%s] %s", paper.c_str(), size.c_str());
  if (showFileSize) return format("%s , %.2fKB ", size.c_str(), kilobytes);
  return size;
}

std::string WindowTitle(const TitleParts& p) {
  std::string caption = p.caption;
  if (p.readOnly) caption += "(" + p.label + ")";
  if (!p.document) return caption;
  const std::string title = nameText(p.title);
  // The keyword goes before the title. Caption "View", keyword "K" and title "T" of a changed
  // document give "View - [K - T *]"; with no keyword, "View - [T *]".
  const std::string name = p.keyword.empty() ? title : nameText(p.keyword) + " - " + title;
  return caption + " - [" + name + (p.modified ? " *]" : "]");
}

}  // namespace zelmain::status
