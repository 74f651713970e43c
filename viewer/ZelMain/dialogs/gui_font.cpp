#include "gui_font.h"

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

QFont DefaultGuiFont() { return QtFontOf(plat::gfx::fonts::defaultGuiFont()); }

}  // namespace zelmain
