#include "gui_font.h"

#include <plat/ui/screen.h>

#include <algorithm>
#include <cstdlib>

namespace zelmain {

QFont QtFontOf(const plat::gfx::fonts::LogFontA& lf) {
  const plat::gfx::Font f = plat::gfx::fonts::fromLogFont(lf);
  QFont q(QString::fromStdString(plat::gfx::fonts::familyList(f.face, f.charSet, f.pitchAndFamily)));
  if (f.height) q.setPixelSize(std::abs(f.height));
  q.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  return q;
}

QFont DefaultGuiFont() {
  QFont font = QtFontOf(plat::gfx::fonts::defaultGuiFont());
  // The stock font's 11 pixels are those of a desktop whose own font is 12
  // pixels high: a larger desktop font makes it larger in proportion.
  if (font.pixelSize() > 0) font.setPixelSize(plat::ui::desktopScaledPixels(font.pixelSize()));
  return font;
}

}  // namespace zelmain
