/*
 * Helpers that examine a window's looks: a picture of a widget, icon lookup narrowed to the
 * suite's theme, and a list of tool buttons without an icon. OwnPicturesOnly changes QIcon's
 * settings for the whole process and puts them back when it ends, so nested ones must end in
 * reverse order. Keeping one alive while barButtonsWithoutPictures runs stops themes from other
 * folders filling in for a missing picture.
 */
#include <plat/ui/testing.h>
#include <plat/ui/theme_icons.h>
#include <plat/ui/tool_bar.h>

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>
#include <QPixmap>
#include <QWidget>

namespace plat::ui {

QImage renderWidget(QWidget& widget) {
  // A widget that was never shown may have no style or layout applied yet; both are settled before
  // the picture is taken.
  widget.ensurePolished();
  if (QLayout* layout = widget.layout()) layout->activate();
  QPixmap pixmap = widget.grab();
  pixmap.setDevicePixelRatio(1.0);
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

OwnPicturesOnly::OwnPicturesOnly() {
  (void)themeIcon("");  // the suite's folders joined to the search paths first
  // Read only after themeIcon has run: it prepares the search paths once per process, and a first
  // run later on would widen the narrowed list again.
  paths_ = QIcon::themeSearchPaths();
  theme_ = QIcon::themeName();
  QStringList own;
  for (const QString& p : paths_)
    if (QDir(p).exists(QString::fromLatin1(kSuiteTheme) + QStringLiteral("/index.theme"))) own.append(p);
  QIcon::setThemeSearchPaths(own);
  QIcon::setThemeName(QString::fromLatin1(kSuiteTheme));
}

OwnPicturesOnly::~OwnPicturesOnly() {
  QIcon::setThemeSearchPaths(paths_);
  QIcon::setThemeName(theme_);
}

std::vector<std::string> barButtonsWithoutPictures(QWidget& window) {
  std::vector<std::string> missing;
  const auto name = [](const QAction* a) {
    const QString text = a->text().isEmpty() ? a->toolTip() : a->text();
    return (text.isEmpty() ? QStringLiteral("(a button without text)") : text).toStdString();
  };
  for (QToolBar* bar : window.findChildren<QToolBar*>()) {
    // A bar not yet measured or shown takes its pictures when it is.
    if (auto* own = dynamic_cast<ToolBar*>(bar)) own->takePictures();
    for (QAction* a : bar->actions()) {
      // Hidden actions and those without a widget in this bar have no button that could stand
      // blank.
      if (a->isSeparator() || !a->isVisible() || bar->widgetForAction(a) == nullptr) continue;
      if (!qobject_cast<QToolButton*>(bar->widgetForAction(a))) continue;  // a box or field in the bar
      if (a->icon().isNull()) missing.push_back(bar->windowTitle().toStdString() + ": " + name(a));
    }
  }
  // The second pass takes the buttons outside the bars. Visibility is asked relative to the
  // window, so this also works before the window is shown; an arrow or the default action's icon
  // counts as a picture.
  for (QToolButton* b : window.findChildren<QToolButton*>()) {
    if (qobject_cast<QToolBar*>(b->parentWidget()) || !b->isVisibleTo(&window)) continue;
    if (b->icon().isNull() && b->arrowType() == Qt::NoArrow && (!b->defaultAction() || b->defaultAction()->icon().isNull()))
      missing.push_back("tool button: " + (b->text().isEmpty() ? b->toolTip() : b->text()).toStdString());
  }
  return missing;
}

}  // namespace plat::ui
