// The fax send sequence through the real chain: TIFF pages and device job
// files reach the device byte for byte, with their set-ups and block flags;
// the MemorySend parameters; resuming, broadcasts, a full device and the
// failures.
#include "chain.h"

#include <ledger/ledger.h>
#include <sheetkit/sheetkit.h>
#include <testkit/job_file.h>
#include <testkit/tiff_builder.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace faxsteps::testing {
namespace {

class SendTest : public ChainTest {
 protected:
  void open() {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(init(), 0);
  }
  // The pages the device holds for the job's document.
  std::vector<devsim::StoredPage> stored() {
    return dev([&](devsim::FaxState& s) { return s.files[table.lpJobBlock->Frn].pages; });
  }
  static std::vector<uint16_t> lastFlags(const std::vector<devsim::StoredPage>& pages) {
    std::vector<uint16_t> out;
    for (const auto& p : pages) out.push_back(p.blockFlags.empty() ? 0xFFFF : p.blockFlags.back());
    return out;
  }
  std::string outPath(const std::string& name) const { return plat::path::join(outFolder, name); }
  // The sample fax as SND00021.tif and its device job file SND00021.rqt,
  // written as the fax sender writes them.
  void sampleJobFile() {
    sampleFax(outPath("SND00021.tif"));
    plat::Library sheetkit = plat::Library::load(folder("SheetKit.dll"));
    auto readTiffTag = sheetkit.function<decltype(&ImgReadTiffTag)>("ImgReadTiffTag");
    ASSERT_NE(readTiffTag, nullptr);
    ASSERT_EQ(readTiffTag(outPath("SND00021.tif").c_str(), 0), 1);
  }
};

TEST_F(SendTest, SampleFaxReachesTheDeviceByteForByte) {
  ASSERT_NO_FATAL_FAILURE(open());
  sampleFax(outPath("SND00017.tif"));
  const std::vector<Bytes> strips = stripsOf(outPath("SND00017.tif"));
  ASSERT_EQ(strips.size(), 3u);
  sendJob("SND00017.tif", 3, 0);
  setText(out(), out_row::CSSubAdr, "12");
  setText(out(), out_row::CSPass, "secret");
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 0);
  const auto pages = stored();
  ASSERT_EQ(pages.size(), 3u);
  const uint16_t codings[] = {1, 2, 4};  // MH, MR, MMR
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].data, strips[i]);
    // 204 x 196 dpi goes as the table's 203 x 196.
    EXPECT_EQ(pages[i].resolution, 1u << 5);
    EXPECT_EQ(pages[i].paper, 1);
    EXPECT_EQ(pages[i].paperAgain, 1);
    EXPECT_EQ(pages[i].coding, codings[i]);
    for (size_t b = 0; b + 1 < pages[i].blockSizes.size(); ++b) EXPECT_EQ(pages[i].blockSizes[b], 32768u);
  }
  EXPECT_EQ(lastFlags(pages), (std::vector<uint16_t>{4, 4, 12}));
  dev([&](devsim::FaxState& s) {
    ASSERT_EQ(s.sends.size(), 1u);
    Bytes expected = {uint8_t(table.lpJobBlock->Frn), 0};
    Bytes sub(20, 0), pass(20, 0);
    std::memcpy(sub.data(), "12", 2);
    std::memcpy(pass.data(), "secret", 6);
    expected.insert(expected.end(), sub.begin(), sub.end());
    expected.insert(expected.end(), pass.begin(), pass.end());
    expected.insert(expected.end(), {7, '0', '1', '2', '3', 0, '4', '5', 0});
    expected.insert(expected.end(), {0, 0, 0x20});  // 14400: bit 5 of byte 2
    expected.insert(expected.end(), {1, 0});
    EXPECT_EQ(s.sends[0].params, expected);
    EXPECT_EQ(s.sends[0].flags, 0x8020);
    EXPECT_EQ(s.files[table.lpJobBlock->Frn].downloadParams, (std::vector<uint16_t>{1, 0, 0, 1}));
  });
  // The password and the number stay out of the log.
  const std::string text = log();
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.find("0123"), std::string::npos);
  EXPECT_EQ(runs(mfp::JobStatus), 1u);
}

