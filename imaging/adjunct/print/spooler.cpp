// The window parts' spooler calls through PlatSpool.so, loaded once.
#include "spooler.h"

#include <plat/library.h>
#include <plat/path.h>
#include <plat/spool_dialog_calls.h>
#include <plat/spool_print_calls.h>

#include <cstdio>

namespace adjunct::spooler {

namespace {

// The table of spooler functions is fetched by the first caller; static initialisation makes other
// threads wait for it. A failure is remembered as null and not tried again, so the message below
// appears at most once.
const spool::PrintCalls* calls() {
  static const spool::PrintCalls* loaded = [] {
    // PlatSpool.so lies beside the suite's core library; kept loaded for the
    // process's life, as a linked library would be.
    static plat::Library lib = plat::Library::load(
        plat::path::join(plat::path::moduleFolder(reinterpret_cast<const void*>(&plat::path::moduleFolder)),
                         spool::kLibraryFile));
    auto entry = lib.function<spool::PrintCallsEntry>(spool::kPrintCallsEntry);
    if (!entry) {
      std::fprintf(stderr, "no printers: %s\n", lib.error().c_str());
      return static_cast<const spool::PrintCalls*>(nullptr);
    }
    // The entry function may itself answer null, which the callers treat like a library that could
    // not be loaded.
    return entry();
  }();
  return loaded;
}

// The table of a context's calls; a context was made through it.
const spool::PrintCalls& dcCalls() { return *calls(); }

}  // namespace

void DcDelete::operator()(spool::PrinterDC* dc) const {
  // The context goes back to the library that made it, through the same table, instead of being
  // deleted here.
  if (dc) dcCalls().destroyDc(dc);
}

uint32_t enumPrinters(uint32_t flags, uint32_t level, std::vector<spool::PrinterInfo>& out) {
  // Without the table the caller gets NotSupported and out is left untouched. The query functions
  // below follow the same pattern.
  return calls() ? calls()->enumPrinters(flags, level, out) : spool::error::NotSupported;
}

uint32_t getDefaultPrinter(std::string& name) {
  return calls() ? calls()->getDefaultPrinter(name) : spool::error::NotSupported;
}

uint32_t documentProperties(std::string_view printer, spool::DevSettings& out) {
  return calls() ? calls()->documentProperties(printer, out) : spool::error::NotSupported;
}

uint32_t devicePapers(std::string_view printer, std::vector<uint16_t>& ids, std::vector<spool::PaperSize>& sizes) {
  return calls() ? calls()->devicePapers(printer, ids, sizes) : spool::error::NotSupported;
}

uint32_t createDc(std::string_view printer, const spool::DevSettings* settings, Dc& out) {
  // The old context is destroyed before a new one is asked for, so after a failure the caller
  // never holds a stale one.
  out.reset();
  if (!calls()) return spool::error::NotSupported;
  spool::PrinterDC* dc = nullptr;
  const uint32_t result = calls()->createDc(printer, settings, dc);
  // Ownership is taken whatever the result says, so a context handed back along with an error is
  // still released.
  out.reset(dc);
  return result;
}

// The table holds pointers to member functions, so the context's methods are called without
// linking against the spooler library. These wrappers do not test for a missing table: having a
// context means that it was loaded.
const std::string& printer(const spool::PrinterDC& dc) { return (dc.*dcCalls().printer)(); }
const spool::DevSettings& settings(const spool::PrinterDC& dc) { return (dc.*dcCalls().settings)(); }
int deviceCaps(const spool::PrinterDC& dc, int index) { return (dc.*dcCalls().deviceCaps)(index); }
uint32_t reset(spool::PrinterDC& dc, const spool::DevSettings& s) { return (dc.*dcCalls().reset)(s); }
uint32_t startDoc(spool::PrinterDC& dc, const spool::DocInfo& doc) { return (dc.*dcCalls().startDoc)(doc); }
uint32_t startPage(spool::PrinterDC& dc) { return (dc.*dcCalls().startPage)(); }
uint32_t endPage(spool::PrinterDC& dc) { return (dc.*dcCalls().endPage)(); }
uint32_t endDoc(spool::PrinterDC& dc) { return (dc.*dcCalls().endDoc)(); }
uint32_t abortDoc(spool::PrinterDC& dc) { return (dc.*dcCalls().abortDoc)(); }
plat::gfx::DeviceContext* gfx(spool::PrinterDC& dc) { return (dc.*dcCalls().gfx)(); }

int stretchDIBits(spool::PrinterDC& dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                  const spool::Dib& dib) {
  // The raster operation is fixed to a plain copy, so the source replaces what is on the page.
  return (dc.*dcCalls().stretchDIBits)(dx, dy, dw, dh, sx, sy, sw, sh, dib, plat::gfx::Rop::SrcCopy);
}

int setDIBitsToDevice(spool::PrinterDC& dc, int dx, int dy, int w, int h, int sx, int sy, uint32_t startScan,
                      uint32_t scans, const spool::Dib& dib) {
  // Here one width and height serve both source and target, so nothing is scaled. The scan
  // arguments allow an image to be sent in bands.
  return (dc.*dcCalls().setDIBitsToDevice)(dx, dy, w, h, sx, sy, startScan, scans, dib);
}

plat::gfx::Surface createDIBitmap(const spool::PrinterDC& dc, const spool::Dib& dib) {
  return (dc.*dcCalls().createDIBitmap)(dib);
}

std::unique_ptr<spool::MemoryDC> createCompatibleDC(const spool::PrinterDC& dc) {
  // The memory context is owned by an ordinary unique_ptr and freed by its default deleter, not by
  // DcDelete.
  return (dc.*dcCalls().createCompatibleDC)();
}

bool bitBlt(spool::PrinterDC& dc, int dx, int dy, int w, int h, const spool::MemoryDC& src, int sx, int sy) {
  return (dc.*dcCalls().bitBlt)(dx, dy, w, h, src, sx, sy, plat::gfx::Rop::SrcCopy);
}

plat::gfx::Surface select(spool::MemoryDC& memory, plat::gfx::Surface bitmap) {
  // The bitmap is moved into the call, so a caller that wants to use it afterwards must rely on
  // what the context or the returned surface gives back.
  return (memory.*dcCalls().select)(std::move(bitmap));
}

}  // namespace adjunct::spooler
