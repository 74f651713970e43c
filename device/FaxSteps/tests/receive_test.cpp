// The receive sequence through the real chain: a fax document becomes a
// TIFF that libtiff's tools open with the true lengths and the pixels the
// device sent; scans are written as they come; a failure leaves no file and
// the device's document in its memory, which goes only when asked for once
// the pages are stored.
#include "chain.h"

#include <devsim/fax_services.h>
#include <libtiff_files.h>
#include <plat/file.h>
#include <testkit/own_process.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <functional>

namespace faxsteps::testing {
namespace {

// Plants a document in the simulated device's memory, has enq() find it and recv() store it, then
// examines the file, the row and the device. The helper waiting() does the first two steps and
// must run before each recv(), since it also fills in the job id and file name that recv() works
// from. Job id "1" stores a TIFF in the fax folder and "2" a scan in the scan folder. Erasing is a
// separate call, eraseReceived(), so the tests can look at the device between storing and erasing.
class ReceiveTest : public ChainTest {
 protected:
  void SetUp() override {
    ChainTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(init(), 0);
  }
  // A waiting document and the receive record the job control fills.
  void waiting(const devsim::WaitingDocument& doc, const std::string& jobId, const std::string& jobFile) {
    // The document always sits at number 21, the number erased() looks for, and the device's
    // receive job has to match the InJobNumber set below.
    dev([&](devsim::FaxState& s) {
      s.receiveJob = 0x44;
      s.waiting[21] = doc;
    });
    table.port.InputJobActive = 1;
    table.lpJobBlock->InJobNumber = 0x44;
    ASSERT_EQ(seq.enq(nullptr, &table), kEnqReceived);
    // Set anew for every reception, because recv() may change JobFile: a scan queued as S0001.tif
    // ends up as S0001.bmp in the row.
    setText(in(), in_row::JobId, jobId);
    setText(in(), in_row::JobFile, jobFile);
  }
  static devsim::WaitingPage faxPage(const testkit::Page& page, Coding coding) {
    devsim::WaitingPage p;
    // Any coding other than Mh or Mr is given the value 4, that of Mmr.
    p.coding = coding == Coding::Mh ? 1 : coding == Coding::Mr ? 2 : 4;
    p.data = codePage(page, coding);
    return p;
  }
  // A JPEG of the page's three channels as they stand (`asIs`: no colour
  // transform and no subsampling, as a fax's CIELAB page comes).
  Bytes jpegOf(const testkit::Page& colour, bool asIs = false) {
    const std::string ppm = rootPath("colour.ppm"), jpg = rootPath("colour.jpg");
    // EXPECT is used throughout because a fatal assertion cannot stand in a function that returns
    // a value. After a failed step the function goes on and returns whatever the output file
    // holds.
    EXPECT_TRUE(testkit::writePnm(colour, ppm));
    std::vector<std::string> args = {"cjpeg", "-quality", "90", "-outfile", jpg};
    // The switch goes in right behind the program's name, as cjpeg wants its switches ahead of the
    // input file, which is appended last.
    if (asIs) args.insert(args.begin() + 1, "-rgb");
    args.push_back(ppm);
    EXPECT_TRUE(testkit::runTool(args).ok());
    const std::string bytes = testkit::readFile(jpg);
    return Bytes(bytes.begin(), bytes.end());
  }
  bool erased() {
    return dev([](devsim::FaxState& s) {
      // The device's list of erased documents is never cleared in this fixture, so once this is
      // true it stays true for the rest of the test.
      return std::find(s.erased.begin(), s.erased.end(), 21) != s.erased.end();
    });
  }
};

TEST_F(ReceiveTest, FaxPagesBecomeATiffThatLibtiffReadsWithTheTrueLengths) {
  const std::vector<testkit::Page> pages = {testkit::textPage({1728, 700}, 5), testkit::textPage({1728, 650}, 6),
                                            testkit::textPage({1728, 600}, 7)};
  devsim::WaitingDocument doc;
  doc.pages = {faxPage(pages[0], Coding::Mh), faxPage(pages[1], Coding::Mr), faxPage(pages[2], Coding::Mmr)};
  // At most 4000 bytes go in one transfer, so a page longer than that has to be put together from
  // several.
  doc.blockBytes = 4000;
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", "R0001.tif"));
  // A longer file of that name from an earlier reception.
  const std::string path = plat::path::join(inFolder, "R0001.tif");
  // 3145728 bytes of filler: had the reception only written over the front of the old file, its
  // size would stay above the limit of 1048576 checked at the end.
  ASSERT_TRUE(testkit::writeFile(path, std::string(3u << 20, 'x')));
  ASSERT_EQ(seq.recv(nullptr, &table), 0);
  // The count is right-aligned in three characters, hence the two spaces.
  EXPECT_EQ(text(in(), in_row::CSPages), "  3");
  EXPECT_FALSE(plat::path::exists(path + ".part"));
  // The document goes when the stored pages ask for it, not before.
  EXPECT_FALSE(erased());
  EXPECT_EQ(seq.eraseReceived(nullptr, &table), 0);
  EXPECT_TRUE(erased());

  std::vector<reference::LibtiffPage> read;
  std::string errors;
  ASSERT_TRUE(reference::readPagesWithLibtiff(path, read, &errors)) << errors;
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].length, uint32_t(pages[i].height));
    EXPECT_EQ(read[i].width, 1728u);
    EXPECT_EQ(read[i].xResolution, 204.0f);
    EXPECT_EQ(read[i].yResolution, 196.0f);
    // Fill order 2 means that the lowest bit of each byte is the leftmost pixel.
    EXPECT_EQ(read[i].fillOrder, 2);
    EXPECT_TRUE(read[i].page.samePixels(pages[i]));
    EXPECT_TRUE(read[i].hasPageNumber);
    // Page numbers in the file count from 1: the first directory, i = 0, holds 1.
    EXPECT_EQ(read[i].pageNumber, i + 1);
  }
  EXPECT_TRUE(testkit::runTool({"tiffinfo", path}).ok());
  // tiffinfo reads just the directories here; tiffcp has to go through the image data as well.
  const testkit::ToolRun copy = testkit::runTool({"tiffcp", path, rootPath("copy.tif")});
  EXPECT_TRUE(copy.ok()) << copy.err;
  // Nothing of the older file stays behind the pages.
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_LT(st.st_size, 1 << 20);
  // This line is logged by the pass that puts the true lengths into the directories. Without it
  // the pages would keep the length 65535, as the test with the missing codec shows.
  EXPECT_NE(log().find("TIFF Image Length Set End"), std::string::npos);
}

