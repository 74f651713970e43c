/*
 * Puts up the viewer's message boxes: show hands the box's result back to the caller, while
 * formatted cuts its text to a 256-byte buffer and returns nothing.
 */
#include "boxes.h"

#include <cstdarg>
#include <cstdio>

namespace pageglass {

int Boxes::show(std::string_view text, std::string_view caption, unsigned style) const {
  return plat::ui::messageBox(owner_, text, caption, style);
}

void Boxes::formatted(const char* caption, const char* format, ...) const {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  plat::ui::messageBox(nullptr, text, caption, plat::ui::mb::Ok);
}

}  // namespace pageglass
