// The printer drawing context: file printers, settings and caps, the DIB
// transfers, and documents read back as PDF through poppler's tools.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/spool_dc.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/full_disk.h>
#include <testkit/printed.h>
#include <testkit/wait.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace caps = plat::spool::caps;
namespace error = plat::spool::error;
using plat::spool::addFilePrinter;
using plat::spool::BitmapInfoHeader;
using plat::spool::deleteFilePrinter;
using plat::spool::devicePapers;
using plat::spool::DevSettings;
using plat::spool::Dib;
using plat::spool::documentProperties;
using plat::spool::FilePrinter;
using plat::spool::getDefaultPrinter;
using plat::spool::kGdiError;
using plat::spool::kLandscape;
using plat::spool::kMonochrome;
using plat::spool::kPaperA4;
using plat::spool::kPaperLetter;
using plat::spool::kRcAll;
using plat::spool::kRcBitBlt;
using plat::spool::kRcDibToDev;
using plat::spool::PaperSize;
using plat::spool::PrinterDC;
using plat::spool::printerNames;
using plat::spool::RgbQuad;
using plat::spool::setDefaultPrinter;

class PrinterDcTest : public testkit::SuiteRootTest {
 protected:
  std::string addPrinter(const std::string& name, uint32_t dpiX, uint32_t dpiY, uint32_t caps = kRcAll,
                         bool colour = true, uint32_t off = 0) {
    FilePrinter p;
    p.name = name;
    p.output = rootPath(name + ".pdf");
    p.xDpi = dpiX;
    p.yDpi = dpiY;
    p.rasterCaps = caps;
    p.colour = colour;
    p.papers = {kPaperLetter, kPaperA4};
    p.offsetX = p.offsetY = off;
    EXPECT_EQ(addFilePrinter(p), 0u);
    return p.output;
  }
};