TEST_F(ReceiveTest, HeldT4PagesWithoutTheirEndMarkerKeepTheirLengthsAndT6StripsAreRefused) {
  // libtiff writes T.4 pages without the end-of-page marker, in one strip or
  // in strips of 37 lines; the device gives each page as a fax line brought
  // it.
  const std::vector<testkit::Page> pages = {testkit::textPage({1728, 700}, 5), testkit::textPage({1728, 650}, 6),
                                            testkit::textPage({1728, 600}, 7)};
  const struct {
    uint32_t options, rowsPerStrip;
    // Option 1 is two-dimensional T.4 coding, and 0 rows per strip stands for a single strip. With
    // 37 rows the pages of 700, 650 and 600 lines come in 19, 18 and 17 strips, which must be
    // joined into one page each, with no end marker to tell where the lines stop.
    const char* name;
  } cases[] = {{0, 0, "R0002.tif"}, {1, 0, "R0003.tif"}, {0, 37, "R0004.tif"}, {1, 37, "R0005.tif"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reference::LibtiffSpec spec;
    spec.compression = 3;
    spec.options = c.options;
    spec.rowsPerStrip = c.rowsPerStrip;
    const std::string held = rootPath("held.tif");
    ASSERT_TRUE(reference::writeWithLibtiff(held, pages, spec));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(plat::file::readWhole(held, bytes), plat::file::Status::Ok);
    devsim::WaitingDocument doc;
    std::string error;
    // On success this fills `doc`; on refusal it returns false and puts the reason in `error`,
    // which the T.6 case below reads.
    ASSERT_TRUE(devsim::WaitingFaxFromTiff(bytes, doc, error)) << error;
    const std::string name = c.name;
    ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", name));
    ASSERT_EQ(seq.recv(nullptr, &table), 0);
    std::vector<reference::LibtiffPage> read;
    std::string errors;
    ASSERT_TRUE(reference::readPagesWithLibtiff(plat::path::join(inFolder, name), read, &errors)) << errors;
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(read[i].length, uint32_t(pages[i].height)) << i;
      EXPECT_TRUE(read[i].page.samePixels(pages[i])) << i;
    }
  }
  // T.6 strips each begin from a white line: they cannot be joined, and the
  // fax is refused in words instead of holding 37-line pages.
  reference::LibtiffSpec g4;
  g4.compression = 4;
  g4.rowsPerStrip = 37;
  const std::string held = rootPath("held4.tif");
  ASSERT_TRUE(reference::writeWithLibtiff(held, {pages[0]}, g4));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(held, bytes), plat::file::Status::Ok);
  devsim::WaitingDocument doc;
  std::string error;
  EXPECT_FALSE(devsim::WaitingFaxFromTiff(bytes, doc, error));
  // 700 lines at 37 to a strip make 18 full strips, 666 lines, and a 19th with the last 34.
  EXPECT_NE(error.find("page 1 is a T.6 (G4) page in 19 strips"), std::string::npos) << error;
}

