#pragma once
// The spooler as the window parts call it: PlatSpool.so is loaded on the
// first call, so the printing system's libraries load when something is
// printed or the printers are listed, not when the library starts.  Without
// the spooler the calls answer NotSupported and no context is made.
#include <plat/spool.h>
#include <plat/spool_dc.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace adjunct::spooler {

namespace spool = plat::spool;

struct DcDelete {
  void operator()(spool::PrinterDC* dc) const;
};
using Dc = std::unique_ptr<spool::PrinterDC, DcDelete>;

uint32_t enumPrinters(uint32_t flags, uint32_t level, std::vector<spool::PrinterInfo>& out);
uint32_t getDefaultPrinter(std::string& name);
uint32_t documentProperties(std::string_view printer, spool::DevSettings& out);
uint32_t devicePapers(std::string_view printer, std::vector<uint16_t>& ids, std::vector<spool::PaperSize>& sizes);
uint32_t createDc(std::string_view printer, const spool::DevSettings* settings, Dc& out);

// The context's calls (a context exists only once the spooler is loaded).
const std::string& printer(const spool::PrinterDC& dc);
const spool::DevSettings& settings(const spool::PrinterDC& dc);
int deviceCaps(const spool::PrinterDC& dc, int index);
uint32_t reset(spool::PrinterDC& dc, const spool::DevSettings& settings);
uint32_t startDoc(spool::PrinterDC& dc, const spool::DocInfo& doc);
uint32_t startPage(spool::PrinterDC& dc);
uint32_t endPage(spool::PrinterDC& dc);
uint32_t endDoc(spool::PrinterDC& dc);
uint32_t abortDoc(spool::PrinterDC& dc);
plat::gfx::DeviceContext* gfx(spool::PrinterDC& dc);
int stretchDIBits(spool::PrinterDC& dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                  const spool::Dib& dib);
int setDIBitsToDevice(spool::PrinterDC& dc, int dx, int dy, int w, int h, int sx, int sy, uint32_t startScan,
                      uint32_t scans, const spool::Dib& dib);
plat::gfx::Surface createDIBitmap(const spool::PrinterDC& dc, const spool::Dib& dib);
std::unique_ptr<spool::MemoryDC> createCompatibleDC(const spool::PrinterDC& dc);
bool bitBlt(spool::PrinterDC& dc, int dx, int dy, int w, int h, const spool::MemoryDC& src, int sx, int sy);
plat::gfx::Surface select(spool::MemoryDC& memory, plat::gfx::Surface bitmap);

}  // namespace adjunct::spooler
