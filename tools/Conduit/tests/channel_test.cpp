#include <conduit/Channels.h>

#include <plat/last_error.h>
#include <plat/process.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace e = plat::winerr;

constexpr const char* kMap = "Test.Ch.SMap";
constexpr const char* kLock = "Test.Ch.Lock";
constexpr const char* kEv = "Test.Ch.Ev";

struct Channel {
  explicit Channel(uint32_t size = 4096) {
    EXPECT_EQ(receiver.CreateNew(1, kMap, size, kLock, kEv), 1);
    EXPECT_EQ(sender.Open(5, kMap, kLock, kEv), 1);
    EXPECT_EQ(probe.Open(kEv), 1);
    receiver.SetRecvTimeout(50);
  }
  bool eventSet() const { return plat::ipc::wait(*probe.GetHandle(), 0).signalled(); }
  std::string recv(uint32_t* from = nullptr) {
    char buf[256];
    uint32_t len = 0, sender = 0;
    EXPECT_EQ(receiver.Recv(buf, sizeof buf, &len, &sender), 1);
    if (from) *from = sender;
    return std::string(buf, len);
  }
  IPCReceiver receiver;
  IPCSender sender;
  Event probe;
};

TEST(Channel, MessagesArriveInOrderAndTheEventClearsAfterTheLast) {
  Channel ch;
  IPCSender second;
  ASSERT_EQ(second.Open(9, kMap, kLock, kEv), 1);
  ASSERT_EQ(ch.sender.Send("one", 3), 1);
  ASSERT_EQ(second.Send("two", 3), 1);
  ASSERT_EQ(ch.sender.Send("three", 5), 1);
  uint32_t from = 0;
  EXPECT_EQ(ch.recv(&from), "one");
  EXPECT_EQ(from, 5u);
  EXPECT_EQ(ch.recv(&from), "two");
  EXPECT_EQ(from, 9u);
  EXPECT_TRUE(ch.eventSet());
  EXPECT_EQ(ch.recv(&from), "three");
  EXPECT_FALSE(ch.eventSet());

  // An event set after its message was taken wakes the receiver to an empty
  // queue: success with length 0, and the event is reset.
  ASSERT_EQ(ch.probe.Set(), 1);
  EXPECT_EQ(ch.recv(&from), "");
  EXPECT_FALSE(ch.eventSet());

  char buf[8];
  uint32_t len = 0;
  plat::SetLastError(0);
  EXPECT_EQ(ch.receiver.Recv(buf, sizeof buf, &len, &from), 0) << "times out";
  EXPECT_EQ(plat::GetLastError(), 0u);
  ch.receiver.SetRecvTimeout(0);
  EXPECT_EQ(ch.receiver.Recv(buf, sizeof buf, &len, &from), 0);
}

TEST(Channel, ExpressOvertakesAndShortBuffersKeepTheMessage) {
  Channel ch;
  ASSERT_EQ(ch.sender.Send("first", 5), 1);
  ASSERT_EQ(ch.sender.Send("second", 6), 1);
  ASSERT_EQ(ch.sender.SendExpress("urgent", 6), 1);

  char small[5];
  uint32_t len = 0, from = 0;
  EXPECT_EQ(ch.receiver.Recv(small, sizeof small, &len, &from), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, 6u);
  EXPECT_TRUE(ch.eventSet());
  EXPECT_EQ(ch.recv(), "urgent");
  EXPECT_EQ(ch.recv(), "first");
  EXPECT_EQ(ch.recv(), "second");
}

TEST(Channel, PeekNeitherWaitsNorRemoves) {
  Channel ch;
  char buf[16];
  uint32_t len = 0, from = 0;
  EXPECT_EQ(ch.receiver.Peek(buf, sizeof buf, &len, &from), 0);
  ASSERT_EQ(ch.sender.Send("", 0), 1);
  EXPECT_EQ(ch.receiver.Peek(buf, sizeof buf, &len, &from), 0) << "a message of length 0";
  EXPECT_EQ(ch.recv(), "");
  ASSERT_EQ(ch.sender.Send("peek", 4), 1);
  EXPECT_EQ(ch.receiver.Peek(buf, sizeof buf, &len, &from), 1);
  EXPECT_EQ(std::string(buf, len), "peek");
  EXPECT_EQ(ch.recv(), "peek");
}

TEST(Channel, SetUpRulesAndASenderOutlivingItsReceiver) {
  IPCSender early;
  EXPECT_EQ(early.Open(3, kMap, kLock, kEv), 0) << "no receiver yet";
  EXPECT_EQ(early.Close(), 1);
  IPCReceiver zero;
  EXPECT_EQ(zero.CreateNew(0, kMap, 100, kLock, kEv), 0);
  EXPECT_EQ(early.Open(0, kMap, kLock, kEv), 0);

  {
    IPCReceiver receiver;
    ASSERT_EQ(receiver.CreateNew(1, kMap, 100, kLock, kEv), 1);
    EXPECT_EQ(receiver.GetID(), 1u);
    EXPECT_STREQ(receiver.GetLockName(), kLock);
    ASSERT_EQ(early.Open(3, kMap, kLock, kEv), 1);
    IPCReceiver twin;
    EXPECT_EQ(twin.CreateNew(1, kMap, 100, kLock, kEv), 0);
  }
  // The map, lock and event live on with the sender: it fills the queue.
  std::string m(100, 'x');
  int sent = 0;
  while (early.Send(m.data(), uint32_t(m.size()))) ++sent;
  EXPECT_GT(sent, 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  IPCReceiver again;
  EXPECT_EQ(again.CreateNew(1, kMap, 100, kLock, kEv), 0) << "names taken while the sender holds them";
}

TEST(Channel, ReceivesEveryMessageOfAnotherProcess) {
  // A small ring, so that the sender fills it and waits for room.
  Channel ch(200);
  ch.receiver.SetRecvTimeout(10000);
  plat::process::Process peer;
  ASSERT_EQ(plat::process::Process::start({CONDUIT_PEER, "send", kMap, kLock, kEv, "500"}, {}, peer), plat::ipc::Result::Ok);
  // A sender sets the event after its append and unlock, so a receiver that
  // took that message already may wake once more to an empty queue: such a
  // wake succeeds with length 0 and is not a message.
  int emptyWakes = 0;
  for (int i = 0; i < 500;) {
    uint32_t from = 0;
    const std::string m = ch.recv(&from);
    if (m.empty()) {
      ASSERT_LT(++emptyWakes, 500);
      continue;
    }
    ASSERT_EQ(m, "m" + std::to_string(i));
    EXPECT_EQ(from, 7u);
    ++i;
  }
  ASSERT_TRUE(peer.wait(10000).signalled());
  EXPECT_EQ(peer.exitCode(), 0u);
}

}  // namespace