TEST_F(ReceiveTest, ColourFaxPageGetsTheJpegDirectory) {
  devsim::WaitingDocument doc;
  const testkit::Page first = testkit::textPage({1728, 200}, 3);
  doc.pages = {faxPage(first, Coding::Mh)};
  devsim::WaitingPage jpeg;
  jpeg.coding = 0x2000;
  jpeg.resolution = 2;
  // The top bit is not part of the size: 0x8000 | 320 is 0x8140, and the directory must still say
  // 320. The length works the same way.
  jpeg.width = 0x8000 | 320;
  jpeg.length = 0x8000 | 240;
  jpeg.data = jpegOf(testkit::colourPage(320, 240, 9, testkit::ColourOrder::RGB), true);
  doc.pages.push_back(jpeg);
  doc.blockBytes = 8000;
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", "R0004.tif"));
  ASSERT_EQ(seq.recv(nullptr, &table), 0);
  const std::string path = plat::path::join(inFolder, "R0004.tif");
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", path});
  ASSERT_TRUE(info.ok()) << info.err;
  EXPECT_NE(info.out.find("Image Width: 320 Image Length: 240"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Samples/Pixel: 3"), std::string::npos);
  EXPECT_NE(info.out.find("JPEG"), std::string::npos);
  // The test picture is really RGB; the directory calls it L*a*b* because a colour fax page is
  // taken to be CIELAB, whatever its channels hold.
  EXPECT_NE(info.out.find("L*a*b*"), std::string::npos) << info.out;
  // The fax page before it got its length from the pass, which left the
  // JPEG page alone.
  testkit::Page back;
  ASSERT_TRUE(reference::decodeWithLibtiff(path, 0, back));
  EXPECT_TRUE(back.samePixels(first));
  const testkit::ToolRun copy = testkit::runTool({"tiffcp", path, rootPath("copy.tif")});
  EXPECT_TRUE(copy.ok()) << copy.err;
}

TEST_F(ReceiveTest, ScansAreWrittenAsTheyComeUnderTheirKindsName) {
  devsim::WaitingDocument doc;
  devsim::WaitingPage bitmap;
  // The coding decides the ending of a scan's name: 0x800 gives .bmp here, and 0x2000 gives .jpg
  // in the next test.
  bitmap.coding = 0x800;
  bitmap.word10 = 2;
  bitmap.data.resize(5000);
  for (size_t i = 0; i < bitmap.data.size(); ++i) bitmap.data[i] = uint8_t(i * 7);
  doc.pages = {bitmap, bitmap};
  // Different page lengths make a wrong join visible. The file must be the 5000 and then the 1234
  // bytes, 6234 in all, with nothing before, between or after them.
  doc.pages[1].data.resize(1234);
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "2", "S0001.tif"));
  ASSERT_EQ(seq.recv(nullptr, &table), 0);
  // Nine characters are the length of "S0001.bmp"; what the field holds after them is not
  // compared.
  EXPECT_EQ(text(in(), in_row::JobFile).substr(0, 9), "S0001.bmp");
  Bytes expected = doc.pages[0].data;
  expected.insert(expected.end(), doc.pages[1].data.begin(), doc.pages[1].data.end());
  const std::string got = testkit::readFile(plat::path::join(scanFolder, "S0001.bmp"));
  EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
  EXPECT_EQ(text(in(), in_row::ScanPages), "  2");
}

