// The simulated device's "@MFP" commands on their own: every command and
// its reply, commands that arrive in several blocks, replies read in chunks
// and ready only after a delay.
#include <devsim/mfp_device.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kUel = "\x1b%-12345X";

class MfpDeviceTest : public ::testing::Test {
 protected:
  MfpDeviceTest() : device(devsim::DeviceProfile{}, devsim::FaultPlan{}), fax(device), mfp(fax, 1024) {
    channel.openParams = {0, 0, 0, 0x80, 2, 0};  // data format 15
  }

  // Sends the bytes (in blocks of `block` bytes) and reads the whole reply.
  std::string exchange(const std::string& command, size_t block = 0) {
    Bytes reply;
    std::string out;
    for (size_t at = 0; at < command.size();) {
      const size_t n = block ? std::min(block, command.size() - at) : command.size();
      EXPECT_TRUE(mfp.serve(channel, Bytes(command.begin() + at, command.begin() + at + n), reply));
      out.append(reply.begin(), reply.end());
      at += n;
      if (at < command.size()) {
        EXPECT_TRUE(reply.empty()) << "a reply before the command is whole";
      }
    }
    for (int i = 0; i < 1000 && mfp.serve(channel, {}, reply) && !reply.empty(); ++i)
      out.append(reply.begin(), reply.end());
    return out;
  }

  devsim::Device device;
  devsim::FaxDevice fax;
  devsim::MfpDevice mfp;
  devsim::Channel channel;
};

std::string Command(const std::string& line) { return kUel + line + "\r\n" + kUel; }