TEST_F(SendTest, AJobWithTwoPagesSentResumesAtPageThree) {
  ASSERT_NO_FATAL_FAILURE(open());
  std::vector<testkit::Page> pages;
  for (uint32_t i = 0; i < 5; ++i) pages.push_back(testkit::textPage({1728, 400}, 40 + i));
  ASSERT_TRUE(writeFaxTiff(outPath("five.tif"), pages, 4, 0));
  const std::vector<Bytes> strips = stripsOf(outPath("five.tif"));
  sendJob("five.tif", 5, 2);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  const auto got = stored();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].data, strips[i + 2]);
  EXPECT_EQ(lastFlags(got), (std::vector<uint16_t>{4, 4, 12}));
  EXPECT_NE(log().find("*** TIFFﾃﾞｰﾀ転送済みﾍﾟｰｼﾞ番号 ***"), std::string::npos);
}

TEST_F(SendTest, DeviceJobFileWrittenBySheetKitGoesLikeItsTiff) {
  ASSERT_NO_FATAL_FAILURE(open());
  const std::string tif = sampleFax(outPath("SND00021.tif"));
  plat::Library sheetkit = plat::Library::load(folder("SheetKit.dll"));
  auto readTiffTag = sheetkit.function<decltype(&ImgReadTiffTag)>("ImgReadTiffTag");
  auto setCode = sheetkit.function<decltype(&SetFaxAndRqtncode)>("SetFaxAndRqtncode");
  ASSERT_NE(readTiffTag, nullptr);
  ASSERT_NE(setCode, nullptr);
  ASSERT_EQ(setCode("0987654321"), 1);
  ASSERT_EQ(readTiffTag(tif.c_str(), 0), 1);
  const std::vector<Bytes> strips = stripsOf(tif);
  sendJob("SND00021.rqt", 3, 0);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  const auto pages = stored();
  ASSERT_EQ(pages.size(), 3u);
  const uint16_t codings[] = {1, 2, 4};  // the job file names each page's coding: MH, MR, MMR
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].data, strips[i]);
    EXPECT_EQ(pages[i].resolution, 1u << 5);
    EXPECT_EQ(pages[i].coding, codings[i]);
  }
  EXPECT_EQ(lastFlags(pages), (std::vector<uint16_t>{4, 4, 12}));
  EXPECT_EQ(pages[0].blockSizes.front(), 2048u);
  // The code record's text is not logged.
  EXPECT_EQ(log().find("0987654321"), std::string::npos);
  EXPECT_NE(log().find("*** RQTNﾃﾞｰﾀ転送済みﾍﾟｰｼﾞ番号 ***"), std::string::npos);
}

TEST_F(SendTest, SixtyFourKilobyteDeviceTakesBlocksOfTheLargestLength) {
  profile.bufferKilobytes = 64;
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(+table.port.Sbuffsize, 65549u);
  testkit::Page noise = testkit::noisePage({1728, 600}, 3, 0.3);
  ASSERT_TRUE(writeFaxTiff(outPath("noise.tif"), {noise}, 4, 0));
  const std::vector<Bytes> strips = stripsOf(outPath("noise.tif"));
  ASSERT_GT(strips[0].size(), 65527u);
  sendJob("noise.tif", 1, 0);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  const auto pages = stored();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].data, strips[0]);
  EXPECT_EQ(pages[0].blockSizes.front(), 65527u);
  EXPECT_EQ(pages[0].blockFlags.back(), 12);
}

TEST_F(SendTest, BroadcastRowReusesTheDocumentTheDeviceHolds) {
  ASSERT_NO_FATAL_FAILURE(open());
  dev([](devsim::FaxState& s) { s.files[7].job = 0x30; });
  sendJob("gone.tif", 3, 0);
  table.lpJobBlock->Frn = 7;
  setRowInt(out(), out_row::BcId, 16);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  EXPECT_EQ(runs(mfp::MemoryDownload), 0u);
  EXPECT_EQ(runs(mfp::DownloadPageSetup), 0u);
  EXPECT_EQ(runs(mfp::JobStatus), 0u);
  EXPECT_EQ(runs(mfp::MemorySend), 1u);
}

