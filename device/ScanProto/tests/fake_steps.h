#pragma once
// A stand-in for ScanSteps inside the test process: page set-up and page
// transfer answers of the simulated scanner's pages (devsim/scanner.h),
// written into the status table as ScanSteps writes them, with Pack32C and
// PackJpg bound for real.  Tests, fuzz targets and the benchmark drive
// ScanProto's page decoding through it without a device.
#include "jpeg_direct.h"
#include "state.h"

#include <devsim/scanner.h>

#include <cstdint>
#include <vector>

namespace scanproto::testing {

struct FakeScan {
  devsim::ScanSetup setup;
  std::vector<devsim::PageData> pages;
  // When not empty: the set-up parameters of every page, as they stand.
  std::vector<uint8_t> setupOverride;
  bool useOverride = false;
  int failTransferAt = 0;  // the n-th transfer (from 1) fails; 0 never
  // When not 0: past its data the page goes on in further chunks of zero
  // bytes, and ends only at this transfer.
  int endsAtTransfer = 0;
  int page = 0;
  size_t sent = 0;
  size_t chunkIndex = 0;
  int transfers = 0;
  int jobStatusCalls = 0;
  int eraseCalls = 0;
  uint16_t jobError = 0;
  int32_t transferLink = mfp::kLinkCarried;  // why the failing transfer did not reach the device
  int32_t jobLink = mfp::kLinkCarried;       // why the job status did not
};

// Makes a status table (command buffers of `bufferKilobytes` KB) and binds
// the stand-in; the pages are coded from `setup`.
void InstallFake(FakeScan& fake, uint32_t bufferKilobytes = 32);
void RemoveFake();

// The scan parameters of the set-up: its type, area and a direct scan.
PtlScanPara ParaFor(const devsim::ScanSetup& setup);

// Reads one page: PtlCtlReqPgScan, then PtlCtlGetScanData with `reqLines`
// lines per call into a buffer of `lines` lines of `byteOfLine` bytes,
// until the page is complete or fails.  The lines in order, the last
// result, the next-page flag and the calls made.
struct PageRead {
  std::vector<uint8_t> lines;
  int result = 0;
  int pageResult = 0;
  uint32_t nextPage = 0;
  int calls = 0;
  uint32_t lineCount = 0;
};
PageRead ReadPage(const PtlScanPara& para, uint32_t reqLines, uint32_t byteOfLine, uint32_t lines,
                  int maxCalls = 1000000);

}  // namespace scanproto::testing
