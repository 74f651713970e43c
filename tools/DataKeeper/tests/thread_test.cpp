// The thread framework: bounded queues, start and stop handshakes, and
// messages between a master and its worker thread.
#include "datakeeper/thread.h"
#include "datakeeper/trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace datakeeper {
namespace {

namespace ipc = plat::ipc;

std::string TakeText(CMessageQueue& q) {
  char buf[64];
  uint32_t length = 0, needed = 0;
  if (!q.Take(buf, sizeof buf, &length, &needed)) return "<none>";
  return std::string(buf, length);
}

TEST(MessageQueue, HoldsTenMessagesInOrderAndRefusesTheEleventh) {
  CMessageQueue q;
  ASSERT_NE(q.Create(10), nullptr);
  EXPECT_TRUE(q.IsEmpty());
  for (int i = 0; i < 10; ++i) {
    std::string m = "m" + std::to_string(i);
    ASSERT_EQ(q.Put(m.data(), static_cast<uint32_t>(m.size())), 1) << i;
  }
  EXPECT_EQ(q.Put("x", 1), 0) << "a full queue refuses instead of growing";
  EXPECT_EQ(TakeText(q), "m0");
  // Taking m0 left nine messages, so m10 makes ten again and m11 is refused. The queue then holds
  // m1 to m10, which is what the loop below expects.
  EXPECT_EQ(q.Put("m10", 3), 1) << "one take frees one slot";
  EXPECT_EQ(q.Put("m11", 3), 0);
  // After the queue was full and wrapped, messages still come out in the
  // order they went in.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(TakeText(q), "m" + std::to_string(i));
  EXPECT_TRUE(q.IsEmpty());
  // Both start at 7 so that the zeros checked below must have been written by Take itself, even
  // though it returns 0.
  uint32_t length = 7, needed = 7;
  char buf[4];
  EXPECT_EQ(q.Take(buf, sizeof buf, &length, &needed), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(needed, 0u) << "an empty queue needs nothing";
  EXPECT_EQ(q.DropFirst(), 0);
}

TEST(MessageQueue, TooSmallBufferLearnsTheSizeAndTheMessageStays) {
  CMessageQueue q;
  ASSERT_NE(q.Create(2), nullptr);
  ASSERT_EQ(q.Put("hello", 5), 1);
  ASSERT_EQ(q.Put("", 0), 1) << "an empty message is a message";
  uint32_t length = 1, needed = 0;
  // Asking with no buffer at all is a way to learn the size: the call fails, copies nothing and
  // reports the 5 bytes of "hello".
  EXPECT_EQ(q.Peek(nullptr, 0, &length, &needed), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(needed, 5u);
  char buf[5];
  // One byte short is refused whole, with no partial copy counted. The Peek and the Take that
  // follow still find "hello" at the front.
  EXPECT_EQ(q.Take(buf, 4, &length, &needed), 0);
  EXPECT_EQ(needed, 5u);
  EXPECT_EQ(q.Peek(buf, 5, &length, &needed), 1);
  EXPECT_EQ(std::string(buf, length), "hello");
  EXPECT_EQ(q.Take(buf, 5, &length, &needed), 1);
  EXPECT_EQ(std::string(buf, length), "hello");
  EXPECT_FALSE(q.IsEmpty());
  // The message left is the empty one, so no buffer is needed. Only the return value 1 tells it
  // from an empty queue, which also gives length 0 but returns 0.
  EXPECT_EQ(q.Take(nullptr, 0, &length, &needed), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(CMessageQueue().Create(0), nullptr);
  EXPECT_EQ(CMessageQueue().Put("a", 1), 0) << "a queue never created refuses";
}

// A worker that answers every message with its upper-case copy and ends on
// its stop event.
int EchoWorker(CThreadControlBlock* tcb) {
  // The start check comes first: it refuses a null block or a wrong signature, and the cast below
  // must not be used on either.
  if (CWin32Thread::ThreadMain(tcb) != 0) return -1;
  auto* block = static_cast<CItcThreadControlBlock*>(tcb);
  for (;;) {
    // The stop event is listed first, so index 0 means stop. A timeout after 1000 ms falls through
    // to the queue as well, so a message whose event was not seen is still answered.
    ipc::WaitResult w = ipc::waitAny({&block->StopEvent(), &block->SlaveEvent()}, 1000);
    if (w.signalled() && w.index == 0) return 0;
    char buf[64];
    uint32_t length = 0, needed = 0;
    // One wake can stand for several messages, so the queue is emptied before the next wait.
    while (block->SlaveRecvMessage(buf, sizeof buf, &length, &needed, true)) {
      for (uint32_t i = 0; i < length; ++i) buf[i] = static_cast<char>(std::toupper(buf[i]));
      block->SlaveSendMessage(buf, length);
    }
  }
}

// Collects the trace lines of each test in memory so that tests can check them. The sink is
// declared before the scope that points to it, so it is built first and destroyed last.
class ThreadFramework : public ::testing::Test {
 protected:
  CMemoryTraceSink m_Sink;
  CScopedTraceSink m_Scope{&m_Sink};
};

TEST_F(ThreadFramework, WorkerStartsAnswersInOrderAndStopsNormally) {
  CWin32ItcThread worker;
  CItcThreadInitInfo info;
  info.m_dwMasterToSlaveCapacity = 10;
  info.m_dwSlaveToMasterCapacity = 10;
  ASSERT_EQ(worker.Init(info), 1);
  worker.SetThreadFunction(EchoWorker);
  ASSERT_NE(worker.BeginThread(), 0u);
  EXPECT_TRUE(worker.State() & kThreadStateSuspended);
  EXPECT_EQ(worker.SendToSlave("one", 3, false), 1) << "messages may wait before the thread runs";
  ASSERT_EQ(worker.Resume(), 1);
  EXPECT_EQ(worker.Resume(), 0) << "a running thread is not resumed twice";
  EXPECT_EQ(worker.SendToSlave("two", 3, true), 1);
  EXPECT_EQ(worker.SendToSlave("three", 5, true), 1);

  std::vector<std::string> answers;
  // Counts answers and not wakes, because one event may cover several answers. The 5000 ms limit
  // turns a silent worker into a failure instead of a hang.
  while (answers.size() < 3) {
    ASSERT_TRUE(ipc::wait(*worker.MasterEvent(), 5000).signalled()) << "worker did not answer";
    char buf[64];
    uint32_t length = 0, needed = 0;
    while (worker.RecvFromSlave(buf, sizeof buf, &length, &needed, true)) answers.emplace_back(buf, length);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  EXPECT_TRUE(m_Sink.Contains("started"));

  EXPECT_EQ(worker.TerminateThread(), 1);
  EXPECT_TRUE(m_Sink.Contains("terminated normally"));
  EXPECT_FALSE(worker.HasThread());
  EXPECT_EQ(worker.TerminateThread(), 0) << "no thread left to stop";
}

// A worker that hands each message back only once there is room for it,
// so nothing is lost while the master's queue is full.
int RelayWorker(CThreadControlBlock* tcb) {
  auto* block = static_cast<CItcThreadControlBlock*>(tcb);
  for (;;) {
    char buf[16];
    uint32_t length = 0, needed = 0;
    // The message is only looked at here and is dropped after its copy was accepted. If the
    // master's queue is full it stays first in line and is tried again, so nothing is lost or
    // overtaken.
    if (block->SlavePeekMessage(buf, sizeof buf, &length, &needed)) {
      if (block->SlaveSendMessage(buf, length)) {
        block->SlaveDropMessage();
        continue;
      }
    }
    // Neither event tells that the master's queue has room again, so the wait is cut to 1 ms and
    // the send is retried by polling.
    ipc::WaitResult w = ipc::waitAny({&block->StopEvent(), &block->SlaveEvent()}, 1);
    if (w.signalled() && w.index == 0) return 0;
  }
}

TEST_F(ThreadFramework, ManyMessagesThroughFullQueuesArriveOnceAndInOrder) {
  CWin32ItcThread worker;
  ASSERT_EQ(worker.Init(CItcThreadInitInfo()), 1);
  worker.SetThreadFunction(RelayWorker);
  ASSERT_NE(worker.BeginThread(), 0u);
  ASSERT_EQ(worker.Resume(), 1);
  constexpr uint32_t kCount = 2000;
  uint32_t sent = 0, received = 0;
  // Each round sends until the queue refuses, then takes whatever has come back. The master never
  // blocks on a full queue, so the two threads cannot end up waiting for each other's room.
  while (received < kCount) {
    while (sent < kCount && worker.SendToSlave(&sent, sizeof sent, true)) ++sent;
    uint32_t value = 0, length = 0, needed = 0;
    bool any = false;
    while (worker.RecvFromSlave(&value, sizeof value, &length, &needed, true)) {
      ASSERT_EQ(length, sizeof value);
      // Each message carries its own number, counted from 0, so the next one must equal the count
      // received so far.
      ASSERT_EQ(value, received) << "lost, doubled or out of order";
      ++received;
      any = true;
    }
    if (!any) {
      ASSERT_TRUE(ipc::wait(*worker.MasterEvent(), 5000).signalled()) << "stuck at " << received;
    }
  }
  EXPECT_EQ(worker.TerminateThread(), 1);
  EXPECT_TRUE(m_Sink.Contains("terminated normally"));
}

TEST_F(ThreadFramework, StopWhileAMessageWaitsEndsTheThreadAndKeepsTheMessage) {
  std::promise<void> busy;
  std::promise<void> goOn;
  // A shared future can be copied into the thread function, which a plain future cannot.
  std::shared_future<void> goOnFuture = goOn.get_future().share();
  CWin32ItcThread worker;
  ASSERT_EQ(worker.Init(CItcThreadInitInfo()), 1);
  worker.SetThreadFunction([&busy, goOnFuture](CThreadControlBlock* tcb) {
    if (CWin32Thread::ThreadMain(tcb) != 0) return -1;
    busy.set_value();
    goOnFuture.wait();  // busy with a request, as a long transfer is
    ipc::WaitResult w = ipc::wait(tcb->StopEvent(), 5000);
    return w.signalled() ? 0 : -1;
  });
  ASSERT_NE(worker.BeginThread(), 0u);
  ASSERT_EQ(worker.Resume(), 1);
  // From here the worker is past its start check and held at goOn, so "late" is surely queued
  // while it is busy.
  busy.get_future().wait();
  ASSERT_EQ(worker.SendToSlave("late", 4, true), 1);
  // Must come before TerminateThread, which waits for the thread: the worker reaches its stop
  // event only after this.
  goOn.set_value();
  EXPECT_EQ(worker.TerminateThread(), 1);
  EXPECT_TRUE(m_Sink.Contains("terminated normally"));
  // The waiting message was not taken; it goes with the block.
  char buf[8];
  uint32_t length = 0, needed = 0;
  EXPECT_EQ(worker.ItcBlock()->SlavePeekMessage(buf, sizeof buf, &length, &needed), 1);
  EXPECT_EQ(std::string(buf, length), "late");
}

TEST_F(ThreadFramework, ThreadThatIgnoresItsStopIsLeftAndTheCallerGoesOn) {
  std::promise<void> release;
  std::shared_future<void> releaseFuture = release.get_future().share();
  std::promise<int> ended;
  CWin32Thread thread;
  ASSERT_EQ(thread.Init(CThreadInitInfo()), 1);
  thread.SetThreadFunction([releaseFuture, &ended](CThreadControlBlock* tcb) {
    releaseFuture.wait();  // never looks at its stop event
    // The block is still there after the caller gave up on the thread.
    std::lock_guard<std::recursive_mutex> lock(tcb->m_csLock);
    ended.set_value(std::memcmp(tcb->m_szSignature, "GTCB", 4) == 0 ? 1 : 0);
    return 0;
  });
  // A short limit, so that the stop gives up after 100 ms. TerminateThread still returns 1 then;
  // only the trace tells this case from a normal end.
  thread.SetStopWait(100);
  ASSERT_NE(thread.BeginThread(), 0u);
  ASSERT_EQ(thread.Resume(), 1);
  EXPECT_EQ(thread.TerminateThread(), 1);
  EXPECT_TRUE(m_Sink.Contains("Warning: thread"));
  EXPECT_FALSE(m_Sink.Contains("terminated normally"));
  EXPECT_FALSE(thread.HasThread());
  release.set_value();
  // Waits for the thread's report, which also keeps the promise it holds by reference alive until
  // then.
  EXPECT_EQ(ended.get_future().get(), 1);
}

TEST_F(ThreadFramework, ThreadNeverResumedEndsWithoutRunning) {
  std::atomic<bool> ran{false};
  {
    CWin32Thread thread;
    ASSERT_EQ(thread.Init(CThreadInitInfo()), 1);
    EXPECT_EQ(thread.BeginThread(), 0u) << "no thread function";
    thread.SetThreadFunction([&ran](CThreadControlBlock*) {
      ran = true;
      return 0;
    });
    EXPECT_EQ(thread.Resume(), 0) << "nothing begun";
    ASSERT_NE(thread.BeginThread(), 0u);
    EXPECT_EQ(thread.BeginThread(), 0u) << "begun once";
    // The thread is begun but still suspended. Stopping it counts as a normal end although its
    // function is never called.
    EXPECT_EQ(thread.TerminateThread(), 1);
    EXPECT_TRUE(m_Sink.Contains("terminated normally"));
  }
  EXPECT_FALSE(ran);
}

TEST_F(ThreadFramework, StartCheckRefusesAMissingOrForeignBlock) {
  EXPECT_EQ(CWin32Thread::ThreadMain(nullptr), -1);
  CThreadControlBlock block;
  std::memcpy(block.m_szSignature, "XTCB", 4);
  EXPECT_EQ(CWin32Thread::ThreadMain(&block), -1);
  EXPECT_TRUE(m_Sink.Contains("invalid control block signature"));
  // Only the four signature bytes change between the two calls, so they alone decide the result.
  std::memcpy(block.m_szSignature, "GTCB", 4);
  EXPECT_EQ(CWin32Thread::ThreadMain(&block), 0);
}

TEST_F(ThreadFramework, InterThreadInitNeedsItsOwnInitInfoAndBlock) {
  CWin32ItcThread plain;
  EXPECT_EQ(plain.Init(CThreadInitInfo()), 0);
  EXPECT_TRUE(m_Sink.Contains("CWin32ItcThread::Init: invalid init info"));
  // Without an inter-thread block every operation is refused.
  EXPECT_EQ(plain.SendToSlave("a", 1), 0);
  uint32_t length = 0, needed = 0;
  EXPECT_EQ(plain.RecvFromSlave(nullptr, 0, &length, &needed, true), 0);
  EXPECT_EQ(plain.MasterEvent(), nullptr);
  EXPECT_EQ(plain.SlaveEvent(), nullptr);

  // Capacities left at 0 take the default of 10; set ones are kept.
  CWin32ItcThread worker;
  CItcThreadInitInfo info;
  // Only this direction is set: the worker may queue 2 answers, while the other capacity stays 0
  // and becomes 10.
  info.m_dwSlaveToMasterCapacity = 2;
  ASSERT_EQ(worker.Init(info), 1);
  int sent = 0;
  while (worker.SendToSlave("m", 1, false)) ++sent;
  EXPECT_EQ(sent, 10);
  // No thread is begun here; the test plays the worker's side through the block itself.
  CItcThreadControlBlock* block = worker.ItcBlock();
  EXPECT_EQ(block->SlaveSendMessage("a", 1), 1);
  EXPECT_EQ(block->SlaveSendMessage("b", 1), 1);
  EXPECT_EQ(block->SlaveSendMessage("c", 1), 0);
  EXPECT_TRUE(ipc::wait(*worker.MasterEvent(), 0).signalled());
  // Taking the last message with reset clears the event set meanwhile.
  char buf[2];
  EXPECT_EQ(worker.PeekFromSlave(buf, sizeof buf, &length, &needed), 1);
  EXPECT_EQ(worker.DropFromSlave(), 1);
  // "a" is gone and "b" is the last message, so the next call empties the queue and its reset must
  // clear this event.
  block->SetMasterEvent();
  EXPECT_EQ(worker.RecvFromSlave(buf, sizeof buf, &length, &needed, true), 1);
  EXPECT_EQ(std::string(buf, length), "b");
  EXPECT_FALSE(ipc::wait(*worker.MasterEvent(), 0).signalled());
}

TEST_F(ThreadFramework, SecondMainThreadOnTheSameTerminateEventFails) {
  const char* name = "DataKeeperTest.TermEvent";
  CWin32MainThread first;
  CMainThreadInitInfo info;
  EXPECT_EQ(first.Init(info), 0) << "a main thread needs its event's name";
  info.m_pszTermEventName = name;
  ASSERT_EQ(first.Init(info), 1);
  ASSERT_NE(first.MainBlock(), nullptr);
  // Opens the event by name, as another process would do to end the main thread.
  ipc::Event outside;
  ASSERT_EQ(ipc::Event::open(name, outside), ipc::Result::Ok);

  CWin32MainThread second;
  // The name is taken for as long as the first thread holds its event, so this Init fails and
  // leaves no control block behind.
  EXPECT_EQ(second.Init(info), 0);
  EXPECT_TRUE(m_Sink.Contains("already exists"));
  EXPECT_EQ(second.ControlBlock(), nullptr);

  // The event is manual-reset: every waiter sees it set from outside.
  ASSERT_EQ(outside.set(), ipc::Result::Ok);
  EXPECT_TRUE(ipc::wait(first.MainBlock()->TerminateEvent(), 0).signalled());
  EXPECT_TRUE(ipc::wait(first.MainBlock()->TerminateEvent(), 0).signalled());
  EXPECT_EQ(first.Init(CThreadInitInfo()), 0) << "a main thread takes only its own init info";
}

}  // namespace
}  // namespace datakeeper
