// The printer drawing context: raster pages at the device's resolution,
// DIB transfers, and documents written as PDF files of those pages.
#include <plat/bytes.h>
#include <plat/gfx/cairo_library.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/spool_dc.h>
#include <plat/spool_raster.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "driver_host.h"
#include "internal.h"

namespace plat::spool {

namespace {

int roundHalfUp(double v) { return static_cast<int>(v + 0.5); }

// A bitmap checked for reading: its rows and colours.
struct DibReader {
  int width = 0;
  int height = 0;  // rows of the whole bitmap
  bool bottomUp = true;
  int bpp = 0;
  size_t stride = 0;
  std::array<gfx::Rgb, 256> colours{};
  const uint8_t* bits = nullptr;
  size_t rowsHeld = 0;  // rows the bits span holds

  // The pixel x of the held row `row` (0 = the first row in memory).
  gfx::Rgb at(size_t row, int x) const {
    // Nothing is checked here, so callers must keep `row` below rowsHeld and `x` inside the width.
    // The leftmost pixel sits in the highest bits of a byte: at 1 bpp, x = 10 reads byte 1 shifted
    // right by 5; at 4 bpp, x = 3 reads the low half of byte 1. 24-bit pixels lie in memory as
    // blue, green, red.
    const uint8_t* r = bits + row * stride;
    switch (bpp) {
      case 1:
        return colours[(r[x >> 3] >> (7 - (x & 7))) & 1];
      case 4:
        return colours[(x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4)];
      case 8:
        return colours[r[x]];
      default:
        return gfx::Rgb{r[3 * x + 2], r[3 * x + 1], r[3 * x]};
    }
  }
};

// Checks a bitmap and how many rows its bits hold; false for what no
// transfer takes.
bool readerOf(const Dib& dib, DibReader& out, size_t rowsWanted) {
  // Fills `out` with a view into the caller's bits, not a copy, so the Dib's memory must outlive
  // the reader. `rowsWanted` may be less than the bitmap's height, as when setDIBitsToDevice is
  // given one band of scans.
  const BitmapInfoHeader& h = dib.header;
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != 0) return false;
  if (rowsWanted == 0) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  // INT32_MIN has no positive counterpart, so the negation for top-down heights below would
  // overflow.
  if (h.biHeight == INT32_MIN || h.biWidth > (1 << 20)) return false;
  out.width = h.biWidth;
  out.height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
  out.bottomUp = h.biHeight > 0;
  out.bpp = h.biBitCount;
  // Rows are padded to whole 32-bit words: 10 pixels at 24 bpp are 240 bits, which rounds up to 8
  // words or 32 bytes.
  out.stride = ((size_t(out.width) * out.bpp + 31) / 32) * 4;
  out.bits = dib.bits.data();
  // Divides the size of the bits instead of multiplying rows by stride, so a huge `rowsWanted`
  // cannot wrap around. Only whole rows count; a shorter last row is treated as absent and the
  // bitmap is refused.
  out.rowsHeld = std::min(rowsWanted, dib.bits.size() / out.stride);
  if (out.rowsHeld < rowsWanted || !out.bits) return false;
  // Black stands in for palette entries the bitmap leaves out, so any index a pixel can hold finds
  // a colour in the table.
  out.colours.fill(gfx::kBlack);
  if (out.bpp <= 8) {
    const size_t n = std::min<size_t>(dib.colours.size(), size_t(1) << out.bpp);
    for (size_t i = 0; i < n; ++i) out.colours[i] = {dib.colours[i].red, dib.colours[i].green, dib.colours[i].blue};
  }
  return true;
}

// The rows of a whole bitmap (0 for a height no transfer takes).
size_t dibRows(const Dib& dib) {
  // Widened to 64 bits before the sign is dropped, so even INT32_MIN can be negated. The 0
  // returned for unusable heights makes readerOf refuse the bitmap.
  const int64_t h = dib.header.biHeight;
  const int64_t rows = h > 0 ? h : -h;
  return rows > 0 && rows <= (1 << 20) ? size_t(rows) : 0;
}

// Writes without clipping; callers must have checked x and y against the surface. Colours are
// reduced to their luma on a grey page.
void putPixel(gfx::Surface& s, int x, int y, gfx::Rgb c) {
  uint8_t* row = s.row(y);
  if (s.format() == gfx::PixelFormat::Bgr24) {
    row[3 * x] = c.b;
    row[3 * x + 1] = c.g;
    row[3 * x + 2] = c.r;
  } else if (s.format() == gfx::PixelFormat::Grey8) {
    row[x] = c.luma();
  } else {
    s.setPixel(x, y, c);
  }
}

// Sizes in device pixels: phys is the whole sheet, off the unprintable margin at the left and top,
// and Res the printable area that a page surface covers. The resolution and zero offsets given
// here stay in force for printers that are not file printers, since create only overwrites them
// for those.
struct Geometry {
  int xDpi = 300, yDpi = 300;
  int physW = 0, physH = 0, offX = 0, offY = 0, horzRes = 0, vertRes = 0;
};

// True when the file's last bytes hold a PDF's end mark ("%%EOF").
bool endsWithPdfEnd(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char tail[32] = {};
  // Seeking back from the end fails when the file is shorter than the buffer; the search then
  // covers the file from its start.
  if (std::fseek(f, -long(sizeof tail), SEEK_END) != 0) std::fseek(f, 0, SEEK_SET);
  const size_t n = std::fread(tail, 1, sizeof tail, f);
  std::fclose(f);
  return std::string_view(tail, n).find("%%EOF") != std::string_view::npos;
}

}  // namespace

