// The trace channel's lines: their exact bytes, and a sender in another
// process that finds no channel first and the receiver's later.
#include <conduit/Conduit.h>

#include <plat/process.h>

#include <gtest/gtest.h>
#include <testkit/suite_root.h>

#include <string>
#include <vector>

namespace {

std::string LineOf(uint32_t pid, const std::tm& when, const std::string& text) {
  char line[IPC_TRACE_LINE_MAX];
  const uint32_t n = MfpTraceLine(line, pid, when, text.c_str());
  return std::string(line, n);
}

TEST(TraceLine, PrefixTextAndLineEnd) {
  std::tm when{};
  when.tm_mon = 6;  // July
  when.tm_mday = 3;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_sec = 9;
  const std::string prefix = "[1234]07/03 14:05:09 ";
  struct Case {
    std::string text, line;
  } cases[] = {
      {"abc\n", prefix + "abc\r\n"},
      {"abc", prefix + "abc"},  // the next line follows on the same line of the log
      {"", prefix},
      {"a\nb", prefix + "a\nb"},
      // 255 bytes ending in LF: the LF becomes CR LF and the line is full.
      {std::string(255 - prefix.size() - 1, 'y') + "\n", prefix + std::string(255 - prefix.size() - 1, 'y') + "\r\n"},
      {std::string(300, 'x'), prefix + std::string(256 - prefix.size() - 2, 'x') + "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineOf(1234, when, c.text), c.line) << c.text.size();
  EXPECT_EQ(LineOf(1234, when, "abc\n").size(), 26u);
  EXPECT_EQ(LineOf(1234, when, std::string(300, 'x')).size(), 256u);
}

TEST(TraceSender, DropsLinesUntilTheChannelExistsThenSendsThem) {
  testkit::TempRoot root;
  plat::ipc::Event told, go;
  ASSERT_EQ(plat::ipc::Event::create("Test.Trace.Told", plat::ipc::Event::Reset::Manual, false, told),
            plat::ipc::Result::Ok);
  ASSERT_EQ(plat::ipc::Event::create("Test.Trace.Go", plat::ipc::Event::Reset::Manual, false, go),
            plat::ipc::Result::Ok);
  plat::process::Process peer;
  ASSERT_EQ(plat::process::Process::start({CONDUIT_PEER, "trace", "Test.Trace.Told", "Test.Trace.Go"}, {}, peer),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(plat::ipc::wait(told, 10000).signalled());
  char map[IPC_TRACE_NAME_SIZE], lock[IPC_TRACE_NAME_SIZE], event[IPC_TRACE_NAME_SIZE];
  ASSERT_EQ(IpcTraceNames(IPC_TRACE_CHANNEL, map, lock, event), 1);
  EXPECT_STREQ(map, "IpcTrace.SMap.MfpApplications");
  EXPECT_STREQ(lock, "IpcTrace.Lock.MfpApplications");
  EXPECT_STREQ(event, "IpcTrace.Ev.MfpApplications");
  IPCReceiver receiver;
  ASSERT_EQ(receiver.CreateNew(IPC_TRACE_RECEIVER_ID, map, IPC_TRACE_MAP_SIZE, lock, event), 1);
  go.set();
  ASSERT_TRUE(peer.wait(10000).signalled());
  EXPECT_EQ(peer.exitCode(), 0u);

  receiver.SetRecvTimeout(0);
  std::vector<std::string> lines;
  std::vector<uint32_t> senders;
  char buffer[1024];
  uint32_t length = 0, sender = 0;
  while (receiver.Recv(buffer, sizeof buffer, &length, &sender) && length) {
    lines.emplace_back(buffer, length);
    senders.push_back(sender);
  }
  ASSERT_EQ(lines.size(), 2u) << "the early line was dropped, not kept";
  const std::string prefix = "[" + std::to_string(peer.id()) + "]";
  EXPECT_EQ(lines[0].size(), 256u);
  EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
  EXPECT_EQ(lines[0].substr(254), "\r\n");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " late");
  EXPECT_EQ(senders, (std::vector<uint32_t>{peer.id(), peer.id()})) << "the sender id is the process id";
}

}  // namespace
