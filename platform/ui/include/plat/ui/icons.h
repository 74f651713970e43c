#pragma once
// Icons with handles: square images kept in a table of the process and
// named by a 32-bit handle, so that libraries hand icons to hosts as the
// handles they store.  Icons are made only in a program with a window
// system (a QGuiApplication); elsewhere every call that makes one answers 0.
#include <plat/export.h>

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::ui::icons {

using HICON = uint32_t;

// An icon of size x size pixels from an image (scaled smoothly to fit);
// 0 for a null image or without a window system.
PLAT_EXPORT HICON create(const QImage& image, int size);
// From an image file (PNG, XPM, SVG, ...) or a Qt resource path (":/...").
PLAT_EXPORT HICON fromFile(const std::string& path, int size);
// The icon of a program: the one its desktop entry names (the entry under
// the data folders' "applications" whose Exec runs that program), looked up
// as a file or in the icon theme.  0 when the program has none.
PLAT_EXPORT HICON ofProgram(const std::string& program, int size);
// The icon of a file's type, as a file manager shows it: the icon theme's
// icon of its MIME type (by name and content), else the style's icon of a
// file or folder.  0 without a window system.
PLAT_EXPORT HICON ofFile(const std::string& path, int size);
// The icon's image; a null image for a handle that is no icon.
PLAT_EXPORT QImage image(HICON icon);
PLAT_EXPORT bool isIcon(HICON icon);
// Frees the icon; false for a handle that is no icon.
PLAT_EXPORT bool destroy(HICON icon);
// The number of icons alive, for leak checks.
PLAT_EXPORT size_t liveCount();

}  // namespace plat::ui::icons
