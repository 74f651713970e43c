// The gateway printer's CUPS backend: it stands in for the gateway's fax
// printer driver.  CUPS's filters turn the printed document into raster
// pages; this backend codes them as a fax TIFF and puts the file at the
// TIFF-NAME of the hand-off file's section "Appinfo", whole, before the job
// ends.  A job printed outside a hand-off (no TIFF-NAME) is cancelled with
// the reason; a job whose pages cannot be made or written fails with an
// "ERROR:" line saying what failed, and the queue (set up to abort a failed
// job) goes on with the next.
#include <plat/tiff.h>
#include <fxpages/fxpages.h>
#include <pack32c/pack32c.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/program_options.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_fax.h>

#include <cups/backend.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace tiff = plat::tiff;

void faxLog(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", level, text.c_str());
  std::fflush(stderr);
}

struct BilevelPage {
  uint32_t width = 0, height = 0, xdpi = 204, ydpi = 196;
  size_t stride = 0;
  std::vector<uint8_t> bits;  // 1 is black
};

// The largest page the coder takes: a width whose bit pitch fits its 16-bit
// field, a height of 16 bits, and 16 MiB of rows, far above any fax page.
constexpr uint32_t kMostWidth = 32768;
constexpr uint32_t kMostHeight = 65535;
constexpr uint64_t kMostPageBytes = uint64_t{16} << 20;

// Why a raster header cannot be taken ("" when it can): a page beyond the
// coder's sizes, pixels of other than 1 bit or whole bytes, or lines that do
// not hold the width's pixels.  Looked at before the page takes memory.
std::string refusedHeader(const cups_page_header2_t& h) {
  const uint32_t bits = h.cupsBitsPerPixel ? h.cupsBitsPerPixel : 1;
  const uint64_t stride = (uint64_t{h.cupsWidth} + 7) / 8;
  const bool sized = h.cupsWidth > 0 && h.cupsWidth <= kMostWidth && h.cupsHeight > 0 && h.cupsHeight <= kMostHeight &&
                     stride * h.cupsHeight <= kMostPageBytes;
  const bool pixels = bits == 1 || (bits % 8 == 0 && bits <= 64);
  if (sized && pixels && h.cupsBytesPerLine == (uint64_t{h.cupsWidth} * bits + 7) / 8) return {};
  return "a raster page of " + std::to_string(h.cupsWidth) + " x " + std::to_string(h.cupsHeight) + " at " +
         std::to_string(bits) + " bits with lines of " + std::to_string(h.cupsBytesPerLine) + " bytes";
}

