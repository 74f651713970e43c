// The trace thread: lines of the channel into the log, a line too long for
// it dropped whole, the rest taken before it ends, and a channel whose
// names another process holds.
#include "datakeeper/file_map.h"
#include "datakeeper/trace.h"
#include "datakeeper/trace_thread.h"

#include <conduit/IpcTrace.h>

#include <testkit/fixture.h>
#include <testkit/wait.h>

#include <chrono>
#include <thread>

namespace datakeeper {
namespace {

class TraceThreadTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    log = rootPath("MfpTrace.log");
  }
  std::string Log() {
    const std::string all = testkit::readFile(log);
    return all.size() > 4 ? all.substr(4) : "";
  }
  std::string log;
  CMemoryTraceSink sink;
  CScopedTraceSink scope{&sink};
};

TEST_F(TraceThreadTest, AppendsEveryLineAndTakesTheRestBeforeItEnds) {
  MfpTraceThread thread(log, IPC_TRACE_CHANNEL);
  ASSERT_EQ(thread.BeginThread(), 1);
  ASSERT_EQ(thread.WaitInitCompleteEv(kTraceInitWaitMs), 1);
  IpcTraceSender sender(IPC_TRACE_CHANNEL);
  ASSERT_EQ(sender.OpenTrace(), 1);
  const std::string first = "[1]01/01 00:00:00 first\r\n";
  ASSERT_EQ(sender.SendTrace(first.data(), static_cast<uint32_t>(first.size())), 1);
  const std::string tooLong(300, 'z');
  ASSERT_EQ(sender.SendTrace(tooLong.data(), static_cast<uint32_t>(tooLong.size())), 1);
  testkit::waitUntil([&] { return Log().find(first) != std::string::npos; });
  // Lines sent while it is told to end still reach the log.
  ASSERT_EQ(thread.SetTermEv(), 1);
  const std::string last = "[1]01/01 00:00:01 last\r\n";
  ASSERT_EQ(sender.SendTrace(last.data(), static_cast<uint32_t>(last.size())), 1);
  ASSERT_EQ(thread.WaitTermCompleteEv(kTraceTermWaitMs), 1);
  EXPECT_EQ(thread.IsTermEvSet(), 1);
  EXPECT_EQ(Log(), first + last);
  EXPECT_TRUE(sink.Contains("MfpTraceThread: a line of 300 bytes from process"));
  EXPECT_TRUE(sink.Contains("MfpTraceThread 初期化完了イベントセット\n"));
}

TEST_F(TraceThreadTest, NamesHeldByAnotherEndItUninitialised) {
  char map[IPC_TRACE_NAME_SIZE], lock[IPC_TRACE_NAME_SIZE], event[IPC_TRACE_NAME_SIZE];
  ASSERT_EQ(IpcTraceNames(IPC_TRACE_CHANNEL, map, lock, event), 1);
  IPCReceiver earlier;
  ASSERT_EQ(earlier.CreateNew(IPC_TRACE_RECEIVER_ID, map, IPC_TRACE_MAP_SIZE, lock, event), 1);
  MfpTraceThread thread(log, IPC_TRACE_CHANNEL);
  ASSERT_EQ(thread.BeginThread(), 1);
  // The wait ends with the thread, not after its 30 seconds.
  EXPECT_EQ(thread.WaitInitCompleteEv(kTraceInitWaitMs), 0);
  EXPECT_TRUE(sink.Contains("MfpTrace Initial error Receiver\n"));
  EXPECT_EQ(thread.WaitTermCompleteEv(kTraceTermWaitMs), 1);
}

}  // namespace
}  // namespace datakeeper
