#pragma once
// The renderer's device: one per printer DC, with its settings, paper,
// surface, job output and document state.
#include <plat/spool_ddi.h>
#include <ppd/bpd.h>
#include <rqtnsettings/driver_settings.h>

#include <cstdint>
#include <memory>
#include <string>

#include "output.h"
#include "support.h"

namespace renderer {

inline constexpr uint32_t kDeviceSignature = 0x50534444;

// The paper being printed; lengths in the renderer unit.
struct PaperRecord {
  char16_t formName[32];
  char pageSizeKeyword[32];
  int32_t llx, lly, urx, ury;
  int32_t width, height;
  uint32_t swapped;
  uint16_t pageSizeOption;
};

// Compression codes of the job.
enum : uint8_t { kCodeMh = 1, kCodeMr = 2, kCodeMmr = 3, kCodeJbig = 4 };

struct RendererDevice {
  uint32_t signature = kDeviceSignature;
  rqtn::RQTN_DevMode devmode{};
  AllocList* mem = nullptr;
  plat::ddi::HANDLE printer = nullptr;
  plat::ddi::HDEV hdev = nullptr;
  plat::ddi::HIMAGE module = nullptr;
  std::u16string driverPath;
  rqtn::PrinterData printerData{};
  std::unique_ptr<ppd::BpdImage> bpd;
  uint8_t compression = kCodeMh;
  uint16_t copies = 1;
  PaperRecord paper{};
  uint32_t resolution = 300;  // the DEVMODE's
  uint32_t effective = 300;   // drawn at
  uint32_t nupPercent = 100;
  uint32_t pageCounter = 0;
  bool docStarted = false, pageStarted = false, headerWritten = false, resetInDoc = false, samePaper = false,
       manualFeed = false;
  JobOutput out;
  plat::ddi::SURFOBJ surface{};
  void* bits = nullptr;
  void* palette = nullptr;
  uint32_t signatureEnd = kDeviceSignature;
};

// The device behind a handle, or null (error 87) when a signature is wrong.
RendererDevice* validDevice(void* handle);

// Driver-wide semaphores.
struct DriverLocks {
  plat::ddi::HSEMAPHORE fontTable = nullptr, bpd = nullptr, type1 = nullptr, spare = nullptr;
};
DriverLocks& driverLocks();

// --- BPD access ------------------------------------------------------------------

// The printer's BPD beside its PPD, or the PPD compiled in memory.
std::unique_ptr<ppd::BpdImage> loadRendererBpd(const std::u16string& ppdPath, unsigned fontOrderMode);
uint16_t defaultResolution(const ppd::BpdImage& bpd);
// The first Resolution option whose keyword begins with that number, or 0.
uint32_t resolutionOption(const ppd::BpdImage& bpd, uint32_t dpi);
// The first option of a predefined feature whose keyword or translation is
// `name`; its position in `position`.  0 when none.
uint32_t optionByName(const ppd::BpdImage& bpd, unsigned predefined, std::string_view name, int* position = nullptr);
// The option at a position of the feature at a position (ordinary first,
// then installable); 0 when out of range.
uint32_t featureAt(const ppd::BpdImage& bpd, int feature);
uint32_t optionAt(const ppd::BpdImage& bpd, uint32_t feature, int option);
int positionOf(const ppd::BpdImage& bpd, uint32_t feature);

// --- Settings and paper -----------------------------------------------------------

// Printer data, the DEVMODE and the paper; false when no paper can be had.
bool settleSettings(RendererDevice& dev, const void* callerDevmode);

// --- Job output -------------------------------------------------------------------

bool writeJobHeader(RendererDevice& dev);
void writePageSizeRecords(RendererDevice& dev);
void writeJobControlEnd(RendererDevice& dev);
// Sends the drawn page.  False only when a temporary bitmap cannot be had.
bool sendPage(RendererDevice& dev);

}  // namespace renderer
