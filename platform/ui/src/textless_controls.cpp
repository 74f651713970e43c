// The buttons and group boxes of a shown dialog that say nothing: no text,
// no picture, and no label naming them.
#include <plat/ui/testing.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

#include <set>

namespace plat::ui {

namespace {

QString kindOf(const QWidget* w) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
  return name;
}

}  // namespace

std::vector<std::string> controlsWithoutText(QWidget& dialog) {
  std::set<const QWidget*> named;
  for (const QLabel* l : dialog.findChildren<QLabel*>())
    if (l->buddy() && !l->text().isEmpty() && l->isVisibleTo(&dialog)) named.insert(l->buddy());
  std::vector<std::string> faults;
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(&dialog) || w->size().isEmpty() || named.count(w)) continue;
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().trimmed().isEmpty()) faults.push_back((kindOf(g) + QStringLiteral(" has no title")).toStdString());
      continue;
    }
    auto* b = qobject_cast<QAbstractButton*>(w);
    // A tab row's own scroll and close buttons are the style's pictures, a
    // table's corner button is part of the table.
    if (!b || qobject_cast<QTabBar*>(b->parentWidget()) || qobject_cast<QAbstractScrollArea*>(b->parentWidget()))
      continue;
    if (auto* t = qobject_cast<QToolButton*>(b); t && t->arrowType() != Qt::NoArrow) continue;
    if (b->text().trimmed().isEmpty() && b->icon().isNull())
      faults.push_back((kindOf(b) + QStringLiteral(" shows neither a text nor a picture")).toStdString());
  }
  return faults;
}

}  // namespace plat::ui