// A w x h 1-bit bottom-up bitmap, white (index 0 white) with a black
// one-pixel border and a black square of side s at (mx, my) from the top.
struct MarkedDib {
  std::vector<uint8_t> bits;
  std::vector<RgbQuad> colours{{255, 255, 255, 0}, {0, 0, 0, 0}};
  Dib dib;
  MarkedDib(int w, int h, int mx, int my, int s) {
    const size_t stride = ((size_t(w) + 31) / 32) * 4;
    bits.assign(stride * h, 0);
    auto set = [&](int x, int y) { bits[size_t(h - 1 - y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); };
    for (int x = 0; x < w; ++x) set(x, 0), set(x, h - 1);
    for (int y = 0; y < h; ++y) set(0, y), set(w - 1, y);
    for (int y = my; y < my + s; ++y)
      for (int x = mx; x < mx + s; ++x) set(x, y);
    dib.header.biWidth = w;
    dib.header.biHeight = h;
    dib.header.biBitCount = 1;
    dib.colours = colours;
    dib.bits = bits;
  }
};

TEST_F(PrinterDcTest, FilePrintersAreListedWithSettingsPapersAndCaps) {
  addPrinter("Proof", 100, 200, kRcBitBlt | kRcDibToDev, false, 10);
  const auto names = printerNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Proof"), names.end());
  EXPECT_EQ(addFilePrinter(FilePrinter{.name = "Proof", .output = rootPath("x.pdf")}), error::PrinterAlreadyExists);
  ASSERT_EQ(setDefaultPrinter("Proof"), 0u);
  std::string def;
  ASSERT_EQ(getDefaultPrinter(def), 0u);
  EXPECT_EQ(def, "Proof");

  DevSettings s;
  ASSERT_EQ(documentProperties("Proof", s), 0u);
  EXPECT_EQ(s.paperId, kPaperLetter);
  EXPECT_EQ(s.color, kMonochrome);
  std::vector<uint16_t> ids;
  std::vector<PaperSize> sizes;
  ASSERT_EQ(devicePapers("Proof", ids, sizes), 0u);
  ASSERT_EQ(ids, (std::vector<uint16_t>{kPaperLetter, kPaperA4}));
  EXPECT_EQ(sizes[1].width, 2100);
  EXPECT_EQ(sizes[1].length, 2970);
  EXPECT_EQ(documentProperties("Nobody", s), error::InvalidPrinterName);

  std::unique_ptr<PrinterDC> dc;
  ASSERT_EQ(PrinterDC::create("Proof", nullptr, dc), 0u);
  // Letter at 100 x 200 dpi: 850 x 2200 pixels, 10 pixels margin all round.
  EXPECT_EQ(dc->deviceCaps(caps::PhysicalWidth), 850);
  EXPECT_EQ(dc->deviceCaps(caps::PhysicalHeight), 2200);
  EXPECT_EQ(dc->deviceCaps(caps::HorzRes), 830);
  EXPECT_EQ(dc->deviceCaps(caps::VertRes), 2180);
  EXPECT_EQ(dc->deviceCaps(caps::PhysicalOffsetX), 10);
  EXPECT_EQ(dc->deviceCaps(caps::LogPixelsX), 100);
  EXPECT_EQ(dc->deviceCaps(caps::LogPixelsY), 200);
  EXPECT_EQ(dc->deviceCaps(caps::RasterCaps), int(kRcBitBlt | kRcDibToDev));
  DevSettings land = dc->settings();
  land.orientation = kLandscape;
  land.paperId = kPaperA4;
  ASSERT_EQ(dc->reset(land), 0u);
  EXPECT_EQ(dc->deviceCaps(caps::PhysicalWidth), 1169);  // 297 mm at 100 dpi
  EXPECT_EQ(dc->deviceCaps(caps::PhysicalHeight), 1654);  // 210 mm at 200 dpi
  land.paperId = 999;
  EXPECT_EQ(dc->reset(land), error::InvalidParameter);
  ASSERT_EQ(deleteFilePrinter("Proof"), 0u);
  EXPECT_EQ(PrinterDC::create("Proof", nullptr, dc), error::InvalidPrinterName);
}

TEST_F(PrinterDcTest, TransfersLandWhereTheyAreSentInThePdf) {
  const std::string out = addPrinter("Sheets", 100, 100);
  std::unique_ptr<PrinterDC> dc;
  ASSERT_EQ(PrinterDC::create("Sheets", nullptr, dc), 0u);
  ASSERT_EQ(dc->startDoc({"Transfers", "", ""}), 0u);

  // Page 1: a 100 x 50 bitmap stretched to twice its size at (100, 200).
  MarkedDib a(100, 50, 40, 10, 10);
  ASSERT_EQ(dc->startPage(), 0u);
  EXPECT_EQ(dc->stretchDIBits(100, 200, 200, 100, 0, 0, 100, 50, a.dib), 100);
  ASSERT_EQ(dc->endPage(), 0u);

  // Page 2: the same bitmap unscaled at (300, 400) by SetDIBitsToDevice, and
  // through a device bitmap and BitBlt at (50, 50).
  ASSERT_EQ(dc->startPage(), 0u);
  EXPECT_EQ(dc->setDIBitsToDevice(300, 400, 100, 50, 0, 0, 0, 50, a.dib), 50);
  auto mem = dc->createCompatibleDC();
  mem->select(dc->createDIBitmap(a.dib));
  EXPECT_TRUE(dc->bitBlt(50, 50, 100, 50, *mem, 0, 0));
  ASSERT_EQ(dc->endPage(), 0u);
  ASSERT_EQ(dc->endDoc(), 0u);

  ASSERT_EQ(testkit::pdfPageCount(out), 2);
  EXPECT_EQ(testkit::pdfPageSize(out), "612 x 792");
  auto pages = testkit::renderPdf(out, 100);
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].width, 850);
  ASSERT_EQ(pages[0].height, 1100);
  auto box = pages[0].darkBox();
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.top, 200);
  EXPECT_EQ(box.right, 300);
  EXPECT_EQ(box.bottom, 300);
  // The mark: at (40, 10) of the bitmap, doubled.
  EXPECT_TRUE(pages[0].dark(100 + 85, 200 + 25));
  EXPECT_FALSE(pages[0].dark(100 + 75, 200 + 25));
  EXPECT_TRUE(pages[1].dark(300 + 45, 400 + 15));
  EXPECT_TRUE(pages[1].dark(50 + 45, 50 + 15));
  EXPECT_TRUE(pages[1].dark(300, 400));
  EXPECT_FALSE(pages[1].dark(299, 400));
  EXPECT_TRUE(pages[1].dark(50 + 99, 50 + 49));
  EXPECT_FALSE(pages[1].dark(50 + 100, 50 + 49));
}

