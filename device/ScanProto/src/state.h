#pragma once
// The library's state: the bound operations of ScanSteps, Pack32C and
// PackJpg, the one status table of the process, and the decoding state of
// the current page.
#include <mfp/scan_steps.h>
#include <pack32c/pack32c.h>
#include <packjpg/packjpg.h>
#include <scanproto/scanproto.h>

#include <cstdint>
#include <string>

namespace scanproto {

struct SeqApi {
  mfp::SeqPlainFn Init = nullptr;
  mfp::SeqPlainFn ScanCapaReq = nullptr;
  mfp::SeqPlainFn Exit = nullptr;
  mfp::SeqCancelFn Cancel = nullptr;
  mfp::SeqScanParaSetFn ScanParaSet = nullptr;
  mfp::SeqPlainFn RecvProc = nullptr;
  mfp::SeqPageSetupFn PageSetupRequest = nullptr;
  mfp::SeqPlainFn PageTransferRequest = nullptr;
  mfp::SeqPlainFn LocalCopyCall = nullptr;
  mfp::SeqPlainFn JobStatus = nullptr;
  mfp::SeqPlainFn EraseFile = nullptr;
  uint32_t (*Decompress)(PACK32CSTR*) = nullptr;
  int (*JpegOpen)(JpegDecodeContext*) = nullptr;
  int (*JpegLines)(JpegDecodeContext*, uint8_t*, uint32_t, uint32_t) = nullptr;
  void (*JpegClose)(JpegDecodeContext*) = nullptr;
  bool jpegBound() const { return JpegOpen && JpegLines && JpegClose; }
};

// The page description read from the kept page set-up answer.
struct PageDescription {
  uint16_t coding = 0;    // C
  uint16_t graphics = 0;  // G
  uint16_t imageType = 0;
  uint16_t format = 0;  // F
  uint32_t tableLength = 0;
  const uint8_t* table = nullptr;
};

enum class Coding { None, Raw, MH, MR, MMR, JBIG, JPEG };

struct DecodeState {
  PACK32CSTR codec{};
  int32_t lastStatus = 0;      // the last decoder status
  int32_t callbackStatus = 0;  // 0, 1 no more data, -1 error
  bool held = false;           // the work areas are set up
  bool pendingLine = false;    // JBIG two-line rule: a decoded line waits
  uint8_t* codecLine1 = nullptr;
  uint8_t* codecLine2 = nullptr;
  uint8_t* codecContext = nullptr;
  uint8_t* twoLine = nullptr;
  uint8_t* gather = nullptr;
  size_t twoLineSize = 0;
  size_t gatherSize = 0;
  JpegDecodeContext* jpeg = nullptr;
  PageDescription page;
};

struct State {
  SeqApi api;
  mfp::ScanTable* table = nullptr;
  DecodeState decode;
  int startFailure = -7;  // the status of the last failed PtlCtlStart, while no table exists
};

State& state();

// ---- parts

// Capabilities from the kept answers (`ext` and `loc`: the response frames
// from their link header room on, `extSize`, `locSize` bytes).  0, or -1
// when more than 15 image types would be needed.
int BuildDevCap(const uint8_t* ext, size_t extSize, const uint8_t* loc, size_t locSize, PtlDevCap& cap,
                uint16_t item81[2]);

// The scan job of the parameters; `ext` as above.
void BuildScanJobBlock(const PtlScanPara& para, const uint8_t* ext, size_t extSize, mfp::ScanJobBlock& job);

// The device's status code of an error code.
int DevStatusOf(uint16_t errorCode);
// The status of the table's last failure: its link failure, else its error
// code's (a device code without a status of its own: kPtlStatusDeviceError).
int DevStatusOfTable(const mfp::ScanTable& table);

// Completes the kept page set-up answer (`setup`, block header on, `size`
// bytes) and reads its description.
PageDescription CompletePageDescription(uint8_t* setup, size_t size, mfp::ScanTable* traceTable);

Coding CodingOf(uint16_t C, uint16_t G);

// Decoding: the work areas of a page, the line delivery.
void ReleaseWorkAreas(State& s);
void PreparePage(State& s);
int GetScanData(State& s, const PtlScanPara& para, PtlScanData& data);

void Trace(const std::string& text);

}  // namespace scanproto
