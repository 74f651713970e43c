// The firmware job through a private CUPS daemon to a raw queue whose device
// is a socket of the test: the device receives the stream to the byte.
#include <gtest/gtest.h>
#include <plat/spool.h>
#include <plat/spool_raw.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/raw_queue.h>
#include <testkit/wait.h>

#include <flasher/firmware_stream.h>
#include "spool_firmware_printer.h"

#include <chrono>
#include <thread>

namespace {

// Gives each test its own daemon and its own queue "mfp", so job lists and received bytes start
// out empty. The peer is made once the daemon is known to run and is released before it.
class FirmwareSpoolTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    peer_ = std::make_unique<testkit::RawQueuePeer>("mfp");
    ASSERT_TRUE(peer_->ready()) << peer_->failure();
  }
  void TearDown() override {
    // The log has to be read before the daemon is dropped. The pointer is tested because SetUp may
    // have failed before making it.
    if (HasFailure() && cupsd_) std::fprintf(stderr, "cupsd error_log:\n%s\n", cupsd_->errorLog().c_str());
    peer_.reset();
    cupsd_.reset();
    testkit::SuiteRootTest::TearDown();
  }

  // The printer's jobs once none is active any more, oldest first.
  std::vector<plat::spool::JobInfo> finishedJobs() {
    plat::spool::Handle h = nullptr;
    EXPECT_EQ(plat::spool::openPrinter("mfp", h), 0u);
    std::vector<plat::spool::JobInfo> queued, all;
    // Polls every 50 ms for up to 30 seconds. A timeout is recorded without leaving the function,
    // so the handle is still closed.
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          plat::spool::enumQueuedJobs(h, 0, 99, queued);
          return queued.empty();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50)));
    plat::spool::enumJobs(h, all);
    plat::spool::closePrinter(h);
    // Later jobs have higher numbers, which makes back() the newest.
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.jobId < b.jobId; });
    return all;
  }

  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::unique_ptr<testkit::RawQueuePeer> peer_;
};

TEST_F(FirmwareSpoolTest, TheDeviceReceivesHeaderRecordFileAndJobEnd) {
  int connections = 0;
  // A data block carries up to 32765 bytes. The sizes give the smallest file, exactly one full
  // block, one block plus a single byte, and exactly two full blocks.
  for (const size_t size : {size_t{1}, size_t{32765}, size_t{32766}, size_t{65530}}) {
    std::string file(size, '\0');
    // The pattern repeats every 256 bytes, but 32765 is not a multiple of 256. The second block
    // therefore starts at another point of the pattern, and swapped or repeated blocks would show.
    for (size_t i = 0; i < size; ++i) file[i] = static_cast<char>((i * 131 + size) & 0xFF);
    const std::string path = rootPath("DP" + std::to_string(size) + ".BIN");
    ASSERT_TRUE(testkit::writeFile(path, file));
    // The peer keeps the bytes of all passes, so this pass's share is what comes after these.
    const std::string before = peer_->bytes();

    std::vector<std::pair<std::string, std::string>> boxes;
    flasher::SpoolFirmwarePrinter io([&](const std::string& t, const std::string& c) { boxes.emplace_back(t, c); });
    flasher::TransferState state;
    ASSERT_EQ(flasher::transferFirmware({"mfp", path, "Flash Memory Card"}, state, io), flasher::kTransferDone)
        << size;
    // The connection count also runs on over the passes: each transfer adds one.
    ASSERT_TRUE(peer_->waitForConnections(++connections)) << size;

    const std::vector<uint8_t> header =
        flasher::firmwareHeader(flasher::headerFileName(path), static_cast<uint32_t>(size), "Flash Memory Card");
    // The first two header bytes are the block's length word, which the spooler takes off. The
    // explicit 3 is needed because the end mark contains zero bytes.
    const std::string expected =
        std::string(header.begin() + 2, header.end()) + file + std::string("\x1B\x00\x00", 3);
    const std::string got = peer_->bytes().substr(before.size());
    EXPECT_EQ(got.size(), expected.size()) << size;
    EXPECT_TRUE(got == expected) << size;
    EXPECT_EQ(got.substr(0, 3), "\x1B'1");
    EXPECT_TRUE(boxes.empty());
    // The job was shown under its fixed name while the data flowed.
    const std::vector<plat::spool::JobInfo> jobs = finishedJobs();
    ASSERT_FALSE(jobs.empty());
    // Jobs of earlier passes are still listed, so only the newest is looked at.
    EXPECT_EQ(jobs.back().document, "Firmware Update");
  }
}