// What a context holds between calls. `dc` is set exactly while a page is open. While inDoc is
// true, `pdf` tells the two kinds of job apart: non-null means pages go into a PDF, null means the
// driver host carries the job. The page and document methods rely on this test, so `pdf` must be
// null whenever no PDF is open.
struct PrinterDC::State {
  std::string printer;
  bool file = false;
  FilePrinter filePrinter;
  std::string queue;
  DevSettings settings;
  uint32_t rasterCaps = kRcAll;
  bool colour = true;
  Geometry g;
  // The document.
  bool inDoc = false;
  std::string docName;
  std::string target;   // the file the PDF ends in ("" for CUPS)
  std::string pdfPath;  // where it is written meanwhile
  cairo_surface_t* pdf = nullptr;
  int pages = 0;
  // The page.
  gfx::Surface page;
  std::unique_ptr<gfx::DeviceContext> dc;
  // A printer with a suite graphics driver: the driver draws the job.
  std::unique_ptr<DriverHost> host;

  void computeGeometry() {
    // A known paper id overrides the width and length that came with the settings; only the
    // user-defined size keeps them.
    int32_t w = settings.paperWidth, l = settings.paperLength;
    if (const Paper* p = paperById(settings.paperId); p && settings.paperId != kPaperUser) {
      w = p->width;
      l = p->length;
    }
    settings.paperWidth = w;
    settings.paperLength = l;
    // Swaps the local copies only. The settings keep the unrotated size, so calling this again
    // after a reset does not turn the sheet twice.
    if (settings.orientation == kLandscape) std::swap(w, l);
    // Paper sizes are in tenths of a millimetre, 254 to the inch. A sheet of 2100 by 2970 at 300
    // dpi becomes 2480 by 3508 pixels.
    g.physW = std::max(1, roundHalfUp(w * double(g.xDpi) / 254.0));
    g.physH = std::max(1, roundHalfUp(l * double(g.yDpi) / 254.0));
    // The margin is taken off both sides, although only the left and top offsets are stored. The
    // floor of 1 keeps a surface possible when the margins exceed the sheet.
    g.horzRes = std::max(1, g.physW - 2 * g.offX);
    g.vertRes = std::max(1, g.physH - 2 * g.offY);
  }

  // False when the PDF could not be written whole.  Its last objects and
  // its trailer go out as it is finished, through a buffered file whose
  // failed last write cairo does not report: a disk that fills then leaves
  // a file that does not end with the trailer's end mark.
  bool closePdf() {
    // With no PDF open there is nothing to lose, so this counts as success. Otherwise the order
    // matters: finishing flushes the output and may set the error, the status must be read before
    // the surface is destroyed, and the file can be checked only once it is complete.
    if (!pdf) return true;
    cairo_surface_finish(pdf);
    const bool written = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    pdf = nullptr;
    return written && endsWithPdfEnd(pdfPath);
  }
};

