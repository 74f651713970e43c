#pragma once
// The spooler's calls that a printing library makes (the printer list, a
// printer's settings and papers, and the printer context), as one table that
// PlatSpool.so exports under a plain name.  A library that loads PlatSpool.so
// on its first print call never loads the printing system at its start.
#include <plat/spool.h>
#include <plat/spool_dc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::spool {

struct PrintCalls {
  uint32_t (*enumPrinters)(uint32_t flags, uint32_t level, std::vector<PrinterInfo>& out);
  uint32_t (*getDefaultPrinter)(std::string& name);
  uint32_t (*documentProperties)(std::string_view printer, DevSettings& out);
  uint32_t (*devicePapers)(std::string_view printer, std::vector<uint16_t>& ids, std::vector<PaperSize>& sizes);
  // A context the caller ends with destroyDc.
  uint32_t (*createDc)(std::string_view printer, const DevSettings* settings, PrinterDC*& out);
  void (*destroyDc)(PrinterDC* dc);
  const std::string& (PrinterDC::*printer)() const;
  const DevSettings& (PrinterDC::*settings)() const;
  int (PrinterDC::*deviceCaps)(int index) const;
  uint32_t (PrinterDC::*reset)(const DevSettings& settings);
  uint32_t (PrinterDC::*startDoc)(const DocInfo& doc);
  uint32_t (PrinterDC::*startPage)();
  uint32_t (PrinterDC::*endPage)();
  uint32_t (PrinterDC::*endDoc)();
  uint32_t (PrinterDC::*abortDoc)();
  gfx::DeviceContext* (PrinterDC::*gfx)();
  int (PrinterDC::*stretchDIBits)(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const Dib& dib,
                                  gfx::Rop rop);
  int (PrinterDC::*setDIBitsToDevice)(int dx, int dy, int w, int h, int sx, int sy, uint32_t startScan, uint32_t scans,
                                      const Dib& dib);
  gfx::Surface (PrinterDC::*createDIBitmap)(const Dib& dib) const;
  std::unique_ptr<MemoryDC> (PrinterDC::*createCompatibleDC)() const;
  bool (PrinterDC::*bitBlt)(int dx, int dy, int w, int h, const MemoryDC& src, int sx, int sy, gfx::Rop rop);
  gfx::Surface (MemoryDC::*select)(gfx::Surface bitmap);
};

inline constexpr const char* kPrintCallsEntry = "NvSpoolPrintCalls";
using PrintCallsEntry = const PrintCalls* (*)();

}  // namespace plat::spool
