#pragma once
// The texts of the frame's status panes and its window title, built from
// plain values so that every format can be checked on its own.
#include <cstdint>
#include <string>

namespace zelmain::status {

// Pane 0 with a document: " title [page / count] (zoom% ...)" by zoom
// mode (0 fixed, 1 width, 2 height, 3 whole page, 4 original size); zoom in
// hundredths of a percent.  Empty for any other zoom mode.
std::string DocumentText(int32_t zoomMode, const std::string& title, uint32_t page, uint32_t count, int32_t zoom);
// The notify key of an annotation kind under the pointer; null for a kind
// without one.
const char* AntKindKey(int32_t kind);
// Pane 1: " type , x x y dpi ".
std::string PageTypeText(const std::string& typeName, uint32_t xDpi, uint32_t yDpi);
// The page's size in the ruler unit (0 mm, 1 inch, other pixels), after
// one blank; a resolution of 0 gives the pixels.
std::string SizeText(int32_t unit, uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi);
// The file size in kilobytes, at least 0.01.
double Kilobytes(uint32_t bytes);
// Pane 2 from its parts, by the paper and file-size switches.
std::string PageSizeText(bool showPaper, bool showFileSize, const std::string& paper, const std::string& size,
                         double kilobytes);

// The window title: caption C, read-only label L (run mode 5), keyword K
// and title T of the document and whether it changed.
struct TitleParts {
  std::string caption, label, keyword, title;
  bool readOnly = false, document = false, modified = false;
};
std::string WindowTitle(const TitleParts& p);

}  // namespace zelmain::status