namespace {

bool validSize(const DevSettings& s) {
  // User-defined sizes must lie between 10 and 50000 tenths of a millimetre, that is 1 mm to 5 m a
  // side, which also bounds the pixel sizes computed from them. Other ids must be in the paper
  // table; their width and length are not looked at, as computeGeometry replaces them.
  if (s.paperId == kPaperUser) return s.paperWidth >= 10 && s.paperLength >= 10 && s.paperWidth <= 50000 &&
                                      s.paperLength <= 50000;
  return paperById(s.paperId) != nullptr;
}

// Writes the page into the PDF at the printable area's place on the sheet.
bool writePdfPage(PrinterDC::State& st) {
  const gfx::Surface& page = st.page;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width(), page.height());
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  cairo_surface_flush(image);
  uint8_t* data = cairo_image_surface_get_data(image);
  // Cairo chooses its own row length, so rows are found through this stride and not through width
  // times 4.
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < page.height(); ++y) {
    const uint8_t* src = page.row(y);
    auto* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    if (page.format() == gfx::PixelFormat::Bgr24) {
      for (int x = 0; x < page.width(); ++x)
        dst[x] = 0xFF000000u | plat::bytes::le24(src + 3 * x);
    } else {
      // Multiplying repeats the grey value in all three channels: 0x80 becomes 0x808080.
      for (int x = 0; x < page.width(); ++x) dst[x] = 0xFF000000u | (uint32_t(src[x]) * 0x010101u);
    }
  }
  // Cairo has to be told that the pixels were changed behind its back before the image is used as
  // a source.
  cairo_surface_mark_dirty(image);
  // The sheet in points, 72 to the inch: 2480 pixels at 300 dpi are 595.2 points. It is set before
  // anything is drawn on the page, so each page can have its own size after a reset between pages.
  const double wPt = st.g.physW * 72.0 / st.g.xDpi, hPt = st.g.physH * 72.0 / st.g.yDpi;
  cairo_pdf_surface_set_size(st.pdf, wPt, hPt);
  cairo_t* cr = cairo_create(st.pdf);
  // From here one user unit is one device pixel, so the image and its offsets are placed in
  // pixels. The whole sheet is first painted white, margins included.
  cairo_scale(cr, 72.0 / st.g.xDpi, 72.0 / st.g.yDpi);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, image, st.g.offX, st.g.offY);
  // Nearest sampling keeps the page's pixels as they are instead of blending neighbours.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_show_page(cr);
  // Errors stick to a cairo context, so one look at the end covers all the drawing calls above.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  return ok;
}

// True when the printer is a suite printer whose queue renders jobs through
// the raster filter with its graphics driver.
bool queueDriverRenders(const std::string& printer) {
  Handle h = nullptr;
  // A printer that cannot be opened, or whose driver cannot be read, counts as not rendered by a
  // driver; sendToQueue then leaves the copies to CUPS.
  if (openPrinter(printer, h) != error::Ok) return false;
  DriverInfo info;
  const bool renders = getPrinterDriver(h, 2, info) == error::Ok && detail::filterRenders(info);
  closePrinter(h);
  return renders;
}

// Hands a finished PDF to the printer's CUPS queue.
uint32_t sendToQueue(const PrinterDC::State& st) {
  // The whole PDF is read into memory before the server is contacted, so an unreadable file fails
  // without creating a job.
  std::vector<uint8_t> bytes;
  if (file::readWhole(st.pdfPath, bytes) != file::Status::Ok) return error::WriteFault;
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  cups_option_t* options = nullptr;
  int count = 0;
  // A queue whose raster filter renders with the printer's graphics driver
  // gets the DC's DEVMODE whole, and the driver makes its copies: CUPS then
  // makes none of its own.
  const bool driverRenders = queueDriverRenders(st.printer);
  // CUPS is asked for one copy when the driver makes them, otherwise the copies would multiply: 3
  // from the driver times 3 from CUPS would print 9. Without the driver, a count below 1 is sent
  // as 1.
  const std::string copies = std::to_string(driverRenders ? 1 : std::max<int>(1, st.settings.copies));
  count = cupsAddOption("copies", copies.c_str(), count, &options);
  std::string devmode;
  if (driverRenders) {
    devmode = devmodeOptionText(DriverHost::devmodeFor(st.settings));
    count = cupsAddOption(kDevmodeOption, devmode.c_str(), count, &options);
  }
  if (!driverRenders && st.settings.copies > 1) {
    count = cupsAddOption("multiple-document-handling",
                          st.settings.collate ? "separate-documents-collated-copies"
                                              : "separate-documents-uncollated-copies",
                          count, &options);
  }
  const std::string title = st.docName.empty() ? "Untitled" : st.docName;
  const int id = cupsCreateJob(http.get(), st.queue.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id <= 0) return error::AccessDenied;
  if (cupsStartDocument(http.get(), st.queue.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    // The job already exists on the server at this point, so each failure from here to the end of
    // the data cancels it rather than leaving it in the queue without a full document.
    cupsCancelJob2(http.get(), st.queue.c_str(), id, 0);
    return error::AccessDenied;
  }
  if (cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http.get(), st.queue.c_str(), id, 0);
    return error::WriteFault;
  }
  // The IPP success codes go up to this one; anything above is an error from the server.
  return cupsFinishDocument(http.get(), st.queue.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE ? error::Ok
                                                                                           : error::WriteFault;
}

}  // namespace

