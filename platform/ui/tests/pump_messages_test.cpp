#include <gtest/gtest.h>
#include <plat/ui/pump_messages.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <testkit/qt_app.h>

namespace {

void postClick(QPushButton& button) {
  const QPointF at(5, 5), global = button.mapToGlobal(QPoint(5, 5));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(&button, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                         Qt::NoModifier));
}

TEST(PumpMessages, RunsTimersButDropsAClickOnAButton) {
  testkit::qtApp();
  QPushButton button("OK");
  button.resize(80, 30);
  button.show();
  int clicks = 0, ticks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);

  postClick(button);
  QTimer::singleShot(50, [&] { postClick(button); });  // a click during the wait
  plat::ui::pumpMessages(200);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(ticks, 0) << "events that are not input go on";
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0) << "the clicks are gone, not queued";

  postClick(button);
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "after the wait the button takes clicks again";
}

}  // namespace