TEST_F(ReceiveTest, JpegScanOpensInDjpeg) {
  devsim::WaitingDocument doc;
  devsim::WaitingPage jpeg;
  jpeg.coding = 0x2000;
  jpeg.resolution = 2;
  jpeg.width = 0x8000 | 200;
  jpeg.length = 0x8000 | 160;
  // Made with cjpeg's usual colour transform, unlike the fax page above, and stored without a TIFF
  // around it, so djpeg can open the file directly.
  jpeg.data = jpegOf(testkit::colourPage(200, 160, 4, testkit::ColourOrder::RGB));
  doc.pages = {jpeg};
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "2", "S0002.tif"));
  ASSERT_EQ(seq.recv(nullptr, &table), 0);
  const std::string path = plat::path::join(scanFolder, "S0002.jpg");
  const testkit::ToolRun run = testkit::runTool({"djpeg", "-outfile", rootPath("scan.ppm"), path});
  EXPECT_TRUE(run.ok()) << run.err;
}

TEST_F(ReceiveTest, FailuresLeaveNoFileAndTheDocumentInTheDevice) {
  const std::vector<testkit::Page> pages = {testkit::textPage({1728, 300}, 1), testkit::textPage({1728, 300}, 2)};
  devsim::WaitingDocument doc;
  doc.pages = {faxPage(pages[0], Coding::Mh), faxPage(pages[1], Coding::Mh)};
  doc.blockBytes = 60000;  // a page in one transfer
  const struct {
    const char* what;
    // Run on the device's state once the document is in place. The third argument of fail() in the
    // last case lets one request through first: page one arrives, page two gets the error, and the
    // row counts one page.
    std::function<void(devsim::FaxState&)> fault;
    int result;
    const char* pages;
  } cases[] = {
      {"a busy answer of the port server at the upload",
       [](devsim::FaxState& s) { s.fail(mfp::MemoryUpload, mfp::kJobKindBusyBase + 12); }, kDeviceError, "  0"},
      {"a resolution outside the map", [](devsim::FaxState& s) { s.waiting[21].pages[0].resolution = 0x4000; },
       kNotCarried, "  0"},
      {"an error answer on the second page", [](devsim::FaxState& s) { s.fail(mfp::PageTransferRequest, 0x22, 1); },
       kDeviceError, "  1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", "R0002.tif"));
    // The fault goes in after waiting(), which plants a fresh copy of the document and would undo
    // the changed resolution. Clearing the errors first keeps one case's fault out of the next.
    dev([&](devsim::FaxState& s) {
      s.errors.clear();
      c.fault(s);
    });
    EXPECT_EQ(seq.recv(nullptr, &table), c.result);
    // The row gets -1 in all three cases; only recv()'s return value tells an error answer of the
    // device from a refusal on this side.
    EXPECT_EQ(rowInt(in(), in_row::ErrCode), -1);
    EXPECT_EQ(text(in(), in_row::CSPages), c.pages);  // what was received whole
    EXPECT_FALSE(plat::path::exists(plat::path::join(inFolder, "R0002.tif")));
    EXPECT_FALSE(plat::path::exists(plat::path::join(inFolder, "R0002.tif.part")));
    EXPECT_FALSE(erased());
  }
  EXPECT_NE(log().find("解像度異常"), std::string::npos);
}

