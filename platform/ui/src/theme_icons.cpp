// The icon themes a program looks its command pictures up in.
#include <plat/ui/theme_icons.h>

#include <plat/path.h>

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

namespace plat::ui {

namespace {

// Qt looks only in its resources when no desktop platform theme gives
// the search path (the offscreen platform, a bare window manager): the
// data folders' "icons" are added, the suite's own folder first.
void prepareThemes() {
  QStringList paths = QIcon::themeSearchPaths();
  const auto addTo = [](QStringList& list, const QString& p) {
    if (!p.isEmpty() && !list.contains(p) && QDir(p).exists()) list.append(p);
  };
  const auto add = [&](const QString& p) { addTo(paths, p); };
  const QString own = QDir(QString::fromStdString(path::programFolder())).absoluteFilePath(QStringLiteral("icons"));
  // The folder of this library, where the suite's theme lies beside it
  // also for a program started from another folder.
  const QString beside =
      QDir(QString::fromStdString(path::moduleFolder(reinterpret_cast<const void*>(&prepareThemes))))
          .absoluteFilePath(QStringLiteral("icons"));
  add(own);
  add(beside);
  // Pictures of the standard names the bars use, taken only where no
  // installed theme has the name (a desktop without icon themes): a button
  // never stands blank or grows to its text past the place its window keeps.
  QStringList fallback = QIcon::fallbackSearchPaths();
  for (const QString& folder : {own, beside}) addTo(fallback, QDir(folder).absoluteFilePath(QStringLiteral("fallback")));
  QIcon::setFallbackSearchPaths(fallback);
  add(QDir::homePath() + QStringLiteral("/.icons"));
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    add(QDir(data).absoluteFilePath(QStringLiteral("icons")));
  add(QStringLiteral("/usr/share/icons"));
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QString::fromLatin1(kSuiteTheme));
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QString::fromLatin1(kSuiteTheme));
}

}  // namespace

QIcon themeIcon(std::string_view name) {
  static std::once_flag prepared;
  std::call_once(prepared, prepareThemes);
  const QString n = QString::fromUtf8(name.data(), qsizetype(name.size()));
  return QIcon::hasThemeIcon(n) ? QIcon::fromTheme(n) : QIcon();
}

QIcon themeIcon(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    QIcon icon = themeIcon(n);
    if (!icon.isNull()) return icon;
  }
  return QIcon();
}

}  // namespace plat::ui
