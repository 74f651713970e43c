#pragma once
// A Win32 font record as the Qt font of a widget: its face through the
// platform's family list, its pixel height, weight and styles.
#include <plat/gfx/fonts.h>

#include <QFont>
#include <QString>

#include <cstdlib>

namespace zelmain {

inline QFont qtFontOf(const plat::gfx::fonts::LogFontA& lf) {
  const plat::gfx::Font f = plat::gfx::fonts::fromLogFont(lf);
  QFont q(QString::fromStdString(plat::gfx::fonts::familyList(f.face, f.charSet, f.pitchAndFamily)));
  if (f.height) q.setPixelSize(std::abs(f.height));
  q.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  return q;
}

}  // namespace zelmain
