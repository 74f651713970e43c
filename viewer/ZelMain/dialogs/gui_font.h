#pragma once
// Win32 font records as Qt fonts: the face through the same family list
// that page drawing uses, the character height in pixels, weight, slant,
// underline and strike-out; and the stock default GUI font that the
// viewer's dialogs measure and show their texts in, every control of a
// dialog alike, grown with the desktop's font.
#include <plat/gfx/fonts.h>

#include <QFont>

namespace zelmain {

QFont QtFontOf(const plat::gfx::fonts::LogFontA& logFont);
QFont DefaultGuiFont();

}  // namespace zelmain
