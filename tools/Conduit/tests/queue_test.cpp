#include <conduit/Queues.h>

#include <plat/last_error.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace e = plat::winerr;

// A queue over a plain region: the lock is the only named object.
struct SmallQueue {
  explicit SmallQueue(uint32_t capacity, const char* lock = "Test.Q.Lock") : region(capacity + 24) {
    EXPECT_EQ(q.Create(region.data(), uint32_t(region.size()), lock), 1);
  }
  const _stMsgQControl& control() const { return *reinterpret_cast<const _stMsgQControl*>(region.data()); }
  std::vector<uint8_t> region;
  MsgQ q;
};

std::string take(MsgQ& q, uint32_t* sender = nullptr) {
  char buf[256];
  uint32_t len = 0, from = 0;
  EXPECT_EQ(q.Get(buf, sizeof buf, &len, &from, 1), 1);
  if (sender) *sender = from;
  return std::string(buf, len);
}

TEST(MsgQ, FillsToTheBrimThenRefuses) {
  SmallQueue s(64);
  ASSERT_EQ(s.q.Put("", 0, 1), 1) << "an empty message takes only its header";
  EXPECT_EQ(s.control().used, 12u);
  std::string fill(64 - 12 - 12, 'f');
  ASSERT_EQ(s.q.Put(fill.data(), uint32_t(fill.size()), 2), 1);
  EXPECT_EQ(s.control().used, 64u);
  EXPECT_EQ(s.control().tail, s.control().head) << "full: tail meets head";
  EXPECT_EQ(s.control().count, 2u);

  EXPECT_EQ(s.q.Put("", 0, 3), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(s.q.PutTop("", 0, 3), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(s.control().count, 2u);

  uint32_t from = 0;
  EXPECT_EQ(take(s.q, &from), "");
  EXPECT_EQ(from, 1u);
  EXPECT_EQ(take(s.q, &from), fill);
  EXPECT_EQ(from, 2u);
  EXPECT_EQ(s.q.IsExist(), 0);
}

TEST(MsgQ, RecordsSurviveWrappingAtEveryOffset) {
  // Messages of changing lengths walk the ring so that headers and bodies
  // straddle its end at every offset; both ends of the queue are used.
  SmallQueue s(60);
  uint32_t seq = 0;
  for (int round = 0; round < 200; ++round) {
    std::string a(round % 23, char('a' + round % 26));
    std::string b(round % 7 + 1, char('A' + round % 26));
    ASSERT_EQ(s.q.Put(a.data(), uint32_t(a.size()), ++seq), 1) << round;
    ASSERT_EQ(s.q.PutTop(b.data(), uint32_t(b.size()), ++seq), 1) << round;
    uint32_t from = 0;
    ASSERT_EQ(take(s.q, &from), b) << round;
    EXPECT_EQ(from, seq);
    ASSERT_EQ(take(s.q, &from), a) << round;
    EXPECT_EQ(from, seq - 1);
    ASSERT_EQ(s.control().used, 0u);
  }
}

TEST(MsgQ, ExpressMessagesOnAnEmptyQueueGoToTheTopAndReadNewestFirst) {
  SmallQueue s(100);
  ASSERT_EQ(s.q.PutTop("one", 3, 1), 1);
  EXPECT_EQ(s.control().head, 100u - 15u) << "written below the end of the data area";
  ASSERT_EQ(s.q.PutTop("two", 3, 2), 1);
  ASSERT_EQ(s.q.Put("three", 5, 3), 1);
  EXPECT_EQ(take(s.q), "two");
  EXPECT_EQ(take(s.q), "one");
  EXPECT_EQ(take(s.q), "three");
}

TEST(MsgQ, GetKeepsTheMessageWhenNotRemovingOrTooSmall) {
  SmallQueue s(100);
  char buf[16];
  uint32_t len = 99, from = 0;
  plat::SetLastError(5);
  EXPECT_EQ(s.q.Get(buf, sizeof buf, &len, &from, 1), 1) << "an empty queue is no failure";
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(plat::GetLastError(), 0u);

  ASSERT_EQ(s.q.Put("message", 7, 42), 1);
  EXPECT_EQ(s.q.Get(nullptr, 0, &len, &from, 1), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(from, 42u);
  EXPECT_EQ(s.q.Get(buf, 6, &len, &from, 1), 0);
  EXPECT_EQ(len, 7u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(s.q.Get(buf, sizeof buf, &len, &from, 0), 1);
    EXPECT_EQ(std::string(buf, len), "message");
  }
  EXPECT_EQ(s.control().count, 1u);
  EXPECT_EQ(s.q.Get(buf, sizeof buf, nullptr, &from, 1), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(s.q.Put(nullptr, 0, 1), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INVALID_PARAMETER);
}

TEST(MsgQ, OpenChecksTheControlBlockAndSharesTheRing) {
  SmallQueue s(100, "Test.Q.Shared");
  MsgQ other;
  ASSERT_EQ(other.Open(s.region.data(), uint32_t(s.region.size()), "Test.Q.Shared"), 1);
  ASSERT_EQ(other.Put("hi", 2, 7), 1);
  EXPECT_EQ(take(s.q), "hi");

  MsgQ wrongSize, tooSmall, noLock, taken;
  EXPECT_EQ(wrongSize.Open(s.region.data(), uint32_t(s.region.size()) - 1, "Test.Q.Shared"), 0);
  EXPECT_EQ(tooSmall.Create(s.region.data(), 23, "Test.Q.Other"), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(noLock.Open(s.region.data(), uint32_t(s.region.size()), "Test.Q.Missing"), 0);
  std::vector<uint8_t> region(200);
  EXPECT_EQ(taken.Create(region.data(), 200, "Test.Q.Shared"), 0) << "the lock name is taken";

  // A damaged control block stops every operation.
  const_cast<_stMsgQControl&>(s.control()).head = 1000;
  EXPECT_EQ(s.q.Put("x", 1, 1), 0);
  uint32_t len, from;
  EXPECT_EQ(s.q.Get(nullptr, 0, &len, &from, 1), 0);
}

TEST(ConnectQ, SlotsGoFromRequestedToAnsweredToFree) {
  std::vector<uint8_t> region(ConnectQ::GetRequiredSize(2));
  ConnectQ q;
  ASSERT_EQ(q.Create(region.data(), uint32_t(region.size()), "Test.C.Lock", 2), 1);

  uint32_t a = 9, b = 9, c = 9;
  ASSERT_EQ(q.PutReq(std::string(259, 'k').c_str(), &a), 1);
  EXPECT_EQ(q.PutReq(std::string(260, 'k').c_str(), &c), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INVALID_PARAMETER);
  ASSERT_EQ(q.PutReq("key", &b), 1);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  plat::SetLastError(0);
  EXPECT_EQ(q.PutReq("key", &c), 0) << "no slot free";
  EXPECT_EQ(plat::GetLastError(), 0u);

  _stConnectResult r{};
  EXPECT_EQ(q.GetResult(b, &r, sizeof r), 4);
  EXPECT_EQ(q.GetResult(b, &r, sizeof r - 1), 8);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(q.GetResult(b, nullptr, sizeof r), 8);
  EXPECT_EQ(q.GetResult(7, &r, sizeof r), 8);

  uint32_t found = 9;
  _stConnectReq* slot = nullptr;
  ASSERT_EQ(q.GetReqByStatus(CONNECT_REQ_REQUESTED, &found, &slot, 1), 1);
  EXPECT_EQ(found, 1u);
  EXPECT_STREQ(slot->key, "key");

  _stConnectResult answer{};
  EXPECT_EQ(q.PutResult(b, &answer), 0) << "no version";
  answer.version = CONDUIT_VERSION;
  answer.result = CONNECT_RESULT_ACCEPTED;
  answer.clientId = 2;
  std::memset(answer.errorText, 'e', sizeof answer.errorText);  // unterminated
  std::strcpy(answer.clientMap, "Map");
  ASSERT_EQ(q.PutResult(b, &answer), 1);
  EXPECT_EQ(q.PutResult(b, &answer), 0) << "already answered";
  ASSERT_EQ(q.GetResult(b, &r, sizeof r), 0);
  EXPECT_EQ(r.clientId, 2u);
  EXPECT_STREQ(r.clientMap, "Map");
  EXPECT_EQ(std::strlen(r.errorText), 64u);
  EXPECT_EQ(q.GetResult(b, &r, sizeof r), 8) << "the slot is free again";

  ASSERT_EQ(q.CancelReq(a), 1);
  EXPECT_EQ(q.PutResult(a, &answer), 0) << "a cancelled slot takes no answer";
  EXPECT_EQ(ConnectQ::GetRequiredSize(0xFFFFFFFFu), 0u);
  ConnectQ small;
  std::vector<uint8_t> tiny(100);
  EXPECT_EQ(small.Create(tiny.data(), 100, "Test.C.Tiny", 1), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INVALID_PARAMETER);
}

}  // namespace
