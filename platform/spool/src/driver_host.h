#pragma once
// The printer DC's side of a printer with a suite graphics driver: the
// driver loaded from the printer's driver file, one device for the DC, its
// device capabilities from GDIINFO, and the pages drawn on a grey or BGR
// surface and handed to the driver's surface band by band.  The job stream
// the driver writes goes to the spooler as a rendered job.
#include <plat/gfx/surface.h>
#include <plat/spool_dc.h>
#include <plat/spool_ddi.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>
#include <string>

namespace plat::spool {

class DriverHost {
 public:
  // Null when the printer's driver is no graphics driver (or none loads).
  static std::unique_ptr<DriverHost> open(const std::string& printer, const DevSettings& settings);
  // The same with a DEVMODE given whole (public part, and a driver's
  // private part behind it).
  static std::unique_ptr<DriverHost> open(const std::string& printer, const std::vector<uint8_t>& devmode);
  // The public DEVMODE of 220 bytes for the settings.
  static std::vector<uint8_t> devmodeFor(const DevSettings& settings);
  ~DriverHost();
  DriverHost(const DriverHost&) = delete;
  DriverHost& operator=(const DriverHost&) = delete;

  int deviceCaps(int index) const;
  // What the driver told the user of the job (engNoteJob), in order.
  const std::vector<std::string>& jobNotes() const { return engine_.jobNotes; }
  // The page the host draws: the device's imageable area, which a banding
  // surface covers one band at a time.
  int pageWidth() const { return surface_ ? std::max<int>(surface_->sizlBitmap.cx, int(gdi_.ulHorzRes)) : 0; }
  int pageHeight() const { return surface_ ? std::max<int>(surface_->sizlBitmap.cy, int(gdi_.ulVertRes)) : 0; }
  // 24 for a colour device printing in colour (its bands are BGR), else 1.
  int bitsPerPixel() const { return surface_ && surface_->iBitmapFormat == ddi::BMF_24BPP ? 24 : 1; }

  uint32_t startDoc(const std::string& docName);
  // A document whose job stream goes to `sink` instead of a spooler job
  // (the raster filter, already inside one).
  uint32_t startDoc(const std::string& docName, std::function<uint32_t(std::span<const uint8_t>)> sink);
  // New settings inside the document: a new device takes over the job from
  // the old one (DrvResetPDEV) and the document goes on on its surface.
  uint32_t reset(const DevSettings& settings);
  // The drawn page (grey or BGR, the page size) into the driver band by
  // band and out.
  uint32_t sendPage(const gfx::Surface& page);
  uint32_t endDoc();
  void abortDoc();

 private:
  DriverHost() = default;
  void closeJob();
  // The page under the band at `origin` into the band surface.
  void copyBand(const gfx::Surface& page, ddi::POINTL origin);
  // The page from `origin` handed to the driver's DrvCopyBits for the band's
  // rectangle; false when refused.
  bool copySource(const gfx::Surface& page, ddi::POINTL origin, ddi::RECTL rect);

  std::string printer_;
  void* module_ = nullptr;
  ddi::DRVENABLEDATA table_{};
  ddi::ENGDEVICE engine_;
  Handle handle_ = nullptr;  // the printer, and the job's output
  ddi::DHPDEV dev_ = nullptr;
  ddi::SURFOBJ* surface_ = nullptr;
  ddi::GDIINFO gdi_{};
  bool inJob_ = false;
  bool toSink_ = false;
  std::u16string docName_;
  uint32_t jobId_ = 0;
};

}  // namespace plat::spool
