#pragma once
// Taking a page from the device for the final scan and the file-mapping
// scan: the scan settings as the device's scan parameters, the page
// request, the band loop that fills a page to its lines with blank paper
// where the device sends none, and the set-up of a page the device
// delivers turned.
#include <scanhost/part_libraries.h>

#include <scanner/records.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace scanhost {

struct Host;

// What a scan's settings select in the table: the type entry, its
// resolution entry, its device record, and the page's width and height.
struct ScanSelection {
  const scanner::ScanTypeEntry* entry = nullptr;
  const scanner::ScanResEntry* resolution = nullptr;
  const PtlTypeCap* cap = nullptr;
  uint8_t paperType = 0;
  uint32_t width = 0, height = 0;
  uint8_t type() const { return entry->ImageType; }
  uint32_t bytesPerLine() const { return scanner::GetBytesPerLine(entry->BitDepth, width); }
};
// False when an index of the settings names nothing, or the area is empty
// or inverted.
bool SelectScan(const Host& host, const scanner::ScanParaBlock& settings, ScanSelection& out);

// Fills the device's scan parameters from the settings (FinalPass 0).
PtlScanPara* DevIfSetScanPara(const Host& host, PtlScanPara* para, const scanner::ScanParaBlock& settings);

// A resolution in whole dots per inch as the files carry it: dots per
// millimetre times 25.4, rounded half up on the first decimal.
uint32_t FileDpi(const scanner::ScanResEntry& resolution, bool y);

// Why a loop stopped.
enum class Stop { None, Panel, Flag, Device, Step };

// Asks for the page until the device has it: 1 ready, -1 a device error,
// 0 with `stop` set when the panel's cancel or the stop flag ended the wait.
int RequestPage(Host& host, const std::atomic<uint8_t>& flag, int32_t progress, Stop& stop);

// One run of the band loop over lines `done` to `end` of a page of `lines`.
struct BandLoop {
  uint8_t type = 0;
  uint8_t invert = 0;
  uint32_t bytesPerLine = 0;
  uint32_t perBand = 1;
  uint32_t end = 0;
  // Where lines done go, and how many lines of room StrMemInfo gives.
  std::function<uint8_t*(uint32_t done)> at;
  std::function<uint32_t(uint32_t done, uint32_t n)> room;
  // The worker's step after each call; false stops with Stop::Step.
  std::function<bool(uint8_t* at, uint32_t stored, uint32_t done)> step;
  std::function<int32_t(uint32_t done)> progress;
};
// Runs the loop from `done`; `r` carries the device's last result in and
// out (1 once the page has ended).  Samples of types 14 to 21 are widened
// before the step.
Stop RunBandLoop(Host& host, const std::atomic<uint8_t>& flag, const BandLoop& loop, uint32_t& done, int& r);

// The turned page: for PCRT_90 and PCRT_270 the pairs of the scan
// parameters are exchanged; the final (upright) image and the image as
// scanned are described, without their bits.
struct TurnedPage {
  ImgCvImage upright{};
  ImgCvImage scanned{};
  uint8_t kind = 0;  // ImgCvRotate's kind for the turn
};
TurnedPage SetUpTurnedPage(PtlScanPara& para, const ScanSelection& s, uint32_t turn);

}  // namespace scanhost
