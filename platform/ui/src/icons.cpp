// The icon table, and the icons of programs from their desktop entries.
#include <plat/ui/icons.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QApplication>
#include <QFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>
#include <unordered_map>

namespace plat::ui::icons {

namespace {

struct IconTable {
  std::mutex lock;
  std::unordered_map<HICON, QImage> icons;
  HICON next = 1;
};

IconTable& iconTable() {
  static IconTable table;
  return table;
}

bool windowSystem() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The program an Exec line runs: its first word, without quotes.
QString execProgram(const QString& exec) {
  QString line = exec.trimmed();
  if (line.startsWith('"')) {
    qsizetype end = line.indexOf('"', 1);
    return end < 0 ? line.mid(1) : line.mid(1, end - 1);
  }
  qsizetype space = line.indexOf(' ');
  return space < 0 ? line : line.left(space);
}

// A desktop entry's [Desktop Entry] "Icon" when its Exec runs `program`.
QString entryIcon(const QString& file, const QString& program) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  bool inEntry = false;
  QString exec, icon;
  while (!f.atEnd()) {
    QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.startsWith('[')) {
      inEntry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inEntry) continue;
    if (line.startsWith(QLatin1String("Exec="))) exec = line.mid(5);
    else if (line.startsWith(QLatin1String("Icon="))) icon = line.mid(5).trimmed();
  }
  if (exec.isEmpty() || icon.isEmpty()) return {};
  QFileInfo runs(execProgram(exec)), prog(program);
  // A bare name on either side matches by file name.
  bool same = runs.filePath() == prog.filePath() ||
              (runs.isAbsolute() && prog.isAbsolute() && runs.exists() &&
               runs.canonicalFilePath() == prog.canonicalFilePath()) ||
              ((!runs.isAbsolute() || !prog.isAbsolute()) && runs.fileName() == prog.fileName());
  return same ? icon : QString();
}

}  // namespace

HICON create(const QImage& source, int size) {
  if (source.isNull() || size <= 0 || !windowSystem()) return 0;
  QImage scaled = source.convertToFormat(QImage::Format_ARGB32)
                      .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  IconTable& t = iconTable();
  std::lock_guard<std::mutex> hold(t.lock);
  HICON h = t.next++;
  if (t.next == 0) t.next = 1;
  t.icons.emplace(h, std::move(scaled));
  return h;
}

HICON fromFile(const std::string& path, int size) {
  if (!windowSystem()) return 0;
  QIcon icon(QString::fromStdString(path));
  QImage img = icon.pixmap(size, size).toImage();
  if (img.isNull()) img.load(QString::fromStdString(path));
  return create(img, size);
}

HICON ofProgram(const std::string& program, int size) {
  if (program.empty() || !windowSystem()) return 0;
  const QString prog = QString::fromStdString(program);
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
      QString name = entryIcon(entry.filePath(), prog);
      if (name.isEmpty()) continue;
      QImage img;
      if (QFileInfo(name).isAbsolute()) {
        img = QIcon(name).pixmap(size, size).toImage();
        if (img.isNull()) img.load(name);
      } else {
        img = QIcon::fromTheme(name).pixmap(size, size).toImage();
      }
      if (HICON h = create(img, size)) return h;
    }
  }
  return 0;
}

HICON ofFile(const std::string& path, int size) {
  if (!windowSystem()) return 0;
  const QString file = QString::fromStdString(path);
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  // The file icon provider draws on the widget style.
  if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
    icon = QFileIconProvider().icon(QFileInfo(file));
  return create(icon.pixmap(size, size).toImage(), size);
}

QImage image(HICON icon) {
  IconTable& t = iconTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.icons.find(icon);
  return it == t.icons.end() ? QImage() : it->second;
}

bool isIcon(HICON icon) {
  IconTable& t = iconTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.icons.count(icon) != 0;
}

bool destroy(HICON icon) {
  IconTable& t = iconTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.icons.erase(icon) != 0;
}

size_t liveCount() {
  IconTable& t = iconTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.icons.size();
}

}  // namespace plat::ui::icons
