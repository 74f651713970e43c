/*
 * Puts images, files, text and named private formats on the Qt clipboard and reads them back.
 * Writers reach it through board() and readers through offered(), so without a GUI application
 * writes do nothing or return false and reads come back empty. Private formats are named by
 * mimeTypeOf on both sides, which is how data() and has() find what set() stored.
 */
#include <plat/ui/clipboard.h>
#include <plat/ui/dib_image.h>
#include <plat/ui/mime_data.h>

#include <QClipboard>
#include <QGuiApplication>

namespace plat::ui::clipboard {

namespace {

QClipboard* board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

const QMimeData* offered() {
  QClipboard* c = board();
  return c ? c->mimeData() : nullptr;
}

}  // namespace

std::string mimeTypeOf(std::string_view format) { return "application/x-norvalent-" + std::string(format); }

bool set(const Content& content) {
  QClipboard* c = board();
  if (!c) return false;
  auto mime = std::make_unique<QMimeData>();
  // A failure here leaves the old clipboard contents in place, since nothing is handed over until
  // every part is in mime.
  if (!content.dib.empty() && !putDib(*mime, content.dib)) return false;
  if (!content.files.empty()) putFiles(*mime, content.files);
  if (!content.text.empty()) mime->setText(QString::fromStdString(content.text));
  for (const auto& [name, bytes] : content.own) {
    mime->setData(QString::fromStdString(mimeTypeOf(name)),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  }
  c->setMimeData(mime.release());
  return true;
}

bool setDib(std::span<const uint8_t> dib) { return set({.dib = {dib.begin(), dib.end()}}); }

// Takes ownership of data on both paths: the clipboard keeps it on success and it is deleted here
// on failure, so callers must not free it.
bool setData(QMimeData* data) {
  QClipboard* c = board();
  if (!c || !data) {
    delete data;
    return false;
  }
  c->setMimeData(data);
  return true;
}

bool holds(const QMimeData* data) {
  QClipboard* c = board();
  return c && data && c->mimeData() == data;
}

void clear() {
  if (QClipboard* c = board()) c->clear();
}

std::optional<std::vector<uint8_t>> dib() {
  const QMimeData* m = offered();
  if (!m) return std::nullopt;
  std::vector<uint8_t> out = takeDib(*m);
  if (out.empty()) return std::nullopt;
  return out;
}

bool hasImage() {
  const QMimeData* m = offered();
  return m && (m->hasFormat(kDibMimeType) || m->hasImage() || m->hasFormat("image/png") || m->hasFormat("image/bmp"));
}

std::vector<std::string> files() {
  const QMimeData* m = offered();
  return m ? takeLocalFiles(*m) : std::vector<std::string>{};
}

std::string text() {
  const QMimeData* m = offered();
  return m ? m->text().toStdString() : std::string();
}

std::optional<std::vector<uint8_t>> data(std::string_view format) {
  const QMimeData* m = offered();
  const QString type = QString::fromStdString(mimeTypeOf(format));
  // A format that is present with no bytes gives an empty vector, while a missing one gives
  // nullopt.
  if (!m || !m->hasFormat(type)) return std::nullopt;
  const QByteArray raw = m->data(type);
  return std::vector<uint8_t>(raw.begin(), raw.end());
}

bool has(std::string_view format) {
  const QMimeData* m = offered();
  return m && m->hasFormat(QString::fromStdString(mimeTypeOf(format)));
}

}  // namespace plat::ui::clipboard
