#include "gui_font.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

namespace zelmain {

namespace {
// The pixel height of the desktop font the stock font was made beside.
constexpr int kDesktopPixels = 12;
}  // namespace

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
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const int desktop = QFontInfo(QGuiApplication::font()).pixelSize();
    if (desktop > 0 && font.pixelSize() > 0 && desktop != kDesktopPixels)
      font.setPixelSize(std::max(1, (font.pixelSize() * desktop + kDesktopPixels / 2) / kDesktopPixels));
  }
  return font;
}

}  // namespace zelmain