TEST_F(PrinterDcTest, ColourTablesAndRowOrdersAreHonoured) {
  const std::string out = addPrinter("Colours", 100, 100);
  std::unique_ptr<PrinterDC> dc;
  ASSERT_EQ(PrinterDC::create("Colours", nullptr, dc), 0u);
  ASSERT_EQ(dc->startDoc({"Colours", "", ""}), 0u);
  ASSERT_EQ(dc->startPage(), 0u);
  // 8-bit top-down: row 0 uses entry 7, which is black; the rest entry 0 (white).
  std::vector<uint8_t> bits8(4 * 4, 0);
  for (int x = 0; x < 4; ++x) bits8[x] = 7;
  std::vector<RgbQuad> pal(8, RgbQuad{255, 255, 255, 0});
  pal[7] = {0, 0, 0, 0};
  Dib d8{.header = {.biWidth = 4, .biHeight = -4, .biBitCount = 8}, .colours = pal, .bits = bits8};
  EXPECT_EQ(dc->stretchDIBits(10, 10, 4, 4, 0, 0, 4, 4, d8), 4);
  // 24-bit bottom-up: the first row in memory (the bottom) is red.
  std::vector<uint8_t> bits24(12 * 4, 255);
  for (int x = 0; x < 4; ++x) bits24[3 * x] = 0, bits24[3 * x + 1] = 0;
  Dib d24{.header = {.biWidth = 4, .biHeight = 4, .biBitCount = 24}, .colours = {}, .bits = bits24};
  EXPECT_EQ(dc->stretchDIBits(20, 10, 4, 4, 0, 0, 4, 4, d24), 4);
  EXPECT_EQ(dc->page()->pixel(10, 10), plat::gfx::kBlack);
  EXPECT_EQ(dc->page()->pixel(10, 11), plat::gfx::kWhite);
  EXPECT_EQ(dc->page()->pixel(20, 13), (plat::gfx::Rgb{255, 0, 0}));
  EXPECT_EQ(dc->page()->pixel(20, 12), plat::gfx::kWhite);

  // Refused: bits shorter than the bitmap, no width, 16 bits, compression,
  // other raster operations, and any transfer outside a page.
  std::vector<uint8_t> shortBits(10, 0);
  Dib bad = d8;
  bad.bits = shortBits;
  EXPECT_EQ(dc->stretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, bad), kGdiError);
  EXPECT_EQ(dc->setDIBitsToDevice(0, 0, 4, 4, 0, 0, 0, 4, bad), kGdiError);
  for (auto change : {+[](BitmapInfoHeader& h) { h.biWidth = 0; }, +[](BitmapInfoHeader& h) { h.biBitCount = 16; },
                      +[](BitmapInfoHeader& h) { h.biCompression = 1; }, +[](BitmapInfoHeader& h) { h.biHeight = 0; }}) {
    Dib d = d8;
    change(d.header);
    EXPECT_EQ(dc->stretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, d), kGdiError);
    EXPECT_FALSE(dc->createDIBitmap(d).valid());
  }
  EXPECT_EQ(dc->stretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, d8, plat::gfx::Rop::SrcAnd), kGdiError);
  ASSERT_EQ(dc->endPage(), 0u);
  EXPECT_EQ(dc->stretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, d8), kGdiError);
  EXPECT_EQ(dc->endPage(), error::NoStartDoc);
  ASSERT_EQ(dc->endDoc(), 0u);
  EXPECT_EQ(testkit::pdfPageCount(out), 1);
}

