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
  for (const std::string& p : paths) out += QUrl::fromLocalFile(QString::fromStdString(p)).toEncoded() + "\r\n";
  return out;
}

QByteArray copiedFilesList(const std::vector<std::string>& paths, bool cut) {
  QByteArray out = cut ? "cut" : "copy";
  for (const std::string& p : paths) out += "\n" + QUrl::fromLocalFile(QString::fromStdString(p)).toEncoded();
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
  for (const std::string& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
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

std::vector<std::string> takeLocalFiles(const QMimeData& mime) {
  std::vector<std::string> out;
  for (const QUrl& url : mime.urls()) {
    if (url.isLocalFile() && url.host().isEmpty()) out.push_back(url.toLocalFile().toStdString());
  }
  return out;
}

}  // namespace plat::ui
