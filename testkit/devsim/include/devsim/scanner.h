#pragma once
// The simulated device's scanner: direct and memory scans, the copy on the
// device, EnquiryStatus while the device scans into its memory, page set-up
// answers for every coding and format, and page data in pieces of chosen
// sizes.  Its pages are testkit pages coded with Pack32C (MH, MR, MMR,
// JBIG) or libjpeg-turbo (CIELAB and grey JPEG).
//
// A scanner set-up file (INI, section [Scanner]):
//   ImageType=0|7|8|22  Coding=raw|mh|mr|mmr|jbig|jpeg  Width=  Height=
//   Seed=  Pages=  Chunks=4000,7,333 (page bytes per transfer answer, in turn)
//   Rotation=0..3  SetupLength=0 (parameter bytes of the set-up answer, 0 all;
//   fewer leave out the later words)  RunningPolls=2 (EnquiryStatus answers that the
//   memory scan still runs)  RunningCode=16 (0: a status word without the end
//   bits, else an error answer with this code)  EndBit=2 (the status bit of
//   the end: 2 or 0x800)  JobError=0 (error code of JobStatus answers)
//   ScanError=0 (error code of the scan commands)
//   Drawn=0 (1: each scan's page is drawn from the scan's own settings: its
//   size, origin and resolution, its colour mode and coding where the
//   device can give them, else the set-up's; its tone table and, for black
//   and white and 8 colours, its halftone; the drawing is one sheet, so a
//   preview and an area of it show the same picture)
#include <devsim/device.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

enum class ScanCoding { Raw, MH, MR, MMR, JBIG, JPEG };

struct ScanSetup {
  int imageType = 0;  // the caller's type: 0 bilevel, 7 grey, 8 eight colours, 22 full colour
  ScanCoding coding = ScanCoding::Raw;
  int width = 1728;
  int height = 64;
  uint32_t seed = 1;
  int pages = 1;
  std::vector<uint32_t> chunks = {32768};
  int rotation = 0;
  int setupLength = 0;
  int runningPolls = 2;
  uint16_t runningCode = 16;
  uint16_t endBit = 0x0002;
  uint16_t jobError = 0;
  uint16_t scanError = 0;
  bool drawn = false;
  // A drawn page's place on the sheet and resolution, from its scan.
  int originX = 0, originY = 0;  // dots
  int dpi = 300;  // xDpi, rounded
  double xDpi = 300, yDpi = 300;
  uint16_t resolutionCode = 0x0004;
  // A drawn page's halftone and tone table, from its scan: halftone 0 a
  // threshold at 128, 1 to 6 an ordered dither, 7 error diffusion; `tone`
  // empty for none, one 256-byte table for every channel, or 768 bytes for
  // three (red, green, blue).
  int halftone = 0;
  std::vector<uint8_t> tone = {};

  static bool load(const std::string& path, ScanSetup& out, std::string& error);
  // The INI text of the set-up.
  std::string text() const;
};

// The set-up of one scan of a drawn set-up: the scan command's parameters
// (the scan-job words: resolution, length, width, coding, halftone, image
// type bits, area, and the tone table after them) laid over it; the set-up
// itself when it is not drawn or the parameters are short.
ScanSetup ScanOfRequest(const ScanSetup& setup, const std::vector<uint8_t>& params);

// The resolution pair in dots per inch of a scan's resolution code (its
// highest bit set); false for a code that names none.
bool ResolutionOfCode(uint16_t code, double& xDpi, double& yDpi);

// The sheet a drawn page is cut from, at a point in millimetres from its
// top left corner: white with a frame, a grid every 20 mm, a red square,
// a green disc, a blue band and a diagonal (RGB).
void DrawnSheet(double xMm, double yMm, uint8_t rgb[3]);

// The coding method C, graphics format G, image type and format F the
// device reports for the set-up.
struct PageDescription {
  uint16_t coding = 0;
  uint16_t graphics = 0;
  uint16_t imageType = 0;
  uint16_t format = 0;
};
PageDescription describePage(const ScanSetup& setup);

// The lines the caller is to receive for page `page` (0 on), in the
// caller's pixel format, `lineBytes` apart.  For JPEG pages the lines are
// not known here (the colours are the decoder's); empty.
std::vector<uint8_t> expectedLines(const ScanSetup& setup, int page, size_t& lineBytes);

// The device's data of a page and the JPEG table of its set-up answer.
struct PageData {
  std::vector<uint8_t> data;
  std::vector<uint8_t> jpegTable;
};
PageData encodePage(const ScanSetup& setup, int page);

// The samples of a JPEG page as libjpeg-turbo decodes them, without any
// colour conversion (CIELAB or L* bytes): the reference of the decoders.
std::vector<uint8_t> jpegSamples(const PageData& page, int& width, int& height, int& components);

// The parameters of the page set-up answer.
std::vector<uint8_t> pageSetupParameters(const ScanSetup& setup, const PageData& page);

// What the scanner reports of itself in its extended capability items.
// The defaults are a colour scanner with black and white, 256 greys, 8 and
// 16M colours, halftones, six resolutions, a threshold and edge levels,
// and the letter, A4 and A3 sizes with a card-sized special size.
struct ScannerCaps {
  uint16_t bwTypes = 0x0081;        // item 73: bit 0 black and white, bit n the grey type n
  uint16_t colourTypes = 0x0081;    // item 70: bit 0 8 colours, bit 7 16M colours, ...
  uint16_t monoHalftones = 0x0022;  // item 63: 0x02 error diffusion (7), 0x20 dither (1), ...
  uint16_t colourHalftones = 0x0002;  // item 75
  // Item 61: the fax pairs (bits 0 to 3 dots per inch, 4 to 7 dots per
  // millimetre), the standard and the high dot/inch pairs.
  uint16_t faxResolutions = 0x0027;
  uint16_t standardResolutions = 0x0084;
  uint16_t highResolutions = 0x0002;
  bool threshold = true;  // item 72
  uint16_t thresholdRange[3] = {128, 0, 255};  // default, lowest, highest
  uint16_t edgeLevels[3] = {2, 1, 5};  // item 66: default, lowest, highest; all 0 for none
  std::vector<uint16_t> paperSizes = {13, 14, 20};  // item 67: device size numbers 1 to 32
  uint16_t defaultPaper = 14;  // a device size number, 0 none
  bool cardSize = true;        // item 68: special size 33, 100 x 150 mm
  uint16_t largestArea[2] = {2200, 3600};  // item 69, tenths of millimetres; 0 0 for none
  uint16_t toneBw = 1;          // item 74
  uint16_t toneColour = 0x0005;  // item 71: bits 0 and 1 the tables, bit 2 a colour matrix
  std::string text1 = "NV Scanner Unit", text2 = "Firmware 1.0";
};

// The extended capability items of a scanner (the default one without an
// argument).
std::vector<uint8_t> scannerCapabilityItems(const ScannerCaps& caps = {});

// Puts the scanner's handlers on the device.  DevSim without a set-up file
// scans as the default set-up does, drawn.
void installScanner(Device& device, const ScanSetup& setup);

}  // namespace devsim
