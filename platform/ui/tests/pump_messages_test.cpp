#include <gtest/gtest.h>
#include <plat/db.h>
#include <plat/ui/cursors.h>
#include <plat/ui/pump_messages.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <testkit/busy_cursors.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <thread>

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

// A database wait of the windows' thread shows the wait cursor from its
// first pause until its statement ends, over whatever cursor was there,
// which it puts back once however many waits nest; a wait of another
// thread leaves the cursor alone.
TEST(DatabaseWaits, TheWindowsThreadWaitsUnderTheWaitCursorAndOtherThreadsLeaveIt) {
  testkit::qtApp();
  testkit::TempFolder dir;
  const plat::db::Schema schema{{plat::db::Table{"t", {plat::db::Column::longInt("n")}, {}}}};
  const std::string path = dir.at("a.mdb"), other = dir.at("b.mdb");
  ASSERT_EQ(plat::db::Database::create(path, schema), plat::db::Result::Ok);
  ASSERT_EQ(plat::db::Database::create(other, schema), plat::db::Result::Ok);
  dbfixture::BusyPauses watchFirst;  // the connections below are watched
  plat::db::Database a, b;
  ASSERT_EQ(plat::db::Database::open(path, a), plat::db::Result::Ok);
  ASSERT_EQ(plat::db::Database::open(other, b), plat::db::Result::Ok);
  ASSERT_EQ(a.execute("INSERT INTO t VALUES (1)"), plat::db::Result::Ok);
  const auto insert = [](plat::db::Database& db) {
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (2)"), plat::db::Result::Ok);
  };

  EXPECT_TRUE(dbfixture::waitsUnderTheWaitCursor(path, [&] { insert(a); }));

  // Nested: the outer write gives its row back, and a write of that row
  // waits too; the outer one's cursor stays to its end, and the cross put
  // there before is back after.
  {
    plat::ui::CursorOverride cross{QCursor(Qt::CrossCursor)};
    std::vector<Qt::CursorShape> inner;
    Qt::CursorShape afterInner = Qt::ArrowCursor;
    const auto outer = dbfixture::cursorsWhileWriteLockHeld(path, [&] {
      EXPECT_EQ(a.forEach("INSERT INTO t VALUES (3) RETURNING n", {},
                          [&](const auto&) {
                            inner = dbfixture::cursorsWhileWriteLockHeld(other, [&] { insert(b); }).value_or(inner);
                            afterInner = plat::ui::currentOverrideShape();
                            return true;
                          }),
                plat::db::Result::Ok);
    });
    ASSERT_TRUE(outer && !outer->empty());
    EXPECT_EQ(std::count(outer->begin(), outer->end(), Qt::WaitCursor), std::ssize(*outer));
    EXPECT_FALSE(inner.empty());
    EXPECT_EQ(std::count(inner.begin(), inner.end(), Qt::WaitCursor), std::ssize(inner));
    EXPECT_EQ(afterInner, Qt::WaitCursor);
    EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::CrossCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Another thread's wait, while this one is blocked in the join.
  const auto onWorker = dbfixture::cursorsWhileWriteLockHeld(path, [&] { std::thread([&] { insert(a); }).join(); });
  ASSERT_TRUE(onWorker && !onWorker->empty());
  EXPECT_EQ(std::count(onWorker->begin(), onWorker->end(), Qt::WaitCursor), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