PrinterDC::PrinterDC(std::unique_ptr<State> state) : state_(std::move(state)) {}

PrinterDC::~PrinterDC() {
  // The raw channel is looked up by this object's address, so it is dropped while the address is
  // still valid. An unfinished document is then aborted, which also removes its temporary PDF.
  detail::dropRawChannel(this);
  if (state_->inDoc) abortDoc();
}

// Builds the complete state before making the object, so a failure leaves `out` empty. The
// printer's own settings are read even when the caller passes some, which makes an unusable
// printer name fail here.
uint32_t PrinterDC::create(std::string_view printer, const DevSettings* settings, std::unique_ptr<PrinterDC>& out) {
  out.reset();
  auto st = std::make_unique<State>();
  st->printer = std::string(printer);
  DevSettings current;
  if (uint32_t err = documentProperties(printer, current)) return err;
  if (getFilePrinter(printer, st->filePrinter) == error::Ok) {
    st->file = true;
    st->g.xDpi = int(st->filePrinter.xDpi);
    st->g.yDpi = int(st->filePrinter.yDpi);
    // The offsets are capped before the conversion to int, which keeps doubling them in
    // computeGeometry within range.
    st->g.offX = int(std::min<uint32_t>(st->filePrinter.offsetX, 10000));
    st->g.offY = int(std::min<uint32_t>(st->filePrinter.offsetY, 10000));
    st->rasterCaps = st->filePrinter.rasterCaps | kRcBitBlt;
    st->colour = st->filePrinter.colour;
  } else {
    bool suite = false;
    detail::findPrinter(printer, st->queue, suite);
  }
  st->settings = settings ? *settings : current;
  if (!validSize(st->settings)) return error::InvalidParameter;
  if (st->settings.orientation != kLandscape) st->settings.orientation = kPortrait;
  if (!st->colour) st->settings.color = kMonochrome;
  st->settings.deviceName = st->printer;
  st->computeGeometry();
  // Opened last, because the driver receives the settings after they were checked and normalised.
  // File printers never get a host and always print through the PDF path.
  if (!st->file) st->host = DriverHost::open(st->printer, st->settings);
  // A graphics driver prints in colour only on a colour device asked for
  // colour (its surface is then 24-bit); a colour device printing in
  // monochrome may still be reset to colour.
  if (st->host) {
    st->colour = st->host->deviceCaps(caps::NumColors) > 2;
    if (st->host->bitsPerPixel() != 24) st->settings.color = kMonochrome;
  }
  out.reset(new PrinterDC(std::move(st)));
  return error::Ok;
}

const std::string& PrinterDC::printer() const { return state_->printer; }
const DevSettings& PrinterDC::settings() const { return state_->settings; }

int PrinterDC::deviceCaps(int index) const {
  const Geometry& g = state_->g;
  const bool mono = state_->settings.color == kMonochrome;
  // With a driver, the driver's device answers every index; the values below describe only pages
  // rastered here. For these, sizes in millimetres come from pixels: 2480 at 300 dpi gives 210.
  if (state_->host) return state_->host->deviceCaps(index);
  switch (index) {
    case caps::HorzSize: return roundHalfUp(g.horzRes * 25.4 / g.xDpi);
    case caps::VertSize: return roundHalfUp(g.vertRes * 25.4 / g.yDpi);
    case caps::HorzRes: return g.horzRes;
    case caps::VertRes: return g.vertRes;
    case caps::BitsPixel: return mono ? 8 : 24;
    case caps::NumColors: return mono ? 256 : -1;
    case caps::RasterCaps: return int(state_->rasterCaps);
    case caps::LogPixelsX: return g.xDpi;
    case caps::LogPixelsY: return g.yDpi;
    case caps::PhysicalWidth: return g.physW;
    case caps::PhysicalHeight: return g.physH;
    case caps::PhysicalOffsetX: return g.offX;
    case caps::PhysicalOffsetY: return g.offY;
    default: return 0;
  }
}

