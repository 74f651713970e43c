// Images from the simulated scanner through ScanHost and the source into a
// TWAIN application over the real source manager: native bitmaps, memory
// strips and files of each pixel type compared with the device's pages,
// with the buffer and flag checks of memory transfers, the image
// information and layout, the feeder's batches, a cancel at the device and
// a host that dies during a transfer.
#include "container_bytes.h"
#include "source_fixture.h"

#include <scanner/records.h>

#include <plat/file.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

using scansource::testing::SourceTest;
using scansource::testing::TwainApp;

constexpr uint32_t kWidth = 160, kHeight = 120, kDpi = 300;

// A page as its rows, top row first, `bytes` a row apart.
struct Rows {
  uint32_t bytes = 0;
  std::vector<uint8_t> data;
  const uint8_t* row(uint32_t y) const { return data.data() + size_t(y) * bytes; }
};

class TransferTest : public SourceTest {
 protected:
  void prepare(TwainApp& app, TW_UINT16 pixelType) { SourceTest::prepare(app, pixelType, kDpi, kWidth, kHeight); }
  // The panel-less enable: the final scan is offered at once.
  void offer(TwainApp& app) {
    app.notices.clear();
    ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
    ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); })) << traceText();
  }
  TW_UINT16 endXfer(TwainApp& app) {
    TW_PENDINGXFERS p{};
    EXPECT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
    return p.Count;
  }
  void disable(TwainApp& app) {
    TW_USERINTERFACE ui{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  }
  size_t count(const std::string& text) const {
    const std::string log = traceText();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // One native transfer: the bitmap's rows top row first, and its head and palette.
  bool native(TwainApp& app, Rows& rows, TW_DIBHEADER& head, std::vector<uint8_t>& palette) {
    TW_HANDLE dib = nullptr;
    if (app.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || !dib) return false;
    const auto* b = static_cast<const uint8_t*>(twGlobalLock(dib));
    std::memcpy(&head, b, sizeof head);
    const size_t slots = head.biBitCount == 24 ? 0 : size_t(1) << head.biBitCount;
    palette.assign(b + 40, b + 40 + 4 * slots);
    rows.bytes = (uint32_t(head.biWidth) * head.biBitCount + 31) / 32 * 4;
    EXPECT_GE(twGlobalSize(dib), 40 + 4 * slots + size_t(rows.bytes) * head.biHeight);
    rows.data.clear();
    for (int32_t y = head.biHeight - 1; y >= 0; --y) {
      const uint8_t* r = b + 40 + 4 * slots + size_t(y) * rows.bytes;
      rows.data.insert(rows.data.end(), r, r + rows.bytes);
    }
    twGlobalFree(dib);
    return true;
  }

  // A memory transfer in strips of `length` bytes: the rows at their offsets.
  TW_UINT16 memory(TwainApp& app, uint32_t length, Rows& rows) {
    std::vector<uint8_t> buffer(length);
    TW_UINT16 rc;
    do {
      TW_IMAGEMEMXFER x{};
      x.Memory = {TWMF_APPOWNS | TWMF_POINTER, length, buffer.data()};
      rc = app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return rc;
      rows.bytes = x.BytesPerRow;
      rows.data.resize(size_t(x.YOffset + x.Rows) * x.BytesPerRow);
      EXPECT_EQ(x.BytesWritten, x.Rows * x.BytesPerRow);
      std::memcpy(rows.data.data() + size_t(x.YOffset) * x.BytesPerRow, buffer.data(), x.BytesWritten);
    } while (rc == TWRC_SUCCESS);
    return rc;
  }

  static devsim::ScanSetup page(int type, int pages = 1) {
    devsim::ScanSetup s;
    s.imageType = type;
    s.width = int(kWidth);
    s.height = int(kHeight);
    s.pages = pages;
    s.runningPolls = 0;  // the page at once
    return s;
  }
};

// The used bytes of each row of `got` against the device's page (1-bit
// rows inverted when `inverted`, 24-bit pixels in blue, green, red order
// when `bgr`); the count of differing bytes.
size_t differences(const Rows& got, const std::vector<uint8_t>& want, size_t wantBytes, size_t used, bool inverted,
                   bool bgr) {
  size_t differ = 0;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (size_t i = 0; i < used; ++i) {
      uint8_t w = want[y * wantBytes + (bgr ? i / 3 * 3 + 2 - i % 3 : i)];
      if (inverted) w = uint8_t(~w);
      differ += got.row(y)[i] != w;
    }
  return differ;
}

// A PNM file of netpbm: P4, P5 or P6, rows top first.
bool readPnm(const std::string& text, Rows& rows, uint32_t& width, uint32_t& height) {
  std::istringstream in(text);
  std::string magic;
  in >> magic >> width >> height;
  uint32_t max = 1;
  if (magic != "P4") in >> max;
  in.get();
  if (!in || (magic != "P4" && magic != "P5" && magic != "P6")) return false;
  rows.bytes = magic == "P4" ? (width + 7) / 8 : magic == "P5" ? width : 3 * width;
  rows.data.assign(std::istreambuf_iterator<char>(in), {});
  return rows.data.size() >= size_t(rows.bytes) * height;
}

TEST_F(TransferTest, EveryModeDeliversTheDevicesPage) {
  struct Case {
    const char* what;
    int deviceType;
    TW_UINT16 pixelType;
    uint32_t bits;
  } cases[] = {
      {"black and white", 0, TWPT_BW, 1},
      {"256 greys", 7, TWPT_GRAY, 8},
      {"16M colours", 22, TWPT_RGB, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const devsim::ScanSetup setup = page(c.deviceType);
    startCaseDevice(&c == cases, setup);
    size_t wantBytes = 0;
    const std::vector<uint8_t> want = devsim::expectedLines(setup, 0, wantBytes);
    const size_t used = c.bits == 1 ? kWidth / 8 : kWidth * c.bits / 8;
    TwainApp app;
    opened(app);
    prepare(app, c.pixelType);
    const bool bw = c.bits == 1;

    // Native, in both flavors for black and white (the device's 0 is black).
    for (const TW_UINT16 flavor : bw ? std::vector{TWPF_VANILLA, TWPF_CHOCOLATE} : std::vector{TWPF_CHOCOLATE}) {
      SCOPED_TRACE(flavor);
      ASSERT_EQ(setCap(app, ICAP_PIXELFLAVOR, TWTY_UINT16, flavor), TWRC_SUCCESS);
      offer(app);
      TW_IMAGEINFO info{};
      ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      EXPECT_EQ(info.ImageWidth, int32_t(kWidth));
      EXPECT_EQ(info.ImageLength, int32_t(kHeight));
      EXPECT_EQ(info.BitsPerPixel, int16_t(c.bits));
      EXPECT_EQ(info.PixelType, int16_t(c.pixelType));
      EXPECT_EQ(twFix32ToFloat(info.XResolution), float(kDpi));
      Rows rows;
      TW_DIBHEADER head{};
      std::vector<uint8_t> palette;
      ASSERT_TRUE(native(app, rows, head, palette)) << app.condition() << traceText();
      EXPECT_EQ(endXfer(app), 0);
      EXPECT_EQ(state(app), 5);
      disable(app);
      EXPECT_EQ(head.biWidth, int32_t(kWidth));
      EXPECT_EQ(head.biHeight, int32_t(kHeight));
      EXPECT_EQ(head.biBitCount, c.bits);
      EXPECT_EQ(head.biXPelsPerMeter, 11811) << "300 dots per inch";
      const bool inverted = bw && flavor == TWPF_VANILLA;
      EXPECT_EQ(differences(rows, want, wantBytes, used, inverted, c.bits == 24), 0u);
      if (bw) {
        // The palette describes the bytes: vanilla's 0 is white.
        ASSERT_EQ(palette.size(), 8u);
        const uint8_t zero = inverted ? 0xFF : 0;
        EXPECT_EQ(palette, (std::vector<uint8_t>{zero, zero, zero, 0, uint8_t(~zero), uint8_t(~zero), uint8_t(~zero), 0}));
      } else if (c.bits == 8) {
        ASSERT_EQ(palette.size(), 1024u);
        EXPECT_EQ(palette[4 * 200], 200) << "a grey ramp";
      }
    }

    // Memory strips of the preferred size, by handle.
    offer(app);
    TW_SETUPMEMXFER sizes{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes), TWRC_SUCCESS);
    const uint32_t rowBytes = (kWidth * c.bits + 31) / 32 * 4;
    EXPECT_EQ(sizes.MaxBufSize, rowBytes * kHeight);
    EXPECT_EQ(sizes.Preferred, rowBytes * (kHeight / 10));
    Rows strips;
    ASSERT_EQ(memory(app, sizes.Preferred, strips), TWRC_XFERDONE) << app.condition();
    EXPECT_EQ(endXfer(app), 0);
    disable(app);
    EXPECT_EQ(strips.bytes, rowBytes);
    EXPECT_EQ(differences(strips, want, wantBytes, used, false, false), 0u) << "memory strips keep red, green, blue";

    // A file through the image file library, read back by netpbm (and the
    // colour page by libtiff).
    for (const TW_UINT16 format : c.bits == 24 ? std::vector{TWFF_BMP, TWFF_TIFF} : std::vector{TWFF_BMP}) {
      SCOPED_TRACE(format);
      const std::string path = rootPath(format == TWFF_BMP ? "scan.bmp" : "scan.tif");
      TW_SETUPFILEXFER file{};
      std::snprintf(file.FileName, sizeof file.FileName, "%s", path.c_str());
      file.Format = format;
      offer(app);
      ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
      ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << app.condition();
      EXPECT_EQ(endXfer(app), 0);
      disable(app);
      if (format == TWFF_TIFF) {
        const testkit::ToolRun info = testkit::runTool({"tiffinfo", path});
        ASSERT_TRUE(info.ok()) << info.err;
        EXPECT_NE(info.out.find("Image Width: 160 Image Length: 120"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Resolution: 300, 300"), std::string::npos) << info.out;
        continue;
      }
      const testkit::ToolRun pnm = testkit::runTool({"bmptopnm", path});
      ASSERT_TRUE(pnm.ok()) << pnm.err;
      Rows read;
      uint32_t w = 0, h = 0;
      ASSERT_TRUE(readPnm(pnm.out, read, w, h));
      EXPECT_EQ(w, kWidth);
      EXPECT_EQ(h, kHeight);
      // PBM's 1 is black, the device's white.
      EXPECT_EQ(differences(read, want, wantBytes, used, bw, false), 0u);
    }
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
    chain.stop();
  }
}

TEST_F(TransferTest, BuffersBatchesCancelsAndAHostThatDies) {
  setKey("Driver Information", "DebugMode", "1");  // the host's lines too
  startDevice({}, page(0, 3));
  TwainApp app;
  opened(app);
  prepare(app, TWPT_BW);
  const auto condition = [&](TW_UINT16 rc, TW_UINT16 cc) {
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(app.condition(), cc);
  };
  const std::string cancelled = "[Device I/F Procedure] DIF_SCANCANCEL process end";

  // Memory buffers: flags and sizes checked before anything is scanned.
  offer(app);
  TW_PALETTE8 palette{};
  condition(app.call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWCC_BADPROTOCOL);
  TW_SETUPMEMXFER sizes{};
  ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes), TWRC_SUCCESS);
  std::vector<uint8_t> buffer(sizes.MaxBufSize);
  TW_HANDLE handle = twGlobalAlloc(sizes.Preferred);
  const auto strip = [&](TW_UINT32 flags, TW_UINT32 length, void* mem) {
    TW_IMAGEMEMXFER x{};
    x.Memory = {flags, length, mem};
    return app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
  };
  struct Refused {
    const char* what;
    TW_UINT32 flags, length;
    void* mem;
  } refused[] = {
      {"pointer and handle", TWMF_APPOWNS | TWMF_POINTER | TWMF_HANDLE, sizes.Preferred, buffer.data()},
      {"owned by the source", TWMF_DSOWNS | TWMF_POINTER, sizes.Preferred, buffer.data()},
      {"no address", TWMF_APPOWNS | TWMF_POINTER, sizes.Preferred, nullptr},
      {"a handle smaller than the length", TWMF_APPOWNS | TWMF_HANDLE, sizes.MaxBufSize, handle},
      {"one byte below the least", TWMF_APPOWNS | TWMF_POINTER, sizes.MinBufSize - 1, buffer.data()},
      {"above the whole image", TWMF_APPOWNS | TWMF_POINTER, sizes.MaxBufSize + 1, buffer.data()},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    condition(strip(r.flags, r.length, r.mem), TWCC_BADVALUE);
  }
  EXPECT_EQ(state(app), 6);
  EXPECT_EQ(count(cancelled), 0u) << "nothing was scanned yet";
  // A strip by handle, then a buffer one byte short in mid-image stops the scan.
  ASSERT_EQ(strip(TWMF_APPOWNS | TWMF_HANDLE, sizes.Preferred, handle), TWRC_SUCCESS);
  EXPECT_EQ(state(app), 7);
  condition(strip(TWMF_APPOWNS | TWMF_POINTER, sizes.MinBufSize - 1, buffer.data()), TWCC_BADVALUE);
  EXPECT_TRUE(app.pumpUntil([&] { return count(cancelled) >= 1; }));
  EXPECT_EQ(endXfer(app), 0);
  EXPECT_EQ(state(app), 5);
  twGlobalFree(handle);
  disable(app);

  // Three sheets from the feeder: all of them, then two of them.
  for (const TW_INT16 xferCount : {TW_INT16(-1), TW_INT16(2)}) {
    SCOPED_TRACE(xferCount);
    ASSERT_EQ(setCap(app, CAP_XFERCOUNT, TWTY_INT16, TW_UINT16(xferCount)), TWRC_SUCCESS);
    const size_t cancelsBefore = count(cancelled);
    offer(app);
    const int sheets = xferCount == -1 ? 3 : 2;
    for (int i = 0; i < sheets; ++i) {
      SCOPED_TRACE(i);
      if (i == 2) {
        TW_IMAGELAYOUT layout{};
        ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
        EXPECT_EQ(layout.PageNumber, 3u) << "the page number counts the images of the batch";
      }
      Rows rows;
      TW_DIBHEADER head{};
      std::vector<uint8_t> colours;
      ASSERT_TRUE(native(app, rows, head, colours)) << app.condition();
      size_t wantBytes = 0;
      const std::vector<uint8_t> want = devsim::expectedLines(page(0, 3), i, wantBytes);
      EXPECT_EQ(differences(rows, want, wantBytes, kWidth / 8, false, false), 0u) << "chocolate, as the device";
      const bool last = i + 1 == sheets;
      EXPECT_EQ(endXfer(app), last ? 0 : 0xffff);
      EXPECT_EQ(state(app), last ? 5 : 6);
    }
    // Two of three sheets: the rest of the job is cancelled at the device.
    if (xferCount == 2) {
      EXPECT_TRUE(app.pumpUntil([&] { return count(cancelled) > cancelsBefore; }));
    }
    disable(app);
  }

  ASSERT_EQ(app.close(), TWRC_SUCCESS);
  chain.stop();

  // The host ends during a transfer, while it takes the request and while
  // it scans: the transfer fails, the batch ends, and the source closes
  // without it.
  for (const bool inRequest : {true, false}) {
    SCOPED_TRACE(inRequest ? "in the request" : "while it scans");
    startDevice({}, page(0));
    if (inRequest) ::setenv("OPERFACE_STANDIN_EXIT", "OperfaceScanStartReq", 1);
    TwainApp dying;
    opened(dying);
    ::unsetenv("OPERFACE_STANDIN_EXIT");
    prepare(dying, TWPT_BW);
    offer(dying);
    auto host = this->host();
    ASSERT_TRUE(host);
    std::thread killer([&] {
      if (inRequest) return;
      const std::string started = "DevIfMemScnThread() thread start", ended = "DevIfMemScnThread() thread end";
      testkit::waitUntil([&] { return count(started) > count(ended); }, std::chrono::seconds(60));
      host->terminate(9);
    });
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = dying.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    killer.join();
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(dying.condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(state(dying), 5);
    ASSERT_EQ(dying.close(), TWRC_SUCCESS);
    chain.stop();
  }

  // A device that refuses to scan: the transfer is cancelled.
  devsim::ScanSetup refusing = page(0);
  refusing.scanError = 16;
  startDevice({}, refusing);
  TwainApp again;
  opened(again);
  prepare(again, TWPT_BW);
  offer(again);
  TW_HANDLE dib = nullptr;
  EXPECT_EQ(again.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_CANCEL) << again.condition();
  EXPECT_EQ(state(again), 5);
  ASSERT_EQ(again.close(), TWRC_SUCCESS);
}

}  // namespace
