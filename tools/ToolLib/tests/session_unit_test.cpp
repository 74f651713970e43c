/*
 * Checks what the session does without a service or device: numbering requests, turning time-outs
 * into rounds and reading the code in a reply. The clock is passed to the constructor, so the
 * expected ids follow from a chosen local time. No session here is opened.
 */
#include <toollib/mfp_session.h>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using toollib::CMfpSession;

// With tm_isdst at -1 mktime settles summer time itself, so the hour reads back as given.
std::time_t LocalAt(int h, int m, int s) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// An id is the time as HHMMSS times 100 plus an offset from 0 to 99: 00:00:05 gives 500 to 599.
// Zero means that none is free.
TEST(ToolSessionIds, TheBaseIsTheTimeOfDayAndTheSmallestFreeOffsetIsTaken) {
  CMfpSession session([] { return LocalAt(0, 0, 5); });
  EXPECT_EQ(session.NewReqID(), 500u);
  EXPECT_EQ(session.NewReqID(), 501u);
  EXPECT_EQ(session.NewReqID(), 502u);
  session.FreeReqID(501);
  EXPECT_EQ(session.NewReqID(), 501u);
  for (int i = 0; i < 97; ++i) session.NewReqID();
  EXPECT_EQ(session.RequestIdsInUse().back(), 599u);
  EXPECT_EQ(session.NewReqID(), 0u) << "all hundred in use";
  CMfpSession late([] { return LocalAt(23, 59, 59); });
  EXPECT_EQ(late.NewReqID(), 23595900u);
}

TEST(ToolSessionTimeOut, MinutesBecomeRoundsOfTwoSeconds) {
  CMfpSession session;
  session.SetReceiveTimeOut(3, 5);
  EXPECT_EQ(session.ReceiveRounds(), 90);
  EXPECT_EQ(session.BinaryReceiveRounds(), 150);
  EXPECT_EQ(session.Close(), 0) << "never connected: nothing sent";
}

// A code without its line end counts as missing, and blanks are kept, so " M0000 " is not success.
TEST(ToolSessionCode, CheckCodeReadsTheCodeUpToItsLineEnd) {
  CMfpSession session;
  struct Case {
    const char* reply;
    int result;
    const char* code;
  } cases[] = {
      {"@MFP X\r\nCODE=M0000\r\n", 1, "M0000"},
      {"@MFP X\r\nCODE=UNDEF\r\n", -1, "UNDEF"},
      {"@MFP X\r\nCODE=M1000\r\nA=1\r\n", 0, "M1000"},
      {"@MFP X\r\nCODE=M0000", 0, "NOTHING CODE"},
      {"@MFP X\r\n", 0, "NOTHING CODE"},
      {"CODE= M0000 \r\n", 0, " M0000 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session.CheckCode(c.reply, "Op"), c.result) << c.reply;
    EXPECT_EQ(session.LastCode(), c.code) << c.reply;
  }
}

}  // namespace