uint32_t PrinterDC::reset(const DevSettings& settings) {
  // The open page has a surface of the old size and colour format, so settings can change only
  // between pages.
  if (state_->dc) return error::InvalidParameter;
  if (!validSize(settings)) return error::InvalidParameter;
  // Starts from the current settings and takes over only the fields listed, so the device name and
  // anything else the caller's structure holds is ignored. Colour is taken only on a device that
  // has it.
  DevSettings s = state_->settings;
  s.paperId = settings.paperId;
  s.paperWidth = settings.paperWidth;
  s.paperLength = settings.paperLength;
  s.orientation = settings.orientation == kLandscape ? kLandscape : kPortrait;
  s.copies = settings.copies;
  s.collate = settings.collate;
  if (state_->colour) s.color = settings.color == kMonochrome ? kMonochrome : kColour;
  // Inside a document printed through the driver, the driver's device is
  // replaced and carries the job on; outside one, the driver starts afresh.
  const bool driverJob = state_->host && state_->inDoc && !state_->pdf;
  if (driverJob) {
    // The driver is asked before anything is stored; if it refuses, the context keeps its old
    // settings and geometry.
    if (uint32_t err = state_->host->reset(s)) return err;
  }
  state_->settings = s;
  state_->computeGeometry();
  if (state_->host && !driverJob) state_->host = DriverHost::open(state_->printer, state_->settings);
  // The driver's device says whether the pages are in colour.
  if (state_->host && state_->host->bitsPerPixel() != 24) state_->settings.color = kMonochrome;
  return error::Ok;
}

uint32_t PrinterDC::startDoc(const DocInfo& doc) {
  State& st = *state_;
  if (st.inDoc) return error::InvalidParameter;
  // An explicit output file bypasses the driver and is written as a PDF. Here `pdf` stays null,
  // which marks the job as the driver's for the later calls.
  if (st.host && doc.outputFile.empty()) {
    if (uint32_t err = st.host->startDoc(doc.docName)) return err;
    st.docName = doc.docName;
    st.pages = 0;
    st.inDoc = true;
    return error::Ok;
  }
  // The caller's file wins over the file printer's configured output. If both are empty, the
  // finished PDF goes to the CUPS queue, which must then be known.
  st.target = !doc.outputFile.empty() ? doc.outputFile : (st.file ? st.filePrinter.output : std::string());
  if (st.target.empty() && st.queue.empty()) return error::InvalidPrinterName;
  // The PDF grows beside its file (or in the temporary folder for CUPS), so
  // that a failed or aborted document never leaves a part behind.
  const std::string folder = st.target.empty() ? std::string(P_tmpdir) : path::folderOf(st.target);
  if (!folder.empty()) path::ensureFolder(folder);
  file::File temp;
  if (file::createTemp(folder.empty() ? std::string(".") : folder, ".nvprint", st.pdfPath, temp) !=
      file::Status::Ok) {
    return error::AccessDenied;
  }
  temp = file::File{};
  // The size given here is only a start; writePdfPage sets the real one before drawing each page.
  st.pdf = cairo_pdf_surface_create(st.pdfPath.c_str(), 612, 792);
  if (cairo_surface_status(st.pdf) != CAIRO_STATUS_SUCCESS) {
    st.closePdf();
    file::remove(st.pdfPath);
    return error::AccessDenied;
  }
  cairo_pdf_surface_set_metadata(st.pdf, CAIRO_PDF_METADATA_TITLE, doc.docName.c_str());
  st.docName = doc.docName;
  st.pages = 0;
  st.inDoc = true;
  return error::Ok;
}