// A device that falls silent from the second page's transfer on.
class SilentReceiveTest : public ReceiveTest {
 protected:
  void SetUp() override {
    // Both settings must stand before ReceiveTest::SetUp(), which starts the chain and initialises
    // it.
    faults += "code 18 from 2 silent 100\n";
    numbers["Command Timer"] = 1;
    ReceiveTest::SetUp();
  }
};

TEST_F(SilentReceiveTest, ADeviceThatFallsSilentMidFaxKeepsItAndLeavesNoFile) {
  devsim::WaitingDocument doc;
  doc.pages = {faxPage(testkit::textPage({1728, 200}, 1), Coding::Mh),
               faxPage(testkit::textPage({1728, 200}, 2), Coding::Mh)};
  doc.blockBytes = 60000;
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", "R0006.tif"));
  // Silence brings no error code from the device, so the result differs from the kDeviceError that
  // an error answer gives.
  EXPECT_EQ(seq.recv(nullptr, &table), kNotCarried);
  EXPECT_EQ(text(in(), in_row::CSPages), "  1");
  EXPECT_FALSE(plat::path::exists(plat::path::join(inFolder, "R0006.tif")));
  EXPECT_FALSE(plat::path::exists(plat::path::join(inFolder, "R0006.tif.part")));
  EXPECT_FALSE(erased());
}

