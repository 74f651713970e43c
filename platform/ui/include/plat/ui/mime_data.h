#pragma once
// What the clipboard and drags carry, as Qt's mime data: packed DIBs
// offered as image/png and image/bmp (and exactly, for suite programs),
// file lists as text/uri-list.
#include <plat/export.h>

#include <QMimeData>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plat::ui {

// The exact DIB's media type between suite programs.
inline constexpr const char* kDibMimeType = "application/x-norvalent-dib";

// False when the DIB is none.
PLAT_EXPORT bool putDib(QMimeData& mime, std::span<const uint8_t> dib);
PLAT_EXPORT void putFiles(QMimeData& mime, const std::vector<std::string>& paths);
// The DIB of the data: the exact one, else any image offered; empty for none.
PLAT_EXPORT std::vector<uint8_t> takeDib(const QMimeData& mime);
// The local paths of the data's URLs, the other URLs left out.
PLAT_EXPORT std::vector<std::string> takeLocalFiles(const QMimeData& mime);

}  // namespace plat::ui
