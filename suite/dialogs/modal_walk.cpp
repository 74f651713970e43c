#include "modal_walk.h"

#include <QApplication>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace suite {

void walkModal(const std::function<void()>& open, const Check& check, const ModalWalk& walk) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || seen) return;
    seen = true;
    walk(*dialog, check);
    dialog->reject();
  });
  poll.start(10);
  open();
  EXPECT_TRUE(seen) << "the dialog did not open";
}

void walkTabs(QWidget& window, const Check& check) {
  auto* tabs = window.findChild<QTabBar*>();
  if (!tabs || tabs->count() == 0) return check("", window);
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    check(tabs->tabText(i).remove(QLatin1Char('&')).toStdString(), window);
  }
}

void walkModalTabs(const std::function<void()>& open, const Check& check) {
  walkModal(open, check, [](QDialog& dialog, const Check& checkState) { walkTabs(dialog, checkState); });
}

}  // namespace suite
