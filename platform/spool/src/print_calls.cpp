// The table of a printing library's calls (see <plat/spool_print_calls.h>).
#include <plat/export.h>
#include <plat/spool_print_calls.h>

#include <memory>

namespace {

namespace spool = plat::spool;

// Bridges the owning pointer that PrinterDC::create fills to the raw pointer the table hands out.
// create empties its output first, so on an error `out` becomes null; on success the caller owns
// the object and gives it back through destroyDc.
uint32_t createDc(std::string_view printer, const spool::DevSettings* settings, spool::PrinterDC*& out) {
  std::unique_ptr<spool::PrinterDC> dc;
  const uint32_t result = spool::PrinterDC::create(printer, settings, dc);
  out = dc.release();
  return result;
}

// Frees what createDc handed out; a null pointer is harmless to delete.
void destroyDc(spool::PrinterDC* dc) { delete dc; }

}  // namespace

NV_ENTRY const plat::spool::PrintCalls* NvSpoolPrintCalls() {
  using DC = spool::PrinterDC;
  // Built once, on the first call, and kept as a static, so the returned pointer stays valid
  // afterwards. The initialisers go by position and must follow the field order of PrintCalls.
  static const spool::PrintCalls calls{spool::enumPrinters, spool::getDefaultPrinter, spool::documentProperties,
                                       spool::devicePapers, createDc, destroyDc,
                                       &DC::printer, &DC::settings, &DC::deviceCaps, &DC::reset, &DC::startDoc,
                                       &DC::startPage, &DC::endPage, &DC::endDoc, &DC::abortDoc, &DC::gfx,
                                       &DC::stretchDIBits, &DC::setDIBitsToDevice, &DC::createDIBitmap,
                                       &DC::createCompatibleDC, &DC::bitBlt, &spool::MemoryDC::select};
  return &calls;
}