uint32_t PrinterDC::startPage() {
  State& st = *state_;
  if (!st.inDoc) return error::NoStartDoc;
  if (st.dc) return error::InvalidParameter;
  const auto format = st.settings.color == kMonochrome ? gfx::PixelFormat::Grey8 : gfx::PixelFormat::Bgr24;
  // In a driver job the page must match the driver's own device in size and depth, as sendPage
  // receives this surface. In a PDF job it covers the printable area.
  if (st.host && !st.pdf) {
    const auto hostFormat = st.host->bitsPerPixel() == 24 ? gfx::PixelFormat::Bgr24 : gfx::PixelFormat::Grey8;
    st.page = gfx::Surface::create(st.host->pageWidth(), st.host->pageHeight(), hostFormat);
  } else {
    st.page = gfx::Surface::create(st.g.horzRes, st.g.vertRes, format);
  }
  // The document stays open when the surface cannot be made, and `dc` stays null, so no page
  // counts as begun.
  if (!st.page) return error::NotEnoughMemory;
  st.dc = std::make_unique<gfx::DeviceContext>(st.page);
  return error::Ok;
}

uint32_t PrinterDC::endPage() {
  State& st = *state_;
  if (!st.dc) return error::NoStartDoc;
  const bool ok = st.host && !st.pdf ? st.host->sendPage(st.page) == error::Ok : writePdfPage(st);
  // The page is closed whether or not it was written, so after a failure the caller can still
  // start another page or end the document. Only pages that went out are counted.
  st.dc.reset();
  st.page = gfx::Surface{};
  if (!ok) return error::WriteFault;
  ++st.pages;
  return error::Ok;
}

uint32_t PrinterDC::endDoc() {
  State& st = *state_;
  if (!st.inDoc) return error::NoStartDoc;
  // A page left open is finished first, while inDoc and `pdf` still describe the job.
  if (st.dc) endPage();
  st.inDoc = false;
  if (st.host && !st.pdf) return st.host->endDoc();
  const bool ok = st.closePdf();
  uint32_t err = ok ? error::Ok : error::WriteFault;
  if (err == error::Ok) {
    // The finished PDF takes the target's place only after closePdf has found it whole, so a
    // failed job leaves an existing target as it was.
    if (!st.target.empty()) err = file::replace(st.pdfPath, st.target) == file::Status::Ok ? error::Ok : error::WriteFault;
    else err = sendToQueue(st);
  }
  // After a successful replace the temporary name is no longer ours to remove. In the other cases,
  // a failure or a PDF handed to the queue, the file is still there and is deleted.
  if (err != error::Ok || st.target.empty()) file::remove(st.pdfPath);
  return err;
}

uint32_t PrinterDC::abortDoc() {
  State& st = *state_;
  if (!st.inDoc) return error::NoStartDoc;
  // Drops the open page undrawn, then either tells the driver or closes and deletes the temporary
  // PDF. The target file has not been touched by then.
  st.dc.reset();
  st.page = gfx::Surface{};
  st.inDoc = false;
  if (st.host && !st.pdf) {
    st.host->abortDoc();
    return error::Ok;
  }
  // The result does not matter here, but the call does: it frees the surface and sets `pdf` back
  // to null, so the next document is not mistaken for a PDF job.
  st.closePdf();
  file::remove(st.pdfPath);
  return error::Ok;
}

bool PrinterDC::inDocument() const { return state_->inDoc; }
bool PrinterDC::inPage() const { return state_->dc != nullptr; }
int PrinterDC::pagesDone() const { return state_->pages; }
gfx::Surface* PrinterDC::page() { return state_->dc ? &state_->page : nullptr; }
gfx::DeviceContext* PrinterDC::gfx() { return state_->dc.get(); }

