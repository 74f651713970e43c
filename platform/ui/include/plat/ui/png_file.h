#pragma once
// A PNG file of a program's own pictures (its logo, its tool bar) read by
// the toolkit's built-in PNG reader alone.  A picture read by file name
// lets the toolkit ask every image-format plug-in whether it reads the
// file, and so loads all of them (the SVG one with its own library) at the
// program's first picture; named as PNG here, none is loaded.
#include <plat/export.h>

#include <QImage>
#include <QString>

namespace plat::ui {

// The image of the PNG file at `path`, as QImage would read it; a null
// image when the file is missing or not a PNG.
PLAT_EXPORT QImage readPngFile(const QString& path);

}  // namespace plat::ui
