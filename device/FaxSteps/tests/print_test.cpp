// Memory and direct print, the direct-channel primitives and raw port
// access through the real chain.
#include "chain.h"

#include <gtest/gtest.h>
#include <testkit/wait.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace faxsteps::testing {
namespace {

// Drives the print, direct-channel and raw port calls of `seq` through the real chain against a
// simulated device. Each test checks both ends: the return value, table and row on the caller's
// side, and the prints, channels and erased documents recorded on the device's side. The chain is
// started and initialised in SetUp() with a small buffer, so that even short data needs several
// blocks. All calls work on the one shared `table`, so lengths and error codes left by one call
// are still there for the next.
class PrintTest : public ChainTest {
 protected:
  void SetUp() override {
    ChainTest::SetUp();
    // Set before start(), so the device comes up with this size; the block counts in the direct
    // print test depend on it.
    profile.bufferKilobytes = 4;  // blocks of 4096 bytes
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(init(), 0);
  }
  devsim::Channel channel(uint16_t job) {
    return dev([&](devsim::FaxState& s) { return s.channels[job]; });
  }
};

TEST_F(PrintTest, MemoryPrintUploadsThePagesAndPrintsTheDocument) {
  ASSERT_TRUE(writeFaxTiff(plat::path::join(outFolder, "print.tif"),
                           {testkit::textPage({1728, 300}, 1), testkit::textPage({1728, 300}, 2)}, 4, 0));
  sendJob("print.tif", 2, 0);
  ASSERT_EQ(seq.mprint(nullptr, &table), 0);
  const uint16_t frn = table.lpJobBlock->Frn;
  dev([&](devsim::FaxState& s) {
    EXPECT_EQ(s.files[frn].pages.size(), 2u);
    ASSERT_EQ(s.prints.size(), 1u);
    EXPECT_EQ(s.prints[0].first, 0x31);
    // The parameters begin with the Frn cut to eight bits and a fixed 0, so the comparison holds
    // only while the Frn is below 256.
    EXPECT_EQ(s.prints[0].second, (Bytes{uint8_t(frn), 0, 1, 0, 0, 0}));
  });
  // A refused print erases the document.
  dev([](devsim::FaxState& s) { s.fail(mfp::MemoryPrint, 0x45); });
  EXPECT_EQ(seq.mprint(nullptr, &table), kDeviceError);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 0x45);
  dev([&](devsim::FaxState& s) { EXPECT_EQ(s.erased.back(), +table.lpJobBlock->Frn); });
}

TEST_F(PrintTest, DirectPrintStreamsTheFileWithBlockFlags) {
  // The 0x200 bit marks the first block only. The 0x8 bit comes with a short block that follows
  // others: 10240 bytes end in a 2048-byte block with 0x9108, while 8192 bytes end in a full block
  // with plain 0x9100. An empty file sends no block, yet its channel is still closed.
  struct Case {
    size_t bytes;
    std::vector<uint16_t> flags;
  } cases[] = {
      {4096 * 2 + 2048, {0x9300, 0x9100, 0x9108}},
      {4096 * 2, {0x9300, 0x9100}},
      {1000, {0x9300}},
      {0, {}},
  };
  uint16_t job = 0x60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string data(c.bytes, '\0');
    // i * 13 repeats every 256 bytes, so all 4096-byte blocks would look the same; adding i / 4096
    // makes bytes 0, 4096 and 8192 read 0, 1 and 2, and a swapped or repeated block shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 13 + i / 4096);
    ASSERT_TRUE(testkit::writeFile(plat::path::join(outFolder, "job.prn"), data));
    sendJob("job.prn", 1, 0);
    // A new number for each pass keeps the data and flags of one channel out of the next one's
    // comparison.
    table.lpJobBlock->OutJobNumber = ++job;
    ASSERT_EQ(seq.dprint(nullptr, &table), 0);
    const devsim::Channel ch = channel(job);
    EXPECT_TRUE(ch.closed);
    EXPECT_TRUE(ch.openParams.empty());
    EXPECT_EQ(ch.blockFlags, c.flags);
    EXPECT_EQ(std::string(ch.data.begin(), ch.data.end()), data);
  }
  // A job file that is not there: the channel is closed again.
  sendJob("missing.prn", 1, 0);
  table.lpJobBlock->OutJobNumber = ++job;
  EXPECT_EQ(seq.dprint(nullptr, &table), kJobFileOpenFailed);
  EXPECT_TRUE(channel(job).closed);
}

TEST_F(PrintTest, ChannelOpenSendsTheFormatAndSubCode) {
  // Format 0 sends no parameters and format 1 only its four bytes, low byte first; in both the sub
  // code 5 is dropped. With 0x80000000 the sub code follows as two more bytes.
  struct Case {
    uint32_t format;
    uint16_t sub;
    Bytes params;
  } cases[] = {
      {0, 5, {}},
      {1, 5, {1, 0, 0, 0}},
      {0x80000000u, 2, {0, 0, 0, 0x80, 2, 0}},
  };
  uint16_t job = 0x70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(seq.dcOpen(nullptr, &table, ++job, c.format, c.sub), 0);
    EXPECT_EQ(channel(job).openParams, c.params);
    EXPECT_EQ(seq.dcClose(nullptr, &table, job), 0);
  }
}