TEST_F(SendTest, RefusalsLeaveTheirCodeInTheRow) {
  ASSERT_NO_FATAL_FAILURE(open());
  // Every page sent already.
  sendJob("x.tif", 3, 3);
  EXPECT_EQ(seq.send(nullptr, &table), kNotCarried);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), -1);
  // A device with 31 free kilobytes for a buffer of 32781 bytes.
  dev([](devsim::FaxState& s) { s.freeKilobytes = 31; });
  sendJob("x.tif", 3, 0);
  EXPECT_EQ(seq.send(nullptr, &table), kDeviceFull);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 70);
  EXPECT_EQ(+table.port.ErrorCode, 70);  // what the device status is made from
  dev([](devsim::FaxState& s) { s.freeKilobytes = 40; });
  // A TIFF that is not there holds no page to send; one that cannot be
  // read (a folder in its place) says so, not that the device gave no code
  // (which would be tried again).  The new document is erased again.
  ASSERT_TRUE(std::filesystem::create_directory(outPath("folder.tif")));
  for (const auto& [file, code] : {std::pair{"x.tif", ledger::kErrNoPageToSend}, {"folder.tif", kTiffReadFailed}}) {
    SCOPED_TRACE(file);
    sendJob(file, 3, 0);
    EXPECT_EQ(seq.send(nullptr, &table), code);
    EXPECT_EQ(rowInt(out(), out_row::ErrCode), code);
    dev([&](devsim::FaxState& s) { EXPECT_EQ(s.erased.back(), +table.lpJobBlock->Frn); });
  }
  // No number to dial.
  ASSERT_TRUE(writeFaxTiff(outPath("one.tif"), {testkit::textPage({1728, 200}, 1)}, 3, 0));
  sendJob("one.tif", 1, 0, "");
  EXPECT_EQ(seq.send(nullptr, &table), kNotCarried);
  EXPECT_EQ(+table.port.ErrorCode, 0xFFFF);
  EXPECT_EQ(runs(mfp::MemorySend), 0u);
  EXPECT_NE(log().find("FAX-NUMBER Nothing"), std::string::npos);
}

TEST_F(SendTest, DocumentsLeftInALimitedMemoryRefuseTheNextJobUntilErased) {
  ASSERT_NO_FATAL_FAILURE(open());
  // 40 kilobytes, of which a document left behind holds 10: the free
  // memory ListFiles reports is below one command buffer.
  dev([](devsim::FaxState& s) {
    s.memoryLimited = true;
    s.freeKilobytes = 40;
    s.files[5].pages.resize(1);
    s.files[5].pages[0].data.resize(10 * 1024);
  });
  ASSERT_TRUE(writeFaxTiff(outPath("one.tif"), {testkit::textPage({1728, 200}, 1)}, 3, 0));
  sendJob("one.tif", 1, 0);
  EXPECT_EQ(seq.send(nullptr, &table), kDeviceFull);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 70);
  dev([](devsim::FaxState& s) { s.files.erase(5); });
  setRowInt(out(), out_row::ErrCode, 0);
  EXPECT_EQ(seq.send(nullptr, &table), kOk);
}

TEST_F(SendTest, FailureAfterAnAcceptedPageStillSendsWhatArrived) {
  ASSERT_NO_FATAL_FAILURE(open());
  std::vector<testkit::Page> pages = {testkit::textPage({1728, 300}, 1), testkit::textPage({1728, 300}, 2)};
  ASSERT_TRUE(writeFaxTiff(outPath("two.tif"), pages, 3, 0));
  dev([](devsim::FaxState& s) { s.fail(mfp::DownloadPageSetup, 0x31, 1); });
  sendJob("two.tif", 2, 0);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  EXPECT_EQ(runs(mfp::MemorySend), 1u);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_NE(log().find(">>> Page Setup Error"), std::string::npos);
}

