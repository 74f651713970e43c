#pragma once
// The state of the viewer, one instance per process: the current file and
// page, its facts, the writers' coding settings, the view settings and the
// paging.
#include <cstdint>
#include <string>

namespace pageglass {

enum class FileKind : int { Unknown = 0, Tiff = 1, Bmp = 2, TestImage = 3 };

// What is loaded: no page, a TIFF page or test image, or a BMP.
enum class Loaded : int { None = 0, TiffOrTestImage = 1, Bmp = 2 };

// Facts of the current page, set by every reader.
struct PageFacts {
  uint16_t width = 0;        // pixels
  uint16_t height = 0;       // lines as stored in the RawPage file
  uint16_t xResolution = 0;  // dots per inch, 0 stored as 1
  uint16_t yResolution = 0;
  uint16_t displayedResolution = 0;  // the horizontal one
};

// JBIG options of the codec records of the test bench.
struct JbigOptions {
  uint8_t templateLines = 0;  // TPV
  uint8_t atm = 0;
  uint8_t typicalPrediction = 0;  // TPB
  uint8_t extra = 0;
  uint32_t stripeLines = 0;
};

struct ViewerState {
  std::string filePath;   // the current file (at most 260 characters)
  std::string fileTitle;  // its name after the last path separator
  FileKind fileKind = FileKind::Unknown;
  // The file's own bytes named its kind, or the other format it is in
  // (which no name or dialog choice overrides).
  bool kindByContent = false;
  std::string otherFormat;
  Loaded loaded = Loaded::None;
  int pageNumber = 1;  // from 1
  int pageCount = 1;
  PageFacts page;

  uint8_t codecMode = 2;  // the CodecMode the writers use
  bool eolAligned = false;
  int timingRepeats = 0;  // 0, 25, 50, 100, 250 or 1000

  // View settings.
  int zoomCommand = 43;  // 40 to 47
  int scale = 2500;      // in ten-thousandths
  int rotation = 0;      // 0, 90, 180, 270 clockwise
  int displayMode = 2;   // 0, 1, 2 (ToneFit)

  // Automatic paging.
  bool paging = false;
  bool pagingForward = true;
  uint64_t pagingStartTick = 0;
  int pagingInterval = 1000;  // ms

  bool helpUsed = false;
  JbigOptions jbig;

  // For the diagnostic box of an unknown kind at start-up: the command line
  // and the extension as given.
  std::string commandLine;
  std::string extension;
};

// Command numbers of the state's checked items.
inline int codecModeCommand(uint8_t mode) { return 70 + (mode > 10 ? 10 : mode); }
inline int eolCommand(bool aligned) { return aligned ? 61 : 60; }
int timingCommand(int repeats);
inline int displayModeCommand(int mode) { return 10 + mode; }
inline int speedCommand(int interval) { return interval == 1500 ? 27 : interval == 500 ? 29 : 28; }

// Repeat count of the timing commands 81 to 87.
int timingRepeatsOf(int command);

}  // namespace pageglass
