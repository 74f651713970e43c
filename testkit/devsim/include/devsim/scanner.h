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

  static bool load(const std::string& path, ScanSetup& out, std::string& error);
  // The INI text of the set-up.
  std::string text() const;
};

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

// Extended capability items of a colour scanner with every image type,
// halftones, paper sizes and ranges.
std::vector<uint8_t> scannerCapabilityItems();

// Puts the scanner's handlers on the device.
void installScanner(Device& device, const ScanSetup& setup);

}  // namespace devsim