TEST_F(MfpDeviceTest, AnswersEveryCommandAsTheToolsReadIt) {
  mfp.with([](devsim::MfpDeviceState& s) {
    s.idLines = "\"NV-4000\"\r\n";
    s.statusLines = "CODE=M1000\r\nCODE1=MF100\r\nONLINE=TRUE\r\n";
    s.pageCountLines = "PAGECOUNT=1234\r\n";
    s.textObjects["CONFIG"] = "PAPER=A4\r\nTRAY=1\r\n";
    s.textObjects["Mfpsts.cfg"] = "X=1\r\n";
    s.binaryObjects["LOGO"] = {'a', 0, 'b'};
    s.printLists = {"3"};
    s.objectCodes["LOCKED"] = "M2001";
  });
  const std::string company = "COMPANY=\"RQTN\" ";
  struct Case {
    std::string line, reply;
  } cases[] = {
      {"@MFP INFO ID", "@MFP INFO ID\r\n\"NV-4000\"\r\n\f"},
      {"@MFP INFO STATUS", "@MFP INFO STATUS\r\nCODE=M1000\r\nCODE1=MF100\r\nONLINE=TRUE\r\n\f"},
      {"@MFP INFO PAGECOUNT", "@MFP INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n\f"},
      {"@MFP INFO TONER", "@MFP INFO TONER\r\nCODE=UNDEF\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=config",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=config\r\nCODE=M0000\r\nPAPER=A4\r\nTRAY=1\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=NOSUCH",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=NOSUCH\r\nCODE=UNDEF\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=CFG",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=CFG\r\nCODE=M0000\r\nOBJ=CONFIG SIZE=18\r\nOBJ=Mfpsts.cfg SIZE=5\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=BIN",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=BIN\r\nCODE=M0000\r\nOBJ=LOGO SIZE=3\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=BINARY OBJ=LOGO",
       "@MFP UPLOADDATA " + company + "ATTR=BINARY OBJ=LOGO\r\nCODE=M0000\r\nDATALEN=3\r\n" + std::string("a\0b", 3)},
      {"@MFP UPLOADDATA " + company + "ATTR=BINARY OBJ=NONE",
       "@MFP UPLOADDATA " + company + "ATTR=BINARY OBJ=NONE\r\nCODE=UNDEF\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=LOCKED",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=LOCKED\r\nCODE=M2001\r\n\f"},
      {"@MFP LISTPRINT 3", "@MFP LISTPRINT 3\r\nCODE=M0000\r\n\f"},
      {"@MFP LISTPRINT 4", "@MFP LISTPRINT 4\r\nCODE=UNDEF\r\n\f"},
      {"@MFP REBOOT", std::string("@MFP REBOOT\r\nCODE=") + devsim::kMfpBadCommandCode + "\r\n\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange(Command(c.line)), c.reply) << c.line;
  mfp.with([&](devsim::MfpDeviceState& s) {
    EXPECT_EQ(s.printed, std::vector<std::string>{"3"});
    EXPECT_EQ(s.commands.size(), std::size(cases));
  });
}

TEST_F(MfpDeviceTest, DownloadsArriveInSeveralBlocksAndAreKept) {
  const std::string text = kUel + "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=ABBR\r\nA=1\r\nB=2\r\n" + kUel;
  EXPECT_EQ(exchange(text, 7), "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=ABBR\r\nCODE=M0000\r\n\f");
  // The binary data holds UEL bytes and is taken by its length, without a
  // closing UEL.
  std::string data(3000, 'x');
  data.replace(100, kUel.size(), kUel);
  const std::string binary =
      kUel + "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO\r\nDATALEN=3000\r\n" + data;
  EXPECT_EQ(exchange(binary, 1000), "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO\r\nCODE=M0000\r\n\f");
  EXPECT_EQ(exchange(Command("@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=abbr")),
            "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=abbr\r\nCODE=M0000\r\nA=1\r\nB=2\r\n\f");
  mfp.with([&](devsim::MfpDeviceState& s) { EXPECT_EQ(s.binaryObjects["LOGO"], Bytes(data.begin(), data.end())); });
  const std::string bad = kUel + "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=X\r\nDATALEN=12ab\r\n";
  EXPECT_NE(exchange(bad).find(std::string("CODE=") + devsim::kMfpBadCommandCode), std::string::npos);
}

TEST_F(MfpDeviceTest, LongRepliesComeInChunksOnceReady) {
  mfp.with([](devsim::MfpDeviceState& s) {
    s.textObjects["JOURNAL"] = std::string(2332, 'j') + "\r\n";
    s.chunkBytes = 600;
    s.replyDelayMs = 150;
  });
  Bytes reply;
  const std::string line = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=JOURNAL";
  const std::string command = Command(line);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(mfp.serve(channel, Bytes(command.begin(), command.end()), reply));
  EXPECT_TRUE(reply.empty()) << "not ready yet";
  std::vector<size_t> chunks;
  std::string whole;
  while (whole.empty() || whole.back() != '\f') {
    ASSERT_TRUE(mfp.serve(channel, {}, reply));
    if (reply.empty()) {  // polled as the host polls; the device's pacing is what is checked
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    chunks.push_back(reply.size());
    whole.append(reply.begin(), reply.end());
  }
  // 2,401 bytes: no read gives the lone last byte.
  EXPECT_EQ(whole.size(), 2401u);
  EXPECT_EQ(chunks, (std::vector<size_t>{600, 600, 600, 599, 2}));
  EXPECT_EQ(whole.substr(0, line.size()), line);
  // A new command drops what is left of an unread reply.
  mfp.with([](devsim::MfpDeviceState& s) { s.replyDelayMs = 0; });
  ASSERT_TRUE(mfp.serve(channel, Bytes(command.begin(), command.end()), reply));
  EXPECT_EQ(reply.size(), 600u);
  EXPECT_EQ(exchange(Command("@MFP INFO PAGECOUNT")), "@MFP INFO PAGECOUNT\r\nPAGECOUNT=0\r\n\f");
  // Channels of other data formats are not the "@MFP" device's.
  devsim::Channel print;
  print.openParams = {};
  EXPECT_FALSE(mfp.serve(print, Bytes(command.begin(), command.end()), reply));
}

}  // namespace