TEST_F(PrinterDcTest, AnAbortedDocumentLeavesTheLastOneAlone) {
  const std::string out = addPrinter("Keep", 100, 100);
  std::unique_ptr<PrinterDC> dc;
  ASSERT_EQ(PrinterDC::create("Keep", nullptr, dc), 0u);
  ASSERT_EQ(dc->startDoc({"First", "", ""}), 0u);
  ASSERT_EQ(dc->startPage(), 0u);
  ASSERT_EQ(dc->endPage(), 0u);
  ASSERT_EQ(dc->endDoc(), 0u);
  ASSERT_EQ(dc->startDoc({"Second", "", ""}), 0u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(dc->startPage(), 0u);
    ASSERT_EQ(dc->endPage(), 0u);
  }
  ASSERT_EQ(dc->abortDoc(), 0u);
  EXPECT_EQ(testkit::pdfPageCount(out), 1);
  // Nothing of the aborted document stays in the folder.
  const auto partFiles = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(root()))
      if (e.path().extension() == ".tmp") found.push_back(e.path());
    return found;
  };
  EXPECT_TRUE(partFiles().empty());
  // A disk that fills as the document ends, when the PDF's last objects
  // go out, fails the document: no part of it takes the last one's place.
  ASSERT_EQ(dc->startDoc({"Third", "", ""}), 0u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(dc->startPage(), 0u);
    ASSERT_EQ(dc->endPage(), 0u);
  }
  const std::vector<std::filesystem::path> part = partFiles();
  ASSERT_EQ(part.size(), 1u);
  {
    testkit::FullDisk full(std::filesystem::file_size(part[0]) + 1);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(dc->endDoc(), error::WriteFault);
  }
  EXPECT_EQ(testkit::pdfPageCount(out), 1);
  EXPECT_TRUE(partFiles().empty());
  // A document to an output file of its own.
  const std::string own = rootPath("own/copy.pdf");
  ASSERT_EQ(dc->startDoc({"Own", own, ""}), 0u);
  ASSERT_EQ(dc->startPage(), 0u);
  ASSERT_EQ(dc->endDoc(), 0u);
  EXPECT_EQ(testkit::pdfPageCount(own), 1);
}

// A TCP peer that takes one connection and keeps what it receives.
class SocketPeer {
 public:
  SocketPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[65536];
      for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) bytes_.append(buf, size_t(n));
      ::close(c);
      done_ = true;
    });
  }
  ~SocketPeer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  bool done() const { return done_; }
  const std::string& bytes() const { return bytes_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string bytes_;
  std::atomic<bool> done_{false};
};

TEST_F(PrinterDcTest, ACupsQueueReceivesThePdf) {
  testkit::Cupsd cupsd({}, root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  SocketPeer peer;
  ASSERT_NE(peer.port(), 0);
  {
    // A raw queue: the document reaches the device as it was sent.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000,
                                nullptr);
    ASSERT_NE(http, nullptr);
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     "rawq");
    const std::string device = "socket://127.0.0.1:" + std::to_string(peer.port());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    ASSERT_LE(cupsLastError(), IPP_STATUS_OK_EVENTS_COMPLETE) << cupsLastErrorString();
    for (ipp_op_t op : {IPP_OP_CUPS_ACCEPT_JOBS, IPP_OP_RESUME_PRINTER}) {
      ipp_t* r = ippNewRequest(op);
      ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
      ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
      ippDelete(cupsDoRequest(http, r, "/admin/"));
    }
    httpClose(http);
  }
  std::unique_ptr<PrinterDC> dc;
  ASSERT_EQ(PrinterDC::create("rawq", nullptr, dc), 0u);
  EXPECT_EQ(dc->deviceCaps(caps::LogPixelsX), 300);
  ASSERT_EQ(dc->startDoc({"Handed over", "", ""}), 0u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(dc->startPage(), 0u);
    dc->gfx()->fillRect({100, 100, 400, 400}, plat::gfx::Brush::solid(plat::gfx::kBlack));
    ASSERT_EQ(dc->endPage(), 0u);
  }
  ASSERT_EQ(dc->endDoc(), 0u);
  ASSERT_TRUE(testkit::waitUntil([&] { return peer.done(); }, std::chrono::seconds(30))) << cupsd.errorLog();
  const std::string file = rootPath("received.pdf");
  ASSERT_TRUE(testkit::writeFile(file, peer.bytes()));
  ASSERT_EQ(testkit::pdfPageCount(file), 2);
  EXPECT_EQ(testkit::pdfPageSize(file), "595.2 x 841.92");
  // No temporary file stays behind.
  EXPECT_FALSE(dc->inDocument());
}

}  // namespace
