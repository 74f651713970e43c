#include <gtest/gtest.h>
#include <plat/cmdline.h>
#include <plat/message.h>
#include <plat/ui/single_instance.h>
#include <testkit/suite_root.h>

#include <QProcess>

#include <testkit/qt_app.h>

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

namespace {

// Starts the helper as the first instance; returns its main thread's id.
uint32_t startFirst(QProcess& first) {
  first.start(INSTANCE_HELPER, {});
  EXPECT_TRUE(first.waitForStarted());
  if (!first.canReadLine()) first.waitForReadyRead(10000);
  QByteArray line = first.readLine().trimmed();
  EXPECT_TRUE(line.startsWith("ready ")) << line.toStdString();
  return line.mid(6).toUInt();
}

std::string nextLine(QProcess& p) {
  if (!p.canReadLine()) p.waitForReadyRead(10000);
  return p.readLine().trimmed().toStdString();
}

}  // namespace

TEST(SingleInstance, LaterInstanceHandsItsCommandLineToTheFirst) {
  testkit::qtApp();
  QProcess first;
  uint32_t thread = startFirst(first);
  ASSERT_NE(thread, 0u);

  // The first instance's message queue runs in its Qt event loop.
  ASSERT_EQ(plat::message::postThreadMessage(thread, plat::message::WM_USER + 7, 42, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(nextLine(first), "thread message 1031 42");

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

TEST(Application, AQuitMessageEndsTheProgramWithItsCode) {
  testkit::qtApp();
  QProcess first;
  uint32_t thread = startFirst(first);
  ASSERT_EQ(plat::message::postThreadMessage(thread, plat::message::WM_QUIT, 7, 0), plat::ipc::Result::Ok);
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 7);
}

TEST(SingleInstance, HandOverWithoutAFirstInstanceFails) {
  SingleInstance lonely("Nobody");
  EXPECT_FALSE(lonely.handOver({"x"}, 200));
}
