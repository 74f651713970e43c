#include <plat/ui/dib_image.h>
#include <plat/ui/mime_data.h>

#include <QBuffer>
#include <QImage>
#include <QUrl>

namespace plat::ui {

namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

// A path's file: URL made from its bytes: a name that is not UTF-8 (one
// from an old disk) keeps its bytes, percent-escaped, where text would
// turn them into replacement characters that name no file.
QUrl fileUrl(const std::string& path) {
  if (path.empty() || path.front() != '/') return QUrl::fromLocalFile(QString::fromStdString(path));
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/!$&'()*+,;=:@~"),
                           QUrl::StrictMode);
}

}  // namespace

bool putDib(QMimeData& mime, std::span<const uint8_t> dib) {
  const QImage image = imageFromPackedDib(dib);
  if (image.isNull()) return false;
  mime.setData(kDibMimeType, QByteArray(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size())));
  mime.setData("image/png", pngOf(image));
  mime.setData("image/bmp", encoded(image, "BMP"));
  return true;
}

QByteArray pngOf(const QImage& image) { return image.isNull() ? QByteArray() : encoded(image, "PNG"); }

QByteArray uriList(const std::vector<std::string>& paths) {
  QByteArray out;
  for (const std::string& p : paths) out += fileUrl(p).toEncoded() + "\r\n";
  return out;
}

QByteArray copiedFilesList(const std::vector<std::string>& paths, bool cut) {
  QByteArray out = cut ? "cut" : "copy";
  for (const std::string& p : paths) out += "\n" + fileUrl(p).toEncoded();
  return out;
}

DelayedMimeData::DelayedMimeData(QStringList formats, Render render)
    : formats_(std::move(formats)), render_(std::move(render)) {}

QStringList DelayedMimeData::formats() const { return formats_; }

bool DelayedMimeData::hasFormat(const QString& type) const { return formats_.contains(type); }

QVariant DelayedMimeData::retrieveData(const QString& type, QMetaType) const {
  if (!formats_.contains(type) || !render_) return {};
  const QByteArray bytes = render_(type);
  return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

void putFiles(QMimeData& mime, const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& p : paths) urls.push_back(fileUrl(p));
  mime.setUrls(urls);
}

std::vector<uint8_t> takeDib(const QMimeData& mime) {
  if (mime.hasFormat(kDibMimeType)) {
    const QByteArray raw = mime.data(kDibMimeType);
    std::span<const uint8_t> dib(reinterpret_cast<const uint8_t*>(raw.constData()), static_cast<size_t>(raw.size()));
    if (!imageFromPackedDib(dib).isNull()) return {dib.begin(), dib.end()};
  }
  for (const char* type : {"image/png", "image/bmp"}) {
    if (!mime.hasFormat(type)) continue;
    QImage image;
    if (image.loadFromData(mime.data(type))) return packedDibFromImage(image);
  }
  if (mime.hasImage()) return packedDibFromImage(qvariant_cast<QImage>(mime.imageData()));
  return {};
}

std::optional<std::string> localPath(const QUrl& url) {
  if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) return std::nullopt;
  // The bytes the address escapes, not its text: %E9 is the byte E9 of a
  // Latin-1 name, which decoded as UTF-8 would no longer reach its file.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

std::vector<std::string> takeLocalFiles(const QMimeData& mime) {
  std::vector<std::string> out;
  for (const QUrl& url : mime.urls())
    if (std::optional<std::string> path = localPath(url)) out.push_back(std::move(*path));
  return out;
}

}  // namespace plat::ui