TEST_F(FirmwareSpoolTest, AnEmptyFileFailsAndLeavesAJobWithoutData) {
  const std::string path = rootPath("EMPTY.BIN");
  ASSERT_TRUE(testkit::writeFile(path, ""));
  flasher::SpoolFirmwarePrinter io;
  flasher::TransferState state;
  // The file is found empty only after the channel is open, so a job exists by then. It still has
  // its first name, because renaming comes after the header.
  EXPECT_EQ(flasher::transferFirmware({"mfp", path, "Device"}, state, io), flasher::kTransferFileFailed);
  const std::vector<plat::spool::JobInfo> jobs = finishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, "Firmware Download Program");
  EXPECT_TRUE(jobs[0].status & plat::spool::kJobDeleted);  // nothing is left waiting
  // The answer is not checked: a connection may or may not come, but it must carry no bytes.
  peer_->waitForConnections(1, 2);
  EXPECT_EQ(peer_->bytes(), "");

  // A printer that does not exist: result 2 and no job.
  EXPECT_EQ(flasher::transferFirmware({"nowhere", path, "Device"}, state, io), flasher::kTransferPrinterFailed);
}

TEST_F(FirmwareSpoolTest, ChannelEscapesRefuseWhatIsOutOfPlace) {
  namespace spool = plat::spool;
  namespace esc = spool::esc;
  std::unique_ptr<spool::PrinterDC> dc;
  ASSERT_EQ(spool::PrinterDC::create("mfp", nullptr, dc), 0u);
  // The length word comes first, low byte first: 2, then the two bytes "OK".
  const uint8_t block[] = {0x02, 0x00, 'O', 'K'};
  EXPECT_EQ(spool::escape(*dc, esc::PassThrough, sizeof block, block, nullptr), spool::kSpError);  // no channel
  EXPECT_EQ(spool::escape(*dc, esc::CloseChannel, 0, nullptr, nullptr), spool::kSpError);
  const uint16_t asked[] = {esc::PassThrough, esc::OpenChannel, esc::CloseChannel, 9999};
  // The first three codes are known and answer 1; 9999 answers 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(spool::escape(*dc, esc::QueryEscSupport, 2, &asked[i], nullptr), i < 3);
  EXPECT_EQ(spool::escape(*dc, 9999, 0, nullptr, nullptr), 0);

  ASSERT_EQ(spool::escape(*dc, esc::OpenChannel, 4, "Test", nullptr), 1);
  EXPECT_NE(spool::channelJob(*dc), 0u);
  EXPECT_EQ(spool::escape(*dc, esc::OpenChannel, 4, "Test", nullptr), spool::kSpError);  // one at a time
  // The length word claims 5 bytes but only one follows, so the block is refused. The channel
  // stays usable, as the next call shows.
  const uint8_t tooLong[] = {0x05, 0x00, 'x'};
  EXPECT_EQ(spool::escape(*dc, esc::PassThrough, sizeof tooLong, tooLong, nullptr), spool::kSpError);
  // The answer counts the data without its length word.
  EXPECT_EQ(spool::escape(*dc, esc::PassThrough, sizeof block, block, nullptr), 2);
  // An abort procedure that says stop cancels the job.
  ASSERT_EQ(spool::setAbortProc(*dc, [](spool::PrinterDC&, int) { return false; }), 1);
  EXPECT_EQ(spool::escape(*dc, esc::PassThrough, sizeof block, block, nullptr), spool::kSpError);
  dc.reset();  // the channel goes with its context
  const std::vector<spool::JobInfo> jobs = finishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, "Test");
  EXPECT_TRUE(jobs[0].status & spool::kJobDeleted);
  // Even the "OK" block that was accepted does not reach the device, because the job was
  // cancelled.
  EXPECT_EQ(peer_->bytes(), "");
}

}  // namespace
