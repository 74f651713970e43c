// The letters of a shown window that Alt reaches more than one control by:
// Alt and such a letter only moves the focus between them, clicking none.
#include <plat/ui/testing.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include <map>

namespace plat::ui {

namespace {

// The letter after the text's single "&" ("&&" shows one), lower case; a
// null character for none.
QChar mnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

QString plain(QString text) { return text.remove(QLatin1Char('&')).left(40); }

// Letters two items of one menu (and of each menu below it) share: the
// letter only moves between them, choosing none.
void menuClashes(const QMenu& menu, const QString& path, std::vector<std::string>& faults) {
  std::map<QChar, QStringList> items;
  for (QAction* a : menu.actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    // The text before a tab; after it stands the shortcut.
    const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
    if (const QChar c = mnemonicOf(text); !c.isNull() && !c.isSpace())
      items[c] << QLatin1Char('"') + plain(text) + QLatin1Char('"');
    if (a->menu()) menuClashes(*a->menu(), path + QStringLiteral(" > ") + plain(text), faults);
  }
  for (const auto& [letter, texts] : items)
    if (texts.size() > 1)
      faults.push_back(QStringLiteral("%1 in menu \"%2\" reaches %3")
                           .arg(QString(letter.toUpper()), path, texts.join(QStringLiteral(", ")))
                           .toStdString());
}

}  // namespace

std::vector<std::string> mnemonicClashes(QWidget& window) {
  std::map<QChar, QStringList> reached;
  std::vector<std::string> menuFaults;
  const auto note = [&](const QString& text, const QString& kind) {
    if (const QChar c = mnemonicOf(text); !c.isNull() && !c.isSpace())
      reached[c] << kind + QStringLiteral(" \"") + plain(text) + QLatin1Char('"');
  };
  const auto live = [&](const QWidget* w) {
    return w->isVisibleTo(&window) && w->isEnabledTo(&window) && w->window() == &window;
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!live(w)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->buddy() && live(l->buddy())) note(l->text(), QStringLiteral("label"));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (!qobject_cast<QTabBar*>(b->parentWidget())) note(b->text(), QStringLiteral("button"));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      note(g->title(), QStringLiteral("group"));
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabEnabled(i) && t->isTabVisible(i)) note(t->tabText(i), QStringLiteral("tab"));
    } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        if (a->isEnabled()) note(a->text(), QStringLiteral("menu"));
        if (a->menu()) menuClashes(*a->menu(), plain(a->text()), menuFaults);
      }
    }
  }
  std::vector<std::string> faults;
  for (const auto& [letter, controls] : reached)
    if (controls.size() > 1)
      faults.push_back((QStringLiteral("Alt+%1 reaches %2").arg(letter.toUpper(), controls.join(QStringLiteral(", "))))
                           .toStdString());
  faults.insert(faults.end(), menuFaults.begin(), menuFaults.end());
  return faults;
}

std::vector<std::string> mnemonicClashes(const QMenu& menu) {
  std::vector<std::string> faults;
  menuClashes(menu, menu.title().isEmpty() ? QStringLiteral("pop-up") : plain(menu.title()), faults);
  return faults;
}

}  // namespace plat::ui