// The fax and scan folders each on a small file system of their own (a
// stick, a share): a reception that does not fit fails, leaves neither the
// file nor its part and keeps the document in the device; with room made,
// the same document is received whole.
TEST_F(ReceiveTest, AFullFolderOnAFileSystemOfItsOwnKeepsTheDocumentUntilThereIsRoom) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  if (!testkit::inOwnProcess()) return;
  // A private mount namespace belongs to the whole process, which is why the test runs in one of
  // its own. Making "/" private, with everything below it, keeps the mounts that follow from
  // spreading to the namespace it came from.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
  struct Unmount {
    std::vector<std::string> paths;
    // Runs on every way out, a failed ASSERT included. MNT_DETACH takes the folder out of the tree
    // even if a file in it is still open.
    ~Unmount() {
      for (const std::string& p : paths) ::umount2(p.c_str(), MNT_DETACH);
    }
  } unmount;
  for (const std::string& folder : {inFolder, scanFolder}) {
    ASSERT_EQ(::mount("none", folder.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    // Noted only after its mount succeeded, so the clean-up does not touch a folder that was never
    // mounted.
    unmount.paths.push_back(folder);
  }
  // Pages larger than the room: their bytes go to the file as they come.
  const auto documentOf = [](uint16_t coding) {
    devsim::WaitingPage page;
    page.coding = coding;
    page.word10 = coding == 1 ? 0 : 2;
    // 100000 bytes exceed the 65536 of the small file system, so the very first page runs out of
    // room; both pages fit easily in the 4 MB given later.
    page.data.resize(100000);
    for (size_t i = 0; i < page.data.size(); ++i) page.data[i] = uint8_t(i * 7);
    devsim::WaitingDocument doc;
    doc.pages = {page, page};
    doc.blockBytes = 8000;
    return doc;
  };
  const struct {
    const char* jobId;
    const char* jobFile;
    std::string folder, stored;
    uint16_t coding;
  } rows[] = {
      {"1", "R0007.tif", inFolder, "R0007.tif", 1},
      {"2", "S0007.tif", scanFolder, "S0007.bmp", 0x800},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    const std::string stored = plat::path::join(r.folder, r.stored);
    const devsim::WaitingDocument doc = documentOf(r.coding);
    ASSERT_NO_FATAL_FAILURE(waiting(doc, r.jobId, r.jobFile));
    EXPECT_EQ(seq.recv(nullptr, &table), kFileWriteFailed);
    EXPECT_EQ(rowInt(in(), in_row::ErrCode), -1);
    EXPECT_FALSE(plat::path::exists(stored));
    EXPECT_FALSE(plat::path::exists(stored + ".part"));
    // For the scan the name in the row and the stored name differ, so S0007.tif.part is looked for
    // as well as S0007.bmp.part. For the fax both checks name the same path.
    EXPECT_FALSE(plat::path::exists(plat::path::join(r.folder, std::string(r.jobFile) + ".part")));
    EXPECT_FALSE(erased());
    // A remount changes the size in place and keeps what is in the folder, so anything the failed
    // reception left would still be there.
    ASSERT_EQ(::mount("none", r.folder.c_str(), "tmpfs", MS_REMOUNT, "size=4m"), 0) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(waiting(doc, r.jobId, r.jobFile));
    EXPECT_EQ(seq.recv(nullptr, &table), 0);
    EXPECT_TRUE(plat::path::exists(stored));
    EXPECT_FALSE(plat::path::exists(stored + ".part"));
  }
}

TEST_F(ReceiveTest, AJobResultKeepsTheDocumentAndEraseFileOffKeepsItToo) {
  devsim::WaitingDocument doc;
  doc.pages = {faxPage(testkit::textPage({1728, 300}, 1), Coding::Mmr)};
  // A result other than 0 does not stop the reception: recv() stores the file and returns 0, and
  // only eraseReceived() declines.
  doc.result = 3;
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", "R0003.tif"));
  ASSERT_EQ(seq.recv(nullptr, &table), 0);
  EXPECT_TRUE(plat::path::exists(plat::path::join(inFolder, "R0003.tif")));
  EXPECT_EQ(seq.eraseReceived(nullptr, &table), kKeptInDevice);
  dev([](devsim::FaxState& s) { s.waiting[21].result = 0; });
  // With the device's result back at 0, the switched-off setting gives the same answer, and the
  // document is still not erased.
  table.port.EraseFileSetting = 0;
  EXPECT_EQ(seq.eraseReceived(nullptr, &table), kKeptInDevice);
  EXPECT_FALSE(erased());
}

}  // namespace
}  // namespace faxsteps::testing

namespace faxsteps::testing {
namespace {

using ReceiveWithoutCodecTest = ReceiveTest;

// The alias gives this test a suite name of its own on the same fixture.
TEST_F(ReceiveWithoutCodecTest, MissingCodecLeavesTheLengthsAndTheReceptionCounts) {
  const std::string empty = rootPath("no-codec");
  ASSERT_TRUE(plat::path::ensureFolder(empty));
  // Pointing the installed path at an empty folder hides the codec library. That works after
  // SetUp() because the library is looked for during the reception, not at the start.
  ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, installed.mfpSubkey, "Directory Path", empty.c_str(),
                                  uint32_t(empty.size())));
  devsim::WaitingDocument doc;
  devsim::WaitingPage page;
  page.data = codePage(testkit::textPage({1728, 120}, 2), Coding::Mh);
  doc.pages = {page};
  doc.blockBytes = 8000;
  ASSERT_NO_FATAL_FAILURE(waiting(doc, "1", "R0005.tif"));
  ASSERT_EQ(seq.recv(nullptr, &table), 0);
  EXPECT_NE(log().find("Pack32C.dllﾛｰﾄﾞｴﾗｰ"), std::string::npos);
  EXPECT_NE(log().find("TIFF Image Length Set Error!"), std::string::npos);
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", plat::path::join(inFolder, "R0005.tif")});
  // 65535 is the length a page carries until the pass replaces it. The page really has 120 lines,
  // and the reception still counts as a success.
  EXPECT_NE(info.out.find("Image Length: 65535"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace faxsteps::testing