TEST_F(SendTest, RefusedFirstPageFailsTheJobAndErasesTheDocument) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(writeFaxTiff(outPath("two.tif"), {testkit::textPage({1728, 300}, 1)}, 3, 0));
  dev([](devsim::FaxState& s) { s.fail(mfp::DownloadPageSetup, 0x31); });
  sendJob("two.tif", 1, 0);
  EXPECT_EQ(seq.send(nullptr, &table), kDeviceError);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 0x31);
  EXPECT_EQ(runs(mfp::MemorySend), 0u);
  dev([&](devsim::FaxState& s) { EXPECT_EQ(s.erased.back(), +table.lpJobBlock->Frn); });
}

TEST_F(SendTest, AJobFileWithNoPageToSendEndsTheJobWithoutDialling) {
  // The job's file changed after it was queued: the try carries no page
  // data, so the empty document is not sent (it would end with no page sent
  // and be queued again, try after try); it is erased and the job ends.
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(sampleJobFile());
  ASSERT_TRUE(testkit::CutBeforeFirstPageData(outPath("SND00021.rqt")));
  const struct Case {
    const char* what;
    const char* file;
    int pages, sent;
    int result, code;
  } cases[] = {
      {"a job file that is gone (made empty)", "SND00099.rqt", 1, 0, ledger::kErrNoPageToSend,
       ledger::kErrNoPageToSend},
      {"a job file cut before its first page data", "SND00021.rqt", 3, 0, kJobFileMalformed,
       ledger::kErrJobFileDamaged},
      {"a page file that holds no page from the one to resume at", "SND00021.tif", 4, 3, ledger::kErrNoPageToSend,
       ledger::kErrNoPageToSend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t sends = runs(mfp::MemorySend);
    sendJob(c.file, c.pages, c.sent);
    EXPECT_EQ(seq.send(nullptr, &table), c.result);
    EXPECT_EQ(rowInt(out(), out_row::ErrCode), c.code);
    EXPECT_EQ(runs(mfp::MemorySend), sends);
    dev([&](devsim::FaxState& s) {
      EXPECT_EQ(s.erased.back(), +table.lpJobBlock->Frn);
      EXPECT_EQ(s.files.count(table.lpJobBlock->Frn), 0u);
    });
  }
  EXPECT_TRUE(plat::path::exists(outPath("SND00099.rqt")));
}

TEST_F(SendTest, ADamagedJobFileSendsItsWholePagesAndTheJobEndsAsDamaged) {
  // A job file cut inside its second page's data: the device gets the first
  // page alone, a whole document, and the job's end keeps the damage as its
  // reason, for the row that uploaded it and for a later row of the same
  // broadcast that reuses the document.  An error of the device's own wins.
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(sampleJobFile());
  const std::string job = outPath("SND00021.rqt");
  ASSERT_TRUE(testkit::CutFile(job, testkit::JobFilePageDataMiddle(testkit::readFile(job), 2)));
  sendJob("SND00021.rqt", 3, 0);
  setRowInt(out(), out_row::RestRecCnt, 1);  // the broadcast's next row reuses the document
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), ledger::kErrJobFileDamaged);
  EXPECT_EQ(lastFlags(stored()), std::vector<uint16_t>{12});
  ASSERT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), ledger::kErrJobFileDamaged);
  EXPECT_EQ(text(out(), out_row::CSPages), "  1");
  // With no page sent (the transmission stopped by a new session's
  // clean-up) the job goes back into the queue, to send the whole pages.
  const struct Case {
    uint16_t deviceResult;
    int pagesSent;
    int code;
  } cases[] = {{0, -1, ledger::kErrJobFileDamaged}, {3, -1, 1003}, {0, 0, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    dev([&](devsim::FaxState& s) {
      s.transmission.result = c.deviceResult;
      s.transmission.pagesSent = c.pagesSent;
    });
    sendJob("SND00021.rqt", 3, 0);
    setRowInt(out(), out_row::ErrCode, 0);
    setRowInt(out(), out_row::BcId, 16);
    ASSERT_EQ(seq.send(nullptr, &table), 0);
    ASSERT_EQ(seq.enq(nullptr, &table), 0);
    EXPECT_EQ(rowInt(out(), out_row::ErrCode), c.code);
  }
  EXPECT_EQ(runs(mfp::MemoryDownload), 1u);
}