int PrinterDC::stretchDIBits(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const Dib& dib,
                             gfx::Rop rop) {
  State& st = *state_;
  if (!st.dc || rop != gfx::Rop::SrcCopy || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return kGdiError;
  DibReader r;
  if (!readerOf(dib, r, dibRows(dib))) return kGdiError;
  // The source rectangle's top row, counted from the top of the bitmap.
  const int64_t top = r.bottomUp ? int64_t(r.height) - sy - sh : sy;
  gfx::Surface& page = st.page;
  const int y0 = std::max(0, dy), y1 = std::min(page.height(), dy + dh);
  const int x0 = std::max(0, dx), x1 = std::min(page.width(), dx + dw);
  std::vector<int> columns;
  columns.reserve(size_t(std::max(0, x1 - x0)));
  // Maps the centre of each destination pixel to a source column, in whole numbers. Stretching 2
  // columns to 4 gives 0, 0, 1, 1. The columns are the same for every row, so they are worked out
  // once; they count from dx, not from the clipped x0, so clipping does not shift the picture.
  for (int x = x0; x < x1; ++x) columns.push_back(sx + int((int64_t(x - dx) * 2 + 1) * sw / (int64_t(dw) * 2)));
  for (int y = y0; y < y1; ++y) {
    const int64_t line = top + (int64_t(y - dy) * 2 + 1) * sh / (int64_t(dh) * 2);
    // Parts of the source rectangle outside the bitmap leave the page as it was.
    if (line < 0 || line >= r.height) continue;
    const size_t row = r.bottomUp ? size_t(r.height - 1 - line) : size_t(line);
    for (int x = x0; x < x1; ++x) {
      const int c = columns[size_t(x - x0)];
      if (c < 0 || c >= r.width) continue;
      putPixel(page, x, y, r.at(row, c));
    }
  }
  // Reports the full destination height, even when clipping left some or all rows undrawn.
  return dh;
}

int PrinterDC::setDIBitsToDevice(int dx, int dy, int w, int h, int sx, int sy, uint32_t startScan, uint32_t scans,
                                 const Dib& dib) {
  State& st = *state_;
  if (!st.dc || w <= 0 || h <= 0 || scans == 0) return kGdiError;
  DibReader r;
  // The bits need to hold only the band of `scans` rows, the first of which is line startScan of
  // the whole bitmap.
  if (!readerOf(dib, r, scans)) return kGdiError;
  gfx::Surface& page = st.page;
  int set = 0;
  for (int j = 0; j < h; ++j) {
    // The bitmap line of this destination row: from the bottom for
    // bottom-up bitmaps, from the top otherwise.
    const int64_t line = r.bottomUp ? int64_t(sy) + h - 1 - j : int64_t(sy) + j;
    if (line < int64_t(startScan) || line >= int64_t(startScan) + scans || line >= r.height) continue;
    const size_t memRow = size_t(line - startScan);
    // Counted before the page is checked, so lines that fall off the page still belong to the
    // returned count.
    ++set;
    const int y = dy + j;
    if (y < 0 || y >= page.height()) continue;
    for (int i = 0; i < w; ++i) {
      const int x = dx + i, c = sx + i;
      if (x < 0 || x >= page.width() || c < 0 || c >= r.width) continue;
      putPixel(page, x, y, r.at(memRow, c));
    }
  }
  return set;
}

// Converts the bitmap to a surface in the colour format of the current settings, top row first
// whatever the order in memory. No page needs to be open. An empty surface is returned for a
// bitmap readerOf refuses or when the surface cannot be made.
gfx::Surface PrinterDC::createDIBitmap(const Dib& dib) const {
  DibReader r;
  if (!readerOf(dib, r, dibRows(dib))) return {};
  const auto format =
      state_->settings.color == kMonochrome ? gfx::PixelFormat::Grey8 : gfx::PixelFormat::Bgr24;
  gfx::Surface s = gfx::Surface::create(r.width, r.height, format);
  if (!s) return s;
  for (int y = 0; y < r.height; ++y) {
    const size_t row = r.bottomUp ? size_t(r.height - 1 - y) : size_t(y);
    for (int x = 0; x < r.width; ++x) putPixel(s, x, y, r.at(row, x));
  }
  return s;
}

std::unique_ptr<MemoryDC> PrinterDC::createCompatibleDC() const { return std::make_unique<MemoryDC>(); }

bool PrinterDC::bitBlt(int dx, int dy, int w, int h, const MemoryDC& src, int sx, int sy, gfx::Rop rop) {
  // Needs an open page and a bitmap selected into the source; a fresh memory context has to get
  // one through select first.
  if (!state_->dc || !src.bitmap().valid()) return false;
  return state_->dc->bitBlt(dx, dy, w, h, src.bitmap(), sx, sy, rop);
}

gfx::Surface MemoryDC::select(gfx::Surface bitmap) {
  // Takes ownership of the new bitmap and hands the old one to the caller. The old one is moved
  // out first, as the assignment would otherwise overwrite it.
  gfx::Surface previous = std::move(bitmap_);
  bitmap_ = std::move(bitmap);
  return previous;
}

}  // namespace plat::spool
