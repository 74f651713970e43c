// The simulated device on its own: the fault plan's format, the profile, a
// damaged frame answered NAK, a resent frame answered again and run once,
// and handlers added by a test.
#include <devsim/device.h>
#include <devsim/fax_services.h>

#include <mfp/command_block.h>

#include <plat/port.h>
#include <testkit/fixture.h>
#include <testkit/tiff_builder.h>

#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

TEST(FaultPlanText, ParsesRulesAndRejectsBadLines) {
  devsim::FaultPlan plan;
  std::string error;
  ASSERT_TRUE(
      devsim::FaultPlan::parse("# a plan\nframe 1 nak 2\ncode 19 pieces 3 50\nany late-ack 10  # comment\n"
                               "frame 4 can\n\nframe 5 unplug\ncode 18 from 3 silent 9\n",
                               plan, error))
      << error;
  ASSERT_EQ(plan.rules.size(), 6u);
  EXPECT_EQ(plan.rules[5].from, 3u);
  EXPECT_EQ(plan.rules[5].count, 9u);
  EXPECT_EQ(plan.rules[0].select, devsim::FaultRule::Select::Frame);
  EXPECT_EQ(plan.rules[0].count, 2u);
  EXPECT_EQ(plan.rules[1].select, devsim::FaultRule::Select::Code);
  EXPECT_EQ(plan.rules[1].which, 19u);
  EXPECT_EQ(plan.rules[1].ms, 50u);
  EXPECT_EQ(plan.rules[2].select, devsim::FaultRule::Select::Any);
  EXPECT_EQ(plan.rules[2].ms, 10u);
  // The fax to one number: its dialled digits as written.
  ASSERT_TRUE(devsim::FaultPlan::parse("number 0333 result 3\nnumber 9-0444 pages 1\n", plan, error)) << error;
  ASSERT_EQ(plan.rules.size(), 2u);
  EXPECT_EQ(plan.rules[0].select, devsim::FaultRule::Select::Number);
  EXPECT_EQ(plan.rules[0].dialled, "0333");
  EXPECT_EQ(plan.rules[0].count, 3u);
  EXPECT_EQ(plan.rules[1].dialled, "9-0444");
  EXPECT_EQ(plan.rules[1].action, "pages");
  for (const char* bad : {"frame x nak", "frame 1 explode", "frame 1 pieces 3", "sometimes nak", "frame 1",
                          "frame 1 can 3 4", "code 18 from 0 silent", "code 9 takes", "number 0333 unplug",
                          "number 0333"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(devsim::FaultPlan::parse(std::string("frame 2 nak\n") + bad + "\n", plan, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

class DevSimDeviceTest : public testkit::SuiteRootTest {
 protected:
  void start(const std::string& faults) {
    std::string error;
    ASSERT_TRUE(devsim::FaultPlan::parse(faults, plan_, error)) << error;
    ASSERT_TRUE(pty_.create());
    ASSERT_TRUE(port_.open(pty_.slavePath()));
    port_.setTimeouts(plat::port::CommTimeouts{50, 0, 1000, 0, 1000});
    device_ = std::make_unique<devsim::Device>(devsim::DeviceProfile{}, plan_);
    device_->setHandler(mfp::EnquiryStatus, [](devsim::Device&, const devsim::Request& r) {
      devsim::Reply reply;
      reply.params = {0x04, 0x00, static_cast<uint8_t>(r.params.size())};
      return reply;
    });
    device_->start(pty_.masterFd());
  }
  void TearDown() override {
    if (device_) device_->stop();
    SuiteRootTest::TearDown();
  }
  std::vector<uint8_t> frame(uint8_t seq, uint16_t code, std::vector<uint8_t> params = {}) {
    std::vector<uint8_t> f(4 + 8 + params.size() + 1);
    mfp::SealFrame(f.data(), seq,
                   mfp::PutCommandBlock(f.data(), code, 0, 7, params.data(), static_cast<uint16_t>(params.size())));
    return f;
  }
  std::vector<uint8_t> send(const std::vector<uint8_t>& bytes) {
    uint32_t n = 0;
    port_.write(bytes.data(), static_cast<uint32_t>(bytes.size()), n);
    std::vector<uint8_t> in(4096);
    port_.read(in.data(), static_cast<uint32_t>(in.size()), n);
    in.resize(n);
    return in;
  }
  devsim::FaultPlan plan_;
  plat::port::PseudoTerminal pty_;
  plat::port::SerialPort port_;
  std::unique_ptr<devsim::Device> device_;
};

TEST_F(DevSimDeviceTest, DamagedFrameGetsNakAndResentFrameRunsOnce) {
  start("");
  std::vector<uint8_t> f = frame(3, mfp::EnquiryStatus, {1, 2});
  std::vector<uint8_t> damaged = f;
  damaged.back() ^= 0x55;
  EXPECT_EQ(send(damaged), std::vector<uint8_t>{mfp::NAK});
  EXPECT_EQ(send(f), std::vector<uint8_t>{mfp::ACK});
  const std::vector<uint8_t> answer = send({mfp::BEL, 3});
  ASSERT_TRUE(mfp::FrameIsSound(answer.data(), answer.size()));
  EXPECT_EQ(answer[1], 3);  // the sequence is echoed
  mfp::CommandView v;
  ASSERT_TRUE(mfp::ReadCommandBlock(answer.data(), answer.size(), v));
  EXPECT_EQ(v.code, mfp::EnquiryStatus);
  EXPECT_EQ(v.job, 7);
  EXPECT_EQ(v.params[2], 2);
  // The same frame again: answered again, not run again.
  EXPECT_EQ(send(f), std::vector<uint8_t>{mfp::ACK});
  EXPECT_EQ(send({mfp::BEL, 3}), answer);
  EXPECT_EQ(device_->runs(mfp::EnquiryStatus), 1u);
  // A new frame runs; an unknown command answers the error bit.
  EXPECT_EQ(send(frame(4, 33)), std::vector<uint8_t>{mfp::ACK});
  const std::vector<uint8_t> unknown = send({mfp::BEL, 4});
  ASSERT_TRUE(mfp::ReadCommandBlock(unknown.data(), unknown.size(), v));
  bool bit = false;
  uint16_t code = 0;
  EXPECT_TRUE(mfp::ResponseError(v, bit, code));
  // The record tells it all.
  size_t naks = 0, answers = 0;
  for (const devsim::WorkEntry& e : device_->record()) {
    naks += e.what == "nak";
    answers += e.what == "answer";
  }
  EXPECT_EQ(naks, 1u);
  EXPECT_EQ(answers, 3u);
}

// A firmware job as the printer sends it: job start, the "h" record with
// its checksum, the file, job end.
std::vector<uint8_t> firmwareJob(const std::string& name, const std::string& file, const std::string& destination,
                                 uint8_t checksumError = 0) {
  std::vector<uint8_t> texts;
  const auto put = [&](const std::string& t) { texts.insert(texts.end(), t.begin(), t.end()); };
  put("@RQTN FILE NAME=" + name);
  texts.push_back(0);
  put("@RQTN FILE SIZE=");
  for (int i = 0; i < 4; ++i) texts.push_back(static_cast<uint8_t>(file.size() >> (8 * i)));
  put("@RQTN DESTINATION=" + destination);
  texts.push_back(0);
  uint8_t sum = 0;
  for (uint8_t b : texts) sum = static_cast<uint8_t>(sum + b);
  texts.push_back(static_cast<uint8_t>(-sum + checksumError));
  const size_t recordLength = texts.size() + 2;
  std::vector<uint8_t> job = {0x1B, '\'', '1', 0x1B, static_cast<uint8_t>(recordLength),
                              static_cast<uint8_t>(recordLength >> 8), 'h', 2};
  job.insert(job.end(), texts.begin(), texts.end());
  job.insert(job.end(), file.begin(), file.end());
  job.insert(job.end(), {0x1B, 0, 0});
  return job;
}

TEST_F(DevSimDeviceTest, FirmwareJobsAreTakenWholeAndTheLinkGoesOn) {
  start("");
  std::string file(70000, '\0');
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 31);
  uint8_t fileSum = 0;
  for (char c : file) fileSum = static_cast<uint8_t>(fileSum + static_cast<uint8_t>(c));
  for (const uint8_t checksumError : {0, 1}) {
    SCOPED_TRACE(checksumError);
    const std::vector<uint8_t> job = firmwareJob("FW.BIN", file, "Flash Memory Card", checksumError);
    // In two pieces, as a port writes them.
    uint32_t n = 0;
    port_.write(job.data(), 100, n);
    port_.write(job.data() + 100, static_cast<uint32_t>(job.size() - 100), n);
    EXPECT_EQ(send(frame(5, mfp::EnquiryStatus)), std::vector<uint8_t>{mfp::ACK});
    std::string seen;
    for (const devsim::WorkEntry& e : device_->record())
      if (e.what == "firmware") seen = e.text;
    EXPECT_EQ(seen, "name=FW.BIN size=70000 destination=Flash Memory Card checksum=" +
                        std::string(checksumError ? "bad" : "ok") + " end=ok sum=" + std::to_string(fileSum));
  }
}

// Print jobs are read record by record to their job end: a whole one with
// its pages, one cut off and ended by its sender (no document end) as
// dropped, and the link goes on after both.
TEST_F(DevSimDeviceTest, PrintJobsAreReadToTheirEndAndACutOneIsDropped) {
  start("");
  const auto record = [](std::vector<uint8_t>& job, uint8_t letter, std::vector<uint8_t> data) {
    const size_t n = data.size() + 1;
    job.insert(job.end(), {0x1B, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), letter});
    job.insert(job.end(), data.begin(), data.end());
  };
  std::vector<uint8_t> whole = {0x1B, '\'', '1'};
  record(whole, 'c', {1});
  for (int page = 0; page < 2; ++page) {
    record(whole, 'p', {});
    record(whole, 'h', {3, 0x1B, 0, 0, 0x1B});  // image data that looks like a job end
    record(whole, 'q', {});
  }
  record(whole, 'D', {});
  whole.insert(whole.end(), {0x1B, 0, 0});
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + 16);  // the first image block's letter
  cut.insert(cut.end(), {0, 0, 0, 0, 0, 0x1B, 0, 0});              // its rest, then the job end
  uint32_t n = 0;
  port_.write(cut.data(), static_cast<uint32_t>(cut.size()), n);
  port_.write(whole.data(), 9, n);
  port_.write(whole.data() + 9, static_cast<uint32_t>(whole.size() - 9), n);
  EXPECT_EQ(send(frame(5, mfp::EnquiryStatus)), std::vector<uint8_t>{mfp::ACK});
  std::vector<std::string> seen;
  for (const devsim::WorkEntry& e : device_->record())
    if (e.what == "print") seen.push_back(e.text);
  EXPECT_EQ(seen, (std::vector<std::string>{"pages=0 document=dropped", "pages=2 document=whole"}));
}

TEST_F(DevSimDeviceTest, SessionAndCapabilitiesFromProfile) {
  start("");
  EXPECT_EQ(send(frame(0, mfp::StartSession, {1, 2, 3})), std::vector<uint8_t>{mfp::ACK});
  std::vector<uint8_t> a = send({mfp::BEL, 0});
  mfp::CommandView v;
  bool bit = false;
  uint16_t code = 0;
  ASSERT_TRUE(mfp::ReadCommandBlock(a.data(), a.size(), v));
  EXPECT_TRUE(mfp::ResponseError(v, bit, code));  // wrong protocol identification
  EXPECT_EQ(send(frame(1, mfp::StartSession, mfp::StartSessionParameters())), std::vector<uint8_t>{mfp::ACK});
  a = send({mfp::BEL, 1});
  ASSERT_TRUE(mfp::ReadCommandBlock(a.data(), a.size(), v));
  EXPECT_FALSE(mfp::ResponseError(v, bit, code));
  EXPECT_FALSE(bit);
  send(frame(2, mfp::LocalCapabilitiesRequest));
  a = send({mfp::BEL, 2});
  ASSERT_GT(a.size(), 54u);
  EXPECT_EQ(a[50] | (a[51] << 8), 32);  // buffer size in kilobytes
  EXPECT_EQ(a[52], device_->profile().commands.size());
}

TEST(DevSimHeldFax, PagesOfAFaxTiffWaitAsTheDeviceGivesThem) {
  testkit::TiffBuilder b;
  b.faxPage(1728, 100, "\x01\x80", 3).longValue(292, 1);  // MR, least significant bit first
  b.page()
      .longValue(256, 1728)
      .longValue(257, 50)
      .shortValue(259, 4)
      .rational(282, 204, 1)
      .rational(283, 98, 1)
      .strips({"\x01\x80"});  // MMR, FillOrder 1: the bits are turned
  const std::string file = b.build();
  devsim::WaitingDocument doc;
  std::string error;
  ASSERT_TRUE(devsim::WaitingFaxFromTiff(std::vector<uint8_t>(file.begin(), file.end()), doc, error)) << error;
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[0].coding, 2);
  EXPECT_EQ(doc.pages[0].resolution, 32);
  EXPECT_EQ(doc.pages[0].width, 0x8000 | 1728);
  EXPECT_EQ(doc.pages[0].length, 0x8000 | 100);
  // The T.4 page gets the end-of-page marker a fax line brings; a T.6 page
  // stays as it is.
  ASSERT_GE(doc.pages[0].data.size(), 2u);
  EXPECT_EQ(std::vector<uint8_t>(doc.pages[0].data.begin(), doc.pages[0].data.begin() + 2),
            (std::vector<uint8_t>{0x01, 0x80}));
  EXPECT_EQ(doc.pages[0].data.size(), 2u + 10u);
  EXPECT_EQ(doc.pages[1].coding, 4);
  EXPECT_EQ(doc.pages[1].resolution, 16);
  EXPECT_EQ(doc.pages[1].data, (std::vector<uint8_t>{0x80, 0x01}));
  // A resolution the device does not give, and a file that is no TIFF.
  testkit::TiffBuilder other;
  other.faxPage(1728, 100, "x", 3).rational(282, 150, 1);
  const std::string odd = other.build();
  EXPECT_FALSE(devsim::WaitingFaxFromTiff(std::vector<uint8_t>(odd.begin(), odd.end()), doc, error));
  EXPECT_NE(error.find("page 1"), std::string::npos) << error;
  EXPECT_FALSE(devsim::WaitingFaxFromTiff({'M', 'M', 0, 42}, doc, error));
}

TEST(DevSimProfile, LoadsFromFile) {
  testkit::TempFolder folder;
  const std::string file = folder.at("device.ini");
  ASSERT_TRUE(testkit::writeFile(file,
                                 "[Device]\nName=Test MFP\nBufferKilobytes=64\nDownloadWords=5,6,7\n"
                                 "Commands=1,2,3\n[Extended]\nItems=02 01 ff\n"));
  devsim::DeviceProfile p;
  std::string error;
  ASSERT_TRUE(devsim::DeviceProfile::load(file, p, error)) << error;
  EXPECT_EQ(p.name, "Test MFP");
  EXPECT_EQ(p.bufferKilobytes, 64);
  EXPECT_EQ(p.downloadWords[2], 7);
  EXPECT_EQ(p.commands.size(), 3u);
  EXPECT_EQ(p.extendedItems, (std::vector<uint8_t>{2, 1, 0xFF}));
  const std::vector<uint8_t> local = p.localCapabilities();
  EXPECT_EQ(local[22], 5);
  EXPECT_EQ(local[38], 64);
  EXPECT_EQ(local[40], 3);
  ASSERT_TRUE(testkit::writeFile(file, "[Extended]\nItems=zz\n"));
  EXPECT_FALSE(devsim::DeviceProfile::load(file, p, error));
  EXPECT_FALSE(devsim::DeviceProfile::load(folder.at("missing.ini"), p, error));
}

}  // namespace
