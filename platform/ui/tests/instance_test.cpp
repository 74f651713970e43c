#include <gtest/gtest.h>
#include <plat/cmdline.h>
#include <plat/ui/single_instance.h>
#include <testkit/suite_root.h>

#include <QProcess>

#include "qt_app.h"

using plat::ui::SingleInstance;

TEST(SingleInstance, OneFirstInstancePerRoot) {
  std::optional<SingleInstance> first(std::in_place, "Paperdesk");
  EXPECT_EQ(first->acquire(), SingleInstance::Role::First);
  SingleInstance second("Paperdesk");
  EXPECT_EQ(second.acquire(), SingleInstance::Role::Later);
  SingleInstance other("Logbook");
  EXPECT_EQ(other.acquire(), SingleInstance::Role::First) << "another program has a lock of its own";
  std::string name = first->serverName();
  {
    testkit::TempRoot elsewhere;
    SingleInstance underOtherRoot("Paperdesk");
    EXPECT_EQ(underOtherRoot.acquire(), SingleInstance::Role::First);
    EXPECT_NE(underOtherRoot.serverName(), name);
  }
  first.reset();
  EXPECT_EQ(second.acquire(), SingleInstance::Role::First) << "the lock goes with its holder";
}

TEST(SingleInstance, LaterInstanceHandsItsCommandLineToTheFirst) {
  qtApp();
  QProcess first;
  first.start(INSTANCE_HELPER, {});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(first.waitForReadyRead(10000));
  ASSERT_EQ(first.readLine().trimmed(), "ready");

  std::vector<std::string> args = {"C:\\Fax\\cover sheet.psf", "/S", "-n", "say \"hi\""};
  QProcess second;
  QStringList qargs;
  for (const std::string& a : args) qargs << QString::fromStdString(a);
  second.start(INSTANCE_HELPER, qargs);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 3) << "handed over and ended";

  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 0);
  std::string out = first.readAll().toStdString();
  EXPECT_EQ(out, "received 4: " + plat::cmdline::join(args) + "\n");
}

TEST(SingleInstance, HandOverWithoutAFirstInstanceFails) {
  SingleInstance lonely("Nobody");
  EXPECT_FALSE(lonely.handOver({"x"}, 200));
}
