#include "modal_walk.h"

#include <QApplication>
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

}  // namespace suite
