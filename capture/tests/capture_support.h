#pragma once
// What the capture printer's tests share: job streams built from test
// pages, the capture driver installed into a suite root's printer driver
// directory, its INI, and readers of the files it writes.
#include <plat/spool.h>
#include <testkit/pages.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace capturetest {

struct StreamPage {
  testkit::Page page;  // 1 bit (1 black) or 24 bits in B, G, R order
  uint16_t xres = 300;
  uint16_t yres = 300;
};

struct StreamOptions {
  size_t blockBytes = 60000;  // pixel bytes per image record
  bool singleBlockFlag3 = false;  // each page one record flagged 03
  bool trailing = true;           // bytes after the job end
};

// A job stream: job start, per page the resolution, mode, size and image
// records (rows top first, padded to 4 bytes, 1-bit rows with 1 white),
// then the job end.
std::vector<uint8_t> jobStream(const std::vector<StreamPage>& pages, const StreamOptions& options = {});

// The printer driver directory's version folder of the suite root.
std::string driverDir();
// Writes capdrv.ini there: the shipped one with these values replaced.
void writeIni(const std::map<std::string, std::map<std::string, std::string>>& values);
// Places capdrv, capdrvcm and Converter into the version folder (links to
// the built files).
void installDriverFiles();

// The printer "Capture" with this driver on a file port, capdrv from the
// version folder as its spooler module.  False on a spooler error.
bool addCapturePrinter(const plat::spool::DriverInfo& driver, const std::string& port);

// Decodes an output file through an independent tool into a page
// (PBM 1 black, PPM in R, G, B order).  False when the tool fails.
bool decodeFile(const std::string& path, testkit::Page& out, std::string* why = nullptr);

// A 24-bit page in R, G, B order from one in B, G, R order.
testkit::Page toRgb(const testkit::Page& bgr);

// The keys of an INI file in their order, as "Section/Key=value" lines.
std::vector<std::string> iniLines(const std::string& path);

}  // namespace capturetest
