#pragma once
// What the clipboard and drags carry, as Qt's mime data: packed DIBs
// offered as image/png and image/bmp (and exactly, for suite programs),
// file lists as text/uri-list (and as the file managers' copy-or-cut
// list), and data rendered only when a receiver asks for it.
#include <plat/export.h>

#include <QMimeData>
#include <QStringList>

#include <functional>
#include <optional>

#include <span>
#include <string>
#include <vector>

class QImage;
class QUrl;

namespace plat::ui {

// The exact DIB's media type between suite programs.
inline constexpr const char* kDibMimeType = "application/x-norvalent-dib";
// The file managers' list: "copy" or "cut", then one file: URL a line.
inline constexpr const char* kCopiedFilesMimeType = "x-special/gnome-copied-files";

// False when the DIB is none.
PLAT_EXPORT bool putDib(QMimeData& mime, std::span<const uint8_t> dib);
PLAT_EXPORT void putFiles(QMimeData& mime, const std::vector<std::string>& paths);
// The DIB of the data: the exact one, else any image offered; empty for none.
PLAT_EXPORT std::vector<uint8_t> takeDib(const QMimeData& mime);
// The local path of a file: URL of this machine (no host or "localhost"),
// as the file system's bytes; nothing for another URL.
PLAT_EXPORT std::optional<std::string> localPath(const QUrl& url);
// The local paths of the data's URLs, the other URLs left out.  Paths go
// out and come back as their bytes, UTF-8 or not.
PLAT_EXPORT std::vector<std::string> takeLocalFiles(const QMimeData& mime);

// The paths as text/uri-list (file: URLs, CR LF after each).
PLAT_EXPORT QByteArray uriList(const std::vector<std::string>& paths);
// The paths as the file managers' copy-or-cut list.
PLAT_EXPORT QByteArray copiedFilesList(const std::vector<std::string>& paths, bool cut);
PLAT_EXPORT QByteArray pngOf(const QImage& image);

// Delayed rendering: the formats are offered at once, and `render` makes
// a format's bytes only when a receiver (another program, a drop, a
// paste) asks for them; empty bytes refuse the request.  Asking for the
// formats renders nothing.
class PLAT_EXPORT DelayedMimeData : public QMimeData {
 public:
  using Render = std::function<QByteArray(const QString& type)>;
  DelayedMimeData(QStringList formats, Render render);
  QStringList formats() const override;
  bool hasFormat(const QString& type) const override;

 protected:
  QVariant retrieveData(const QString& type, QMetaType wanted) const override;

 private:
  QStringList formats_;
  Render render_;
};

}  // namespace plat::ui