// One raster page as black-and-white rows; the header is one refusedHeader
// takes.
bool readPage(cups_raster_t* raster, const cups_page_header2_t& h, BilevelPage& page) {
  page.width = h.cupsWidth;
  page.height = h.cupsHeight;
  page.xdpi = h.HWResolution[0] ? h.HWResolution[0] : 204;
  page.ydpi = h.HWResolution[1] ? h.HWResolution[1] : 196;
  page.stride = (page.width + 7) / 8;
  page.bits.assign(page.stride * page.height, 0);
  std::vector<uint8_t> line(h.cupsBytesPerLine);
  const bool whiteIsOne = h.cupsColorSpace == CUPS_CSPACE_W || h.cupsColorSpace == CUPS_CSPACE_SW ||
                          h.cupsColorSpace == CUPS_CSPACE_RGB || h.cupsColorSpace == CUPS_CSPACE_SRGB;
  const unsigned bitsPerPixel = h.cupsBitsPerPixel ? h.cupsBitsPerPixel : 1;
  for (uint32_t y = 0; y < page.height; ++y) {
    if (cupsRasterReadPixels(raster, line.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) return false;
    uint8_t* out = page.bits.data() + y * page.stride;
    for (uint32_t x = 0; x < page.width; ++x) {
      bool black;
      if (bitsPerPixel == 1) {
        const bool set = (line[x / 8] >> (7 - x % 8)) & 1;
        black = whiteIsOne ? !set : set;
      } else {
        const size_t bytes = bitsPerPixel / 8;
        unsigned sum = 0;
        for (size_t c = 0; c < bytes; ++c) sum += line[x * bytes + c];
        const unsigned level = sum / static_cast<unsigned>(bytes);
        black = whiteIsOne ? level < 128 : level >= 128;
      }
      if (black) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return true;
}

void collectCoded(PACK32CSTR* rec) {
  std::string* coded = nullptr;
  std::memcpy(&coded, rec->UserData, sizeof coded);
  coded->append(reinterpret_cast<const char*>(rec->lpCBuff), rec->lenCBuff);
}

// Modified Huffman with byte-aligned line ends, as fax gateways take it.
bool codePage(const BilevelPage& page, std::string& coded) {
  constexpr uint32_t room = 65536;
  std::vector<uint8_t> output(room), work1(2 * size_t(page.width) + 10), work2(work1.size()), context(2048);
  PACK32CSTR rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Command = CODEC_START;
  rec.CodingMethod = 130;
  rec.EolCount = 6;
  rec.lpCBuff = output.data();
  rec.szCBuff = room;
  rec.lpIBuff = const_cast<uint8_t*>(page.bits.data());
  rec.PitchIBuff = static_cast<uint16_t>(page.stride * 8);
  rec.HeightIBuff = static_cast<uint16_t>(page.height);
  rec.ImageWidth = static_cast<uint16_t>(page.width);
  rec.ImageHeight = page.height;
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  rec.lpContext = context.data();
  rec.CallBack = collectCoded;
  coded.clear();
  std::string* target = &coded;
  std::memcpy(rec.UserData, &target, sizeof target);
  if (COMPRESS(&rec) != CODEC_DONE) return false;
  coded.append(reinterpret_cast<const char*>(output.data()), rec.lenCBuff);
  return !coded.empty();
}

void setFaxTags(TIFHANDLE* h, const BilevelPage& page) {
  uint32_t width = page.width, length = page.height;
  uint32_t xres[2] = {page.xdpi, 1}, yres[2] = {page.ydpi, 1};
  uint16_t bits = 1, photometric = 0, fillOrder = 2, compression = tiff::kT4;
  uint32_t options = 4;
  TIFSetField(h, tiff::kImageWidth, &width);
  TIFSetField(h, tiff::kImageLength, &length);
  TIFSetField(h, tiff::kBitsPerSample, &bits);
  TIFSetField(h, tiff::kCompression, &compression);
  TIFSetField(h, tiff::kT4Options, &options);
  TIFSetField(h, tiff::kPhotometric, &photometric);
  TIFSetField(h, tiff::kFillOrder, &fillOrder);
  TIFSetField(h, tiff::kXResolution, xres);
  TIFSetField(h, tiff::kYResolution, yres);
}

std::string handoffTiffName() {
  const std::string ini = plat::path::join(plat::path::join(plat::spool::printerDriverDirectory(), "2"), "Handoff.ini");
  return plat::profile::getText("Appinfo", "TIFF-NAME", "", ini);
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "TelvoraFaxBackend",
       .arguments = "job-id user title copies options [file]",
       .about = "The gateway printer's CUPS backend: codes the printed pages as a fax TIFF for the send client.",
       .firstOnly = true});
  // Its last words reach the server before its end does.
  plat::spool::backend::awaitStatusReadAtExit();
  if (argc == 1) {
    std::printf("direct %s \"Unknown\" \"Telvora Fax Gateway\"\n", plat::spool::kGatewayBackendScheme);
    return 0;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return 1;
  }
  // Before anything reads the suite root: a system-wide server names it
  // only in the queue's device URI.
  if (std::string why = plat::spool::backend::adoptQueueRoot(); !why.empty()) {
    // The gateway printer's queue is given its root by the send client's
    // registration, not by SuiteSetup.
    if (const size_t at = why.find("; run SuiteSetup --root"); at != std::string::npos)
      why.replace(at, std::string::npos,
                  "; run Telvora /REGSERVER with NORVALENT_ROOT naming the suite root's place, so that the queue "
                  "names it");
    faxLog("ERROR", why);
    return CUPS_BACKEND_FAILED;
  }
  int fd = 0;
  if (argc == 7 && (fd = ::open(argv[6], O_RDONLY)) < 0) {
    faxLog("ERROR", std::string("cannot open the job file: ") + std::strerror(errno));
    return CUPS_BACKEND_FAILED;
  }
  std::string target = handoffTiffName();
  if (plat::path::isWindowsPath(target)) target = plat::path::fromWindows(target);
  if (target.empty()) {
    // Not printed for the send client: the job ends cancelled with the
    // reason as its state, not as a job done.
    faxLog("ERROR", "the job was not faxed: this printer faxes only the attachments the send client hands over");
    return CUPS_BACKEND_CANCEL;
  }
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  if (!raster) {
    faxLog("ERROR", "the job holds no raster pages");
    return CUPS_BACKEND_FAILED;
  }
  // Written beside the target and moved onto it whole.
  const std::string partial = target + ".part";
  uint16_t rc = 0;
  errno = 0;
  TIFHANDLE* h = TIFOpen(partial.c_str(), TIF_MODE_WRITE, TIF_KIND_FX, TIF_LITTLE_ENDIAN, &rc);
  if (!h) {
    const int error = errno;
    cupsRasterClose(raster);
    faxLog("ERROR", "cannot create " + partial + (error ? std::string(": ") + std::strerror(error) : std::string()));
    return CUPS_BACKEND_FAILED;
  }
  cups_page_header2_t header;
  int pages = 0;
  bool ok = true;
  std::string refused;
  while (ok && cupsRasterReadHeader2(raster, &header)) {
    BilevelPage page;
    std::string coded;
    refused = refusedHeader(header);
    ok = refused.empty() && readPage(raster, header, page) && codePage(page, coded);
    if (ok) {
      setFaxTags(h, page);
      ok = TIFWriteRaw(h, coded.data(), static_cast<uint32_t>(coded.size())) == TIF_OK;
      ++pages;
    }
  }
  cupsRasterClose(raster);
  if (fd > 0) ::close(fd);
  uint32_t size = 0;
  uint16_t written = 0;
  ok = TIFClose(h, &size, &written) == TIF_OK && ok;
  std::string failure;
  if (!refused.empty()) failure = "the job was not faxed: " + refused;
  else if (ok && pages == 0) failure = "the job was not faxed: it holds no pages";
  else if (!ok || plat::file::replace(partial, target) != plat::file::Status::Ok)
    failure = "the fax pages could not be written to " + target;
  if (!failure.empty()) {
    std::remove(partial.c_str());
    faxLog("ERROR", failure);
    return CUPS_BACKEND_FAILED;
  }
  faxLog("INFO", "wrote " + std::to_string(pages) + " fax pages");
  return CUPS_BACKEND_OK;
}
