// The DIC port messages: each one built and compared byte for byte with its
// layout, read back through the views, and malformed blocks refused.
#include "datakeeper/dic_message.h"
#include "datakeeper/trace.h"

#include <plat/bytes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace datakeeper {
namespace {

using Bytes = std::vector<uint8_t>;

// A 16- or 32-bit field of a message.
void PutLe(Bytes& b, size_t at, uint32_t value, int width) {
  // at() is asked for the field's last byte, so a field that runs past the end throws before
  // anything is written; p then steps back to the first byte. For at 280 and width 4 the check is
  // on index 283.
  uint8_t* p = &b.at(at + size_t(width) - 1) - (width - 1);
  if (width == 2) plat::bytes::putLe16(p, static_cast<uint16_t>(value));
  else plat::bytes::putLe32(p, value);
}

struct Field {
  size_t offset;  // from the start of the data record
  int width;
  uint32_t value;
};

// The bytes a message must have: head, fixed record, additional data.
Bytes Layout(uint32_t id, const std::string& port, size_t fixed, const std::vector<Field>& fields,
             const std::string& extra) {
  // The head takes 264 bytes: the id at 0, port info type 1 at 4, then 256 bytes for the name.
  // Everything starts as zero, so the rest of the name and any record field not listed are
  // expected to be zero.
  Bytes b(264 + fixed, 0);
  PutLe(b, 0, id, 4);
  PutLe(b, 4, 1, 4);
  std::memcpy(b.data() + 8, port.data(), port.size());
  // The fields go in before the additional data is appended, so an offset outside the fixed record
  // throws in PutLe instead of overwriting that data.
  for (const Field& f : fields) PutLe(b, 264 + f.offset, f.value, f.width);
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

struct DicCase {
  const char* name;
  std::function<int(CDICMessageAutoBuff&)> build;
  Bytes expected;
  // Returns void because a failing ASSERT leaves by a plain return. That ends only this one check,
  // and the loop goes on with the next case.
  std::function<void(const CDICMessage&)> readBack;
};

TEST(DicMessages, EveryMessageHasItsExactLayoutAndReadsBack) {
  DIC_SEND_PROGRESS_INFO_CFP progress{0xFFFFFFFFu, 8192, 5000, 120, 32768, 65536};
  DicSendRequest send;
  send.dwDataId = 77;
  send.dwDummyReadInterval = 300;
  // The flags combine to 0x121, the value that the send request's layout expects at offset 12.
  send.dwCfpDataType = kCfpKindTransfer | 0x20 | kCfpWantProgress;
  send.data = "@PJL INFO STATUS\r\n";
  send.faxStatusKey = "FAXSTAT";
  send.psaveStatusKey = "PSAVE";
  const std::vector<DicCase> cases = {
      {"open request", [](CDICMessageAutoBuff& m) { return BuildPortOpenReq(m, "LPT1"); },
       Layout(1, "LPT1", 4, {{0, 4, 0}}, ""),
       [](const CDICMessage& m) { EXPECT_NE(m.Data()->OpenReq(), nullptr); }},
      {"open answer", [](CDICMessageAutoBuff& m) { return BuildPortOpenRes(m, "LPT1", DIC_ERR_START_FAILED); },
       Layout(2, "LPT1", 8, {{0, 4, 1}, {4, 4, 0x10000}}, ""),
       [](const CDICMessage& m) {
         ASSERT_NE(m.Data()->OpenResInfo(), nullptr);
         EXPECT_EQ(m.Data()->OpenResInfo()->dwDicError, 0x10000u);
       }},
      {"close request", [](CDICMessageAutoBuff& m) { return BuildPortCloseReq(m, "LPT1"); },
       Layout(3, "LPT1", 0, {}, ""),
       [](const CDICMessage& m) { EXPECT_EQ(m.Data()->MaxBuff(), 0u); }},
      {"close answer", [](CDICMessageAutoBuff& m) { return BuildPortCloseRes(m, "LPT1", DIC_ERR_SUCCESS); },
       Layout(4, "LPT1", 8, {{0, 4, 1}, {4, 4, 0xFFFFFFFFu}}, ""),
       [](const CDICMessage& m) {
         ASSERT_NE(m.Data()->CloseResInfo(), nullptr);
         EXPECT_EQ(m.Data()->CloseResInfo()->dwDicError, DIC_ERR_SUCCESS);
       }},
      {"send request", [&](CDICMessageAutoBuff& m) { return BuildPortSendReq(m, "LPT1", send); },
       Layout(5, "LPT1", 36,
              {{0, 4, 77}, {4, 4, 1}, {8, 4, 300}, {12, 4, 0x121}, {16, 4, 18}, {20, 4, 0},
               {24, 2, 7}, {26, 4, 18}, {30, 2, 5}, {32, 4, 25}},
              "@PJL INFO STATUS\r\nFAXSTATPSAVE"),
       [](const CDICMessage& m) {
         // The data is 18 bytes long, so the fax key starts at 18 and, being 7 bytes itself, puts
         // the next key at 25. Both offsets count from the start of the additional data. They sit
         // at record offsets 26 and 32, straight after 16-bit sizes, so the record has no padding.
         DicSendRequestView v;
         ASSERT_TRUE(ReadPortSendReq(m, v));
         EXPECT_EQ(v.record->dwDataId, 77u);
         EXPECT_EQ(v.data, "@PJL INFO STATUS\r\n");
         EXPECT_EQ(v.faxStatusKey, "FAXSTAT");
         EXPECT_EQ(v.psaveStatusKey, "PSAVE");
       }},
      {"send answer",
       [](CDICMessageAutoBuff& m) { return BuildPortSendRes(m, "LPT1", 77, 0x121, DIC_ERR_SUCCESS, "OK\r\n"); },
       Layout(6, "LPT1", 20, {{0, 4, 77}, {4, 4, 1}, {8, 4, 0xFFFFFFFFu}, {12, 4, 0x121}, {16, 4, 4}}, "OK\r\n"),
       [](const CDICMessage& m) {
         const DIC_SEND_RES_INFO_CFP* info = nullptr;
         std::string_view reply;
         ASSERT_TRUE(ReadPortSendRes(m, info, reply));
         EXPECT_EQ(info->dwCfpDataType, 0x121u);
         EXPECT_EQ(reply, "OK\r\n");
       }},
      {"progress", [&](CDICMessageAutoBuff& m) { return BuildPortSendProgress(m, "LPT1", 77, progress); },
       Layout(7, "LPT1", 32,
              {{0, 4, 77}, {4, 4, 1}, {8, 4, 0xFFFFFFFFu}, {12, 4, 8192}, {16, 4, 5000}, {20, 4, 120},
               {24, 4, 32768}, {28, 4, 65536}},
              ""),
       [](const CDICMessage& m) {
         ASSERT_NE(m.Data()->ProgressInfo(), nullptr);
         EXPECT_EQ(m.Data()->ProgressInfo()->dwRead, 65536u);
       }},
      {"on/off-line request", [](CDICMessageAutoBuff& m) { return BuildPortOnOffLineReq(m, "LPT1", kDicOffLine); },
       Layout(8, "LPT1", 12, {{0, 4, 0}, {4, 4, 2}, {8, 4, 2}}, std::string(4, '\0')),
       [](const CDICMessage& m) {
         // The 12-byte record is followed by four zero bytes of additional data, which count
         // towards the message's length.
         ASSERT_NE(m.Data()->OnOffReqInfo(), nullptr);
         EXPECT_EQ(m.Data()->OnOffReqInfo()->dwOnOffReq, kDicOffLine);
       }},
      {"on/off-line answer",
       [](CDICMessageAutoBuff& m) { return BuildPortOnOffLineRes(m, "LPT1", 5, kDicOnLine, DicOpenError(-3)); },
       Layout(9, "LPT1", 16, {{0, 4, 5}, {4, 4, 1}, {8, 4, 1}, {12, 4, 0x40003}}, ""),
       [](const CDICMessage& m) {
         ASSERT_NE(m.Data()->OnOffResInfo(), nullptr);
         EXPECT_EQ(m.Data()->OnOffResInfo()->dwDicError, 0x40003u);
       }},
  };
  for (const DicCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDICMessageAutoBuff msg;
    ASSERT_EQ(c.build(msg), 1);
    ASSERT_EQ(msg.Length(), c.expected.size());
    EXPECT_EQ(Bytes(msg.Bytes(), msg.Bytes() + msg.Length()), c.expected);
    // Read back from a copy, as the bytes arrive through a queue.
    Bytes copy = c.expected;
    CDICMessage received(copy.data(), copy.size());
    ASSERT_NE(received.Data(), nullptr);
    // expected[0] is just the lowest byte of the little-endian id. It equals the whole id as long
    // as the ids in the table stay below 256.
    EXPECT_EQ(received.MsgId(), c.expected[0]);
    EXPECT_EQ(received.Header()->PortName(), "LPT1");
    c.readBack(received);
  }
  CDICMessageAutoBuff onOff;
  ASSERT_EQ(BuildPortOnOffLineReq(onOff, "LPT1", kDicOnLine), 1);
  EXPECT_EQ(onOff.Length(), 280u) << "264 + 12 + 4";
}

TEST(DicMessages, DeviceStatusGivesTheOpenFailureCode) {
  // The decimal digits of the status are reused as hex digits: -21 gives 0x40021, not 0x40015.
  // Here 0, -5 and -25 have no code of their own and give the bare 0x40000.
  const std::vector<std::pair<int32_t, uint32_t>> table = {
      {-1, 0x40001}, {-4, 0x40004}, {-21, 0x40021}, {-24, 0x40024}, {-19, 0x40019}, {0, 0x40000}, {-5, 0x40000}, {-25, 0x40000}};
  for (const auto& [status, code] : table) EXPECT_EQ(DicOpenError(status), code) << status;
}

TEST(DicMessages, BareCloseRequestHasAnEmptyRecord) {
  // A close request has no fixed record, so the 264 bytes of the head are a whole message, and its
  // additional data is an empty area at the very end.
  Bytes b(264, 0);
  PutLe(b, 0, 3, 4);
  PutLe(b, 4, 1, 4);
  std::memcpy(b.data() + 8, "LPT1", 4);
  CDICMessage msg(b.data(), b.size());
  ASSERT_NE(msg.Data(), nullptr);
  EXPECT_EQ(msg.MsgId(), 3u);
  EXPECT_EQ(msg.Header()->PortName(), "LPT1");
  EXPECT_EQ(msg.Data()->MaxBuff(), 0u);
  EXPECT_NE(msg.Data()->GetAdditionalData(0, 0), nullptr) << "an empty key is there";
  // Zero bytes at offset 0 lie within the empty area, one byte does not. Null therefore means out
  // of range, never merely empty.
  EXPECT_EQ(msg.Data()->GetAdditionalData(0, 1), nullptr);
  EXPECT_EQ(msg.Data()->SetAdditionalData(0, "x", 1), 0);

  // A port name that fills all 256 bytes has no terminator; a longer one is cut.
  CDICMessageAutoBuff full;
  // The 300 characters are cut to the field's 256 and the call still returns 1. With no zero
  // inside the field, PortName() has to stop by count.
  ASSERT_EQ(full.InitForCfp(3, std::string(300, 'P')), 1);
  CDICMessage fullView(full.Bytes(), full.Length());
  EXPECT_EQ(fullView.Header()->PortName(), std::string(256, 'P'));
}

TEST(DicMessages, SendAnswerGrowsForItsReply) {
  CDICMessageAutoBuff msg;
  ASSERT_EQ(BuildPortSendRes(msg, "LPT1", 9, kCfpKindStatusQuery, DIC_ERR_SUCCESS, ""), 1);
  // 264 bytes of head and 20 of record, with no reply yet.
  ASSERT_EQ(msg.Length(), 284u);
  const DIC_SEND_RES_INFO_CFP* info = nullptr;
  std::string_view reply;
  ASSERT_TRUE(ReadPortSendRes(msg, info, reply));
  EXPECT_TRUE(reply.empty());
  const std::string text = "@PJL INFO STATUS CODE=10001";
  // Expand takes the number of bytes to add, not the new total: 284 + 27 gives 311. The message
  // moves to a new block, so info and reply from the read above must be fetched again before they
  // are used.
  ASSERT_EQ(msg.Expand(text.size()), 1);
  ASSERT_EQ(msg.Length(), 284u + text.size());
  ASSERT_EQ(msg.Data()->SetAdditionalData(0, text.data(), text.size()), 1);
  // Offset 1 plus 27 bytes would end at 28 in an area of 27. The write is refused as a whole, and
  // the reply read below is still intact.
  EXPECT_EQ(msg.Data()->SetAdditionalData(1, text.data(), text.size()), 0) << "one byte past the end";
  // ReadPortSendRes goes by dwDataSize, so the size is set to match once the bytes are in place.
  msg.Data()->SendResInfo()->dwDataSize = static_cast<uint32_t>(text.size());
  ASSERT_TRUE(ReadPortSendRes(msg, info, reply));
  EXPECT_EQ(reply, text);
  EXPECT_EQ(info->dwCfpDataType, kCfpKindStatusQuery) << "the record survives the move to the new block";
  EXPECT_EQ(msg.Data()->SendRes()->dwDataId, 9u);
}

// Blocks that a worker or a port manager must refuse: nothing is read
// outside the bytes and every accessor gives null.
TEST(DicMessages, MalformedBlocksAreRefused) {
  CDICMessageAutoBuff good;
  ASSERT_EQ(BuildPortSendRes(good, "LPT1", 1, 1, DIC_ERR_SUCCESS, "abcd"), 1);
  // The message is 264 + 20 + 4 = 288 bytes. The blocks that start from this copy spoil one thing
  // at a time, so a refusal has a single cause.
  Bytes base(good.Bytes(), good.Bytes() + good.Length());

  {  // Cut inside the fixed record: the leading fields are there, the info is not.
    // Ten bytes of the record hold the data id and the info type whole, which is enough for
    // SendRes(); SendResInfo() needs all 20.
    Bytes b(base.begin(), base.begin() + 264 + 10);
    CDICMessage m(b.data(), b.size());
    EXPECT_NE(m.Data()->SendRes(), nullptr);
    EXPECT_EQ(m.Data()->SendResInfo(), nullptr);
    const DIC_SEND_RES_INFO_CFP* info = nullptr;
    std::string_view reply;
    EXPECT_FALSE(ReadPortSendRes(m, info, reply));
    // With the record incomplete, even a request for zero bytes gives null, unlike on the bare
    // close request, whose record is complete at size 0.
    EXPECT_EQ(m.Data()->GetAdditionalData(0, 0), nullptr);
  }
  {  // A reply size beyond the bytes.
    Bytes b = base;
    // Offset 16 is the reply size; 5 is one more than the four bytes that follow the record.
    PutLe(b, 264 + 16, 5, 4);
    CDICMessage m(b.data(), b.size());
    const DIC_SEND_RES_INFO_CFP* info = nullptr;
    std::string_view reply;
    EXPECT_FALSE(ReadPortSendRes(m, info, reply));
  }
  {  // A wrong info type.
    Bytes b = base;
    PutLe(b, 264 + 4, 2, 4);
    CDICMessage m(b.data(), b.size());
    // The leading fields are given whatever the info type says; the typed info requires type 1.
    EXPECT_NE(m.Data()->SendRes(), nullptr);
    EXPECT_EQ(m.Data()->SendResInfo(), nullptr);
  }
  {  // The accessor of another id.
    CDICMessage m(base.data(), base.size());
    EXPECT_EQ(m.Data()->SendReq(), nullptr);
    EXPECT_EQ(m.Data()->OpenResInfo(), nullptr);
    DicSendRequestView v;
    EXPECT_FALSE(ReadPortSendReq(m, v));
  }
  {  // A head of port info type 2: no data view at all.
    Bytes b = base;
    PutLe(b, 4, 2, 4);
    CDICMessage m(b.data(), b.size());
    // The id is read without regard to the info type, but the name is withheld although its bytes
    // are intact.
    EXPECT_EQ(m.MsgId(), 6u);
    EXPECT_EQ(m.Data(), nullptr);
    EXPECT_TRUE(m.Header()->PortName().empty());
  }
  {  // Shorter than a head.
    Bytes b(base.begin(), base.begin() + 100);
    CDICMessage m(b.data(), b.size());
    // The first 100 bytes include the id, the info type and all of "LPT1", yet neither data nor
    // name is given, because the head must be complete.
    EXPECT_EQ(m.Data(), nullptr);
    EXPECT_TRUE(m.Header()->PortName().empty());
    CDICMessage tiny(b.data(), 7);
    // At 7 bytes not even the id is given, although its four bytes are there; 0 is no id in use
    // here.
    EXPECT_EQ(tiny.MsgId(), 0u);
  }
  {  // A send request whose key points outside its additional data.
    CDICMessageAutoBuff req;
    DicSendRequest r;
    r.data = "xy";
    r.faxStatusKey = "K";
    ASSERT_EQ(BuildPortSendReq(req, "LPT1", r), 1);
    // The additional data is "xyK", 3 bytes long, and offset 2 plus size 2 ends at 4.
    req.Data()->SendReqInfo()->dwFaxStatusOffset = 2;
    req.Data()->SendReqInfo()->wFaxStatusSize = 2;
    DicSendRequestView v;
    EXPECT_FALSE(ReadPortSendReq(req, v));
    // The data itself was in range, but a refused request leaves the view unfilled, so a caller
    // cannot pick up half a request.
    EXPECT_TRUE(v.data.empty());
  }
  CDICMessageAutoBuff unknown;
  // Ids 1 to 9 are built above. After a refused id the object stays empty, and Expand has nothing
  // to grow.
  EXPECT_EQ(unknown.InitForCfp(10, "LPT1"), 0);
  EXPECT_EQ(unknown.Length(), 0u);
  EXPECT_EQ(unknown.Expand(4), 0);
}

TEST(DicMessages, DumpNamesTheMessageAndShowsLengthsNeverData) {
  // Declared before the scope that holds its address, so it is destroyed after it.
  CMemoryTraceSink sink;
  CScopedTraceSink scope(&sink);
  CDICMessageAutoBuff msg;
  ASSERT_EQ(BuildPortSendRes(msg, "LPT1", 3, 1, DIC_ERR_SUCCESS, std::string("SECRET", 6)), 1);
  msg.Dump();
  DicSendRequest r;
  r.data = "PASSWORD=1234";
  r.faxStatusKey = "KEY";
  CDICMessageAutoBuff req;
  ASSERT_EQ(BuildPortSendReq(req, "LPT1", r), 1);
  req.Dump();
  EXPECT_TRUE(sink.Contains("DIC Message ID = 6[L_DIC_MSG_PORT_SEND_RES]"));
  EXPECT_TRUE(sink.Contains("Port Name = LPT1"));
  EXPECT_TRUE(sink.Contains("  Reply (6 bytes)\n"));
  EXPECT_TRUE(sink.Contains("  Data (13 bytes)\n"));
  EXPECT_TRUE(sink.Contains("  Fax status key (3 bytes)\n"));
  // "5345" is "SE" in hex, so a hex dump of the reply would be caught as well as its plain text.
  for (const char* secret : {"SECRET", "5345", "PASSWORD", "1234", "KEY\n"})
    EXPECT_FALSE(sink.Contains(secret)) << secret;

  sink.Clear();
  CDICMessageAutoBuff progress;
  ASSERT_EQ(BuildPortSendProgress(progress, "LPT1", 3, DIC_SEND_PROGRESS_INFO_CFP{}), 1);
  progress.Dump();
  EXPECT_TRUE(sink.Contains("DIC Message ID = 7[Unknown]"));
}

}  // namespace
}  // namespace datakeeper