TEST_F(PrintTest, ChannelTransfersTakePartsAndErrorSevenBecomesTheJobResult) {
  ASSERT_EQ(seq.dcOpen(nullptr, &table, 0x80, 1, 0), 0);
  Bytes data(300, 0x5A), reply(8, 0xEE);
  table.DcSendData = data.data();
  table.DcSendLength = 300;
  table.DcReplyBuffer = reply.data();
  table.DcReplyLength = uint32_t(reply.size());
  // Taken whole: the device's answer comes back.
  ASSERT_EQ(seq.dcTransfer(nullptr, &table, 0x80), 0);
  // DcReplyLength goes in as the room in the buffer and comes back as the answer's length. The
  // answer is the count taken, low byte first: 300 is 0x012C, so 0x2C then 0x01.
  EXPECT_EQ(+table.DcReplyLength, 2u);
  EXPECT_EQ(reply[0], 300 & 0xFF);
  EXPECT_EQ(reply[1], 300 >> 8);
  // Taken in part: 100 bytes.
  dev([](devsim::FaxState& s) { s.channels[0x80].takeLimit = 100; });
  // The transfer before left 2 here, so the room has to be given again.
  table.DcReplyLength = uint32_t(reply.size());
  ASSERT_EQ(seq.dcTransfer(nullptr, &table, 0x80), 0);
  EXPECT_EQ(+table.port.ErrorCode, 0);
  // A part taken is no error: DcSendLength comes back as the count taken, and the channel now
  // holds 300 + 100 bytes.
  EXPECT_EQ(+table.DcSendLength, 100u);
  EXPECT_EQ(+table.DcReplyLength, 0u);
  EXPECT_EQ(channel(0x80).data.size(), 400u);
  // A plain error answer.
  dev([](devsim::FaxState& s) { s.fail(mfp::DirectChTransfer, 0x29); });
  EXPECT_EQ(seq.dcTransfer(nullptr, &table, 0x80), kDeviceError);
  EXPECT_EQ(+table.port.ErrorCode, 0x29);
  // Close after an error 7: the job's result replaces it.
  dev([](devsim::FaxState& s) { s.channels[0x80].result = 9; });
  table.port.ErrorCode = 7;
  ASSERT_EQ(seq.dcClose(nullptr, &table, 0x80), 0);
  // The job's result is reported as 1000 plus its value, here 1000 + 9, and the close itself still
  // returns 0.
  EXPECT_EQ(+table.port.ErrorCode, 1009);
  // An open refused with 7 the same way.
  dev([](devsim::FaxState& s) {
    s.fail(mfp::DirectChOpen, 7);
    s.channels[0x81].result = 4;
  });
  // The refused open fetches the result without a close from the caller, giving 1000 + 4, but
  // unlike the close it still returns an error.
  EXPECT_EQ(seq.dcOpen(nullptr, &table, 0x81, 1, 0), kDeviceError);
  EXPECT_EQ(+table.port.ErrorCode, 1004);
}

TEST_F(PrintTest, RawReadsFillTheBufferAndRawWritesReachTheDevice) {
  const uint8_t sent[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  ASSERT_EQ(::write(deviceFd(), sent, sizeof sent), 10);
  // The terminal passes the bytes on a moment after the write; the raw read
  // takes what is there without waiting, so they must be there first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  uint8_t buffer[16];
  // The 0xCC filling proves that portRead() itself clears the six bytes behind the ten received.
  std::memset(buffer, 0xCC, sizeof buffer);
  uint32_t got = 0;
  ASSERT_EQ(seq.portRead(nullptr, &table, buffer, 16, &got), 0);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(sent, sent + 10));
  EXPECT_EQ(Bytes(buffer + 10, buffer + 16), Bytes(6, 0));
  // More than the buffers hold is refused.
  std::vector<uint8_t> big(table.port.Sbuffsize + 1);
  EXPECT_EQ(seq.portRead(nullptr, &table, big.data(), uint32_t(big.size()), &got), kNotCarried);
  EXPECT_EQ(+table.port.ErrorCode, 0xFFFF);

  const uint8_t raw[5] = {'V', 'W', 'X', 'Y', 'Z'};
  uint32_t written = 0;
  ASSERT_EQ(seq.portWrite(nullptr, &table, raw, 5, &written), 0);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(+table.port.ErrorCode, 0);
  std::vector<uint32_t> noise;
  // The list is rebuilt from the whole record on each try, or earlier bytes would be counted
  // twice. The wait's own result is not looked at: after a timeout the comparison below fails and
  // shows what did arrive.
  testkit::waitUntil([&] {
    noise.clear();
    for (const devsim::WorkEntry& e : device->record())
      if (e.what == "noise") noise.push_back(e.detail);
    return noise.size() >= 5;
  });
  EXPECT_EQ(noise, (std::vector<uint32_t>{'V', 'W', 'X', 'Y', 'Z'}));
}

}  // namespace
}  // namespace faxsteps::testing