TEST_F(SendTest, ADamagedJobFileWhoseWholePagesDidNotAllGoIsQueuedAgain) {
  // Cut inside the third page: the device gets two whole pages.  Only when
  // it sends both does the job end as damaged; with one sent (and no error)
  // the other whole page is still to go, and the job goes back into the
  // queue.
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(sampleJobFile());
  const std::string job = outPath("SND00021.rqt");
  ASSERT_TRUE(testkit::CutFile(job, testkit::JobFilePageDataMiddle(testkit::readFile(job), 3)));
  for (const auto& [pagesSent, code] : {std::pair{1, 128}, std::pair{2, int(ledger::kErrJobFileDamaged)}}) {
    SCOPED_TRACE(pagesSent);
    dev([&, sent = pagesSent](devsim::FaxState& s) { s.transmission.pagesSent = sent; });
    sendJob("SND00021.rqt", 3, 0);
    ASSERT_EQ(seq.send(nullptr, &table), 0);
    EXPECT_EQ(lastFlags(stored()), (std::vector<uint16_t>{4, 12}));
    ASSERT_EQ(seq.enq(nullptr, &table), 0);
    EXPECT_EQ(rowInt(out(), out_row::ErrCode), code);
  }
}

TEST_F(SendTest, ADamagedPageImageSendsItsWholePagesAndTheJobEndsAsDamaged) {
  // A TIFF cut inside its second page's data: the first page goes alone
  // and ends the document, and the job ends as damaged, for the row that
  // uploaded it and for a later row of the broadcast that reuses it.
  ASSERT_NO_FATAL_FAILURE(open());
  const std::string tif = sampleFax(outPath("SND00021.tif"));
  ASSERT_TRUE(testkit::CutFile(tif, testkit::TiffStripMiddle(testkit::readFile(tif), 2)));
  sendJob("SND00021.tif", 3, 0);
  setRowInt(out(), out_row::RestRecCnt, 1);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  EXPECT_EQ(lastFlags(stored()), std::vector<uint16_t>{12});
  ASSERT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), ledger::kErrJobFileDamaged);
  EXPECT_EQ(text(out(), out_row::CSPages), "  1");
  sendJob("SND00021.tif", 3, 0);
  setRowInt(out(), out_row::BcId, 16);
  ASSERT_EQ(seq.send(nullptr, &table), 0);
  ASSERT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), ledger::kErrJobFileDamaged);
  EXPECT_EQ(runs(mfp::MemoryDownload), 1u);
}

TEST_F(SendTest, MalformedJobFilesGiveOne) {
  ASSERT_NO_FATAL_FAILURE(open());
  for (const std::string& bytes : {std::string("\x1b'1X", 4), std::string("\x1b\x02\x00\x00\x05", 5)}) {
    ASSERT_TRUE(testkit::writeFile(outPath("bad.rqt"), bytes));
    sendJob("bad.rqt", 1, 0);
    EXPECT_EQ(seq.send(nullptr, &table), kJobFileMalformed);
    EXPECT_EQ(rowInt(out(), out_row::ErrCode), ledger::kErrJobFileDamaged);
  }
}

class LinkBreakTest : public SendTest {};

TEST_F(LinkBreakTest, DeviceBreakingTheLinkOffLeavesNoErrorCode) {
  faults += "code 17 can\n";
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(writeFaxTiff(outPath("one.tif"), {testkit::textPage({1728, 200}, 1)}, 3, 0));
  sendJob("one.tif", 1, 0);
  EXPECT_EQ(seq.send(nullptr, &table), kLinkBroken);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 0);
  EXPECT_EQ(runs(mfp::MemorySend), 0u);
}

}  // namespace
}  // namespace faxsteps::testing
