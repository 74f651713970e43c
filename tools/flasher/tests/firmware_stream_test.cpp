// The firmware job's blocks and the order and failure paths of the
// transfer, on a recording printer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plat/spool_raw.h>
#include <testkit/fixture.h>

#include <flasher/firmware_stream.h>

#include <numeric>

namespace {

using flasher::FirmwarePrinter;
namespace esc = plat::spool::esc;

// The block nests two lengths, both stored low byte first. 0x4D is 77, the 79 bytes without the
// first word. 0x47 is 71, what follows the second word: 0x68, 0x02 and 69 bytes of keys, values
// and checksum.
TEST(FirmwareHeader, LaysOutTheRecordWithItsSizeAndChecksum) {
  const std::vector<uint8_t> h = flasher::firmwareHeader("FW.BIN", 0x01020304, "Device");
  ASSERT_EQ(h.size(), 79u);
  EXPECT_THAT(std::vector<uint8_t>(h.begin(), h.begin() + 10),
              ::testing::ElementsAre(0x4D, 0x00, 0x1B, 0x27, 0x31, 0x1B, 0x47, 0x00, 0x68, 0x02));
  const std::string text(h.begin() + 10, h.end());
  EXPECT_EQ(text.substr(0, 16), "@RQTN FILE NAME=");
  EXPECT_EQ(text.substr(16, 7), std::string("FW.BIN\0", 7));
  EXPECT_EQ(text.substr(23, 16), "@RQTN FILE SIZE=");
  // The size value starts at 10 + 39, right behind its key, with the low byte first.
  EXPECT_THAT(std::vector<uint8_t>(h.begin() + 49, h.begin() + 53), ::testing::ElementsAre(4, 3, 2, 1));
  EXPECT_EQ(text.substr(43, 18), "@RQTN DESTINATION=");
  // Both texts keep their closing zero byte. The one byte left after this, at 68, is the checksum.
  EXPECT_EQ(text.substr(61, 7), std::string("Device\0", 7));
  // Everything from the first key to the checksum adds up to 0.
  EXPECT_EQ(std::accumulate(h.begin() + 10, h.end(), 0u) % 256, 0u);

  const std::vector<uint8_t> card = flasher::firmwareHeader("dp.bin", 70000, "Flash Memory Card");
  // "Flash Memory Card" is 11 characters longer than "Device" and the file name is as long as
  // before, so 79 grows to 90. The two lengths follow as 90 - 2 and 90 - 8.
  EXPECT_EQ(card.size(), 6u + 17 + 65 + 2);
  EXPECT_EQ(card[0] | card[1] << 8, 88);
  EXPECT_EQ(card[6] | card[7] << 8, 82);
  EXPECT_EQ(std::accumulate(card.begin() + 10, card.end(), 0u) % 256, 0u);
}

TEST(FirmwareHeader, FileNameRule) {
  // The name is what follows the last separator. If nothing follows it, the text after the drive's
  // colon is used, so "C:\fw\" gives "\fw\" here. If that is empty too, as for "C:", the whole
  // path stays.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\fw\\dp.bin", "dp.bin"}, {"A:dp.bin", "dp.bin"},     {"A:FW.BIN", "FW.BIN"},
      {"/home/u/fw/dp.bin", "dp.bin"}, {"dp.bin", "dp.bin"},    {"C:\\fw\\", "\\fw\\"},
      {"C:", "C:"},                  {"A:x\\", "x\\"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(flasher::headerFileName(path), name) << path;
}

TEST(FirmwareHeader, RenameBoxes) {
  // 87 has a text of its own, saying that the print job was not found; 5 gets the one for an
  // unknown error.
  EXPECT_STREQ(flasher::renameFailureBox(87).text, "印刷ジョブが見つかりません。");
  EXPECT_STREQ(flasher::renameFailureBox(87).caption, "error message");
  EXPECT_STREQ(flasher::renameFailureBox(5).text, "不明のエラーです。");
  EXPECT_STREQ(flasher::renameFailureBox(5).caption, "error message");
  // 0 means the renaming worked, so the box is informational and shows the new job name.
  EXPECT_STREQ(flasher::renameFailureBox(0).text, "Firmware Update");
  EXPECT_STREQ(flasher::renameFailureBox(0).caption, "info");
}

// Records every call as a word and answers from its settings.
class RecordingPrinter : public FirmwarePrinter {
 public:
  // The defaults let a transfer succeed; a test changes just the answer it is about.
  bool printerOk = true, dcOk = true, jobsOk = true;
  int openResult = 1, abortResult = 1;
  int failPassThrough = -1;  // the index of the pass-through that fails
  // A single job under the name the channel is opened with, which is the case where renaming takes
  // place.
  std::vector<Job> jobs{{7, "Firmware Download Program"}};
  uint32_t setError = 0;
  std::vector<std::string> calls;
  // Pass-through blocks as handed over, length word included.
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<std::pair<std::string, std::string>> boxes;

  bool readPrinter(const std::string&, std::string& d, std::string& p) override {
    calls.push_back("read");
    // Fixed texts that must turn up again in the "dc" call, which proves they are passed on.
    d = "drv", p = "port";
    return printerOk;
  }
  bool createDC(const std::string& d, const std::string& pr, const std::string& p) override {
    calls.push_back("dc " + d + "," + pr + "," + p);
    return dcOk;
  }
  void deleteDC() override { calls.push_back("delete"); }
  int escape(int code, int count, const void* in, const char* doc) override {
    if (code == esc::OpenChannel) {
      // The name is taken by its count, not by a closing zero. The document name follows the
      // slash, so both can be checked in one word.
      calls.push_back(std::string("open ") + std::string(static_cast<const char*>(in), count) + "/" + doc);
      return openResult;
    }
    if (code == esc::CloseChannel) {
      calls.push_back("close");
      return 1;
    }
    const auto* b = static_cast<const uint8_t*>(in);
    // Holds for every block: the length word must equal the bytes behind it.
    EXPECT_EQ(b[0] | b[1] << 8, count - 2);
    blocks.emplace_back(b, b + count);
    calls.push_back("pass");
    // The block is recorded before the answer is chosen, so a refused block counts too. Indexes
    // start at 0, which is the header, and -1 matches none.
    return static_cast<int>(blocks.size()) - 1 == failPassThrough ? -1 : count - 2;
  }
  int setAbortProc() override {
    calls.push_back("abortproc");
    return abortResult;
  }
  bool openPrinterForJobs(const std::string&) override {
    calls.push_back("jobs");
    return jobsOk;
  }
  std::vector<Job> queuedJobs(int level, uint32_t count) override {
    EXPECT_EQ(level, 1);
    EXPECT_EQ(count, 99u);
    return jobs;
  }
  uint32_t setJobDocument(int, uint32_t id, const std::string& name) override {
    calls.push_back("rename " + std::to_string(id) + " " + name);
    return setError;
  }
  void closeJobsPrinter() override { calls.push_back("endjobs"); }
  bool ntFamily() const override { return true; }
  // Boxes are kept apart from the calls and do not show in the call order.
  void messageBox(const std::string& t, const std::string& c) override { boxes.emplace_back(t, c); }
};

class TransferTest : public testkit::SuiteRootTest {
 protected:
  // Writes the file anew under the same path, so a request replaces the file of the one before it.
  flasher::TransferRequest request(size_t size) {
    const std::string path = rootPath("fw.bin");
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    EXPECT_TRUE(testkit::writeFile(path, bytes));
    return {"MFP", path, "Device"};
  }
  int run(const flasher::TransferRequest& r) { return flasher::transferFirmware(r, state, io); }
  flasher::TransferState state;
  RecordingPrinter io;
};

using ::testing::ElementsAre;

TEST_F(TransferTest, WholeFileInBlocksWithTheJobRenamedBetweenHeaderAndData) {
  // 32766 is one byte more than a data block holds. Header, 32765 bytes, 1 byte and the end mark
  // make four blocks; the data blocks measure 32767 and 3 with their length words.
  ASSERT_EQ(run(request(32766)), flasher::kTransferDone);
  // The renaming stands between the first "pass", the header, and the data: the job has to exist
  // in the queue before it can be renamed.
  EXPECT_THAT(io.calls, ElementsAre("read", "dc drv,MFP,port", "open Firmware Download Program/Firmware Download Program",
                                    "pass", "jobs", "rename 7 Firmware Update", "endjobs", "pass", "pass", "pass",
                                    "close", "delete"));
  ASSERT_EQ(io.blocks.size(), 4u);
  EXPECT_EQ(io.blocks[1].size(), 32767u);
  EXPECT_EQ(io.blocks[2].size(), 3u);
  EXPECT_THAT(io.blocks[3], ElementsAre(0x03, 0x00, 0x1B, 0x00, 0x00));
  EXPECT_EQ(state.fileName, "fw.bin");
  EXPECT_EQ(state.destination, "Device");
  EXPECT_EQ(state.driverName, "drv");
  EXPECT_EQ(state.portName, "port");
}

TEST_F(TransferTest, AbortProcedureOnlyWhenTheChannelAnswersZero) {
  // 0 is not a refusal: the abort procedure is set and the transfer goes on.
  io.openResult = 0;
  EXPECT_EQ(run(request(10)), flasher::kTransferDone);
  EXPECT_EQ(std::count(io.calls.begin(), io.calls.end(), "abortproc"), 1);

  RecordingPrinter refused;
  refused.openResult = 0;
  refused.abortResult = -1;
  EXPECT_EQ(flasher::transferFirmware(request(10), state, refused), flasher::kTransferPrinterFailed);
  // No "close" here: when the abort procedure is refused, only the context is deleted.
  EXPECT_THAT(refused.calls, ElementsAre("read", ::testing::_, ::testing::_, "abortproc", "delete"));
}

TEST_F(TransferTest, FailurePathsCloseTheChannelAndDeleteTheContext) {
  struct Case {
    const char* name;
    std::function<void(RecordingPrinter&)> setUp;
    size_t fileSize;
    bool missingFile;
    int result;
    // Only the end of the call list is compared, since that is where the cleanup shows.
    std::vector<std::string> tail;  // the last calls
    // Includes the refused block.
    size_t blocks;
  };
  // Cleanup undoes what was reached: nothing after a failed read or context, "delete" after a
  // refused channel, "close" and "delete" once it is open. Results are 2 for the printer, 3 for
  // the file and 4 for the context. Index 2 fails in two cases: for 70000 bytes it is the second
  // of three data blocks, for 100 bytes it is the end mark.
  const std::vector<Case> cases = {
      {"no printer record", [](RecordingPrinter& p) { p.printerOk = false; }, 10, false, 2, {"read"}, 0},
      {"no device context", [](RecordingPrinter& p) { p.dcOk = false; }, 10, false, 4, {"dc drv,MFP,port"}, 0},
      {"channel refused", [](RecordingPrinter& p) { p.openResult = -1; }, 10, false, 2,
       {"open Firmware Download Program/Firmware Download Program", "delete"}, 0},
      {"empty file", [](RecordingPrinter&) {}, 0, false, 3,
       {"open Firmware Download Program/Firmware Download Program", "close", "delete"}, 0},
      {"missing file", [](RecordingPrinter&) {}, 10, true, 3,
       {"open Firmware Download Program/Firmware Download Program", "close", "delete"}, 0},
      {"header refused", [](RecordingPrinter& p) { p.failPassThrough = 0; }, 10, false, 2,
       {"pass", "close", "delete"}, 1},
      {"data refused", [](RecordingPrinter& p) { p.failPassThrough = 2; }, 70000, false, 2,
       {"endjobs", "pass", "pass", "close", "delete"}, 3},
      {"end block refused", [](RecordingPrinter& p) { p.failPassThrough = 2; }, 100, false, 2,
       {"pass", "pass", "close", "delete"}, 3},
  };
  for (const Case& c : cases) {
    RecordingPrinter p;
    c.setUp(p);
    flasher::TransferRequest r = request(c.fileSize);
    // The request has still written fw.bin; the path is turned to a name that was not written.
    if (c.missingFile) r.firmwarePath = rootPath("none.bin");
    flasher::TransferState s;
    EXPECT_EQ(flasher::transferFirmware(r, s, p), c.result) << c.name;
    // Must stop the test here, because the next line steps back from the end by the length of the
    // tail.
    ASSERT_GE(p.calls.size(), c.tail.size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(p.calls.end() - static_cast<long>(c.tail.size()), p.calls.end()), c.tail)
        << c.name;
    EXPECT_EQ(p.blocks.size(), c.blocks) << c.name;
  }
}

TEST_F(TransferTest, RenamingKeepsNamesOfSeveralJobsAndReportsFailures) {
  // With two jobs queued neither is renamed, although the first has the expected name.
  io.jobs.push_back({8, "other"});
  EXPECT_EQ(run(request(5)), flasher::kTransferDone);
  EXPECT_EQ(std::count_if(io.calls.begin(), io.calls.end(), [](auto& c) { return c.starts_with("rename"); }), 0);

  RecordingPrinter none;
  // An empty queue leaves nothing to rename, and the transfer still finishes.
  none.jobs.clear();
  EXPECT_EQ(flasher::transferFirmware(request(5), state, none), flasher::kTransferDone);
  EXPECT_EQ(std::count_if(none.calls.begin(), none.calls.end(), [](auto& c) { return c.starts_with("rename"); }), 0);

  // A failed renaming shows one box but does not change the result: the firmware is sent all the
  // same.
  for (const auto& [err, text] : {std::pair<uint32_t, const char*>{87, "印刷ジョブが見つかりません。"},
                                  std::pair<uint32_t, const char*>{5, "不明のエラーです。"}}) {
    RecordingPrinter failing;
    failing.setError = err;
    EXPECT_EQ(flasher::transferFirmware(request(5), state, failing), flasher::kTransferDone);
    EXPECT_THAT(failing.boxes, ElementsAre(std::pair<std::string, std::string>(text, "error message")));
  }

  // A printer that cannot be opened for its jobs leaves the transfer going.
  RecordingPrinter closed;
  closed.jobsOk = false;
  EXPECT_EQ(flasher::transferFirmware(request(5), state, closed), flasher::kTransferDone);
}

}  // namespace
