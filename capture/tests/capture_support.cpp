/*
 * Builds job streams from test pages, puts the capture driver and its INI into the version folder,
 * and reads back the files a job writes. streamRows lays a page out as the stream carries it and
 * jobStream wraps the rows in records, while decodeFile and toRgb bring output and input into one
 * pixel order for comparing. writeIni, installDriverFiles and addCapturePrinter share the folder
 * from driverDir, so the links, the INI and the registered module path agree.
 */
#include "capture_support.h"

#include <jobstream/jobstream.h>
#include <plat/bytes.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <testkit/tools.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace capturetest {

namespace {

std::vector<uint8_t> streamRows(const testkit::Page& p) {
  const size_t rowBytes = p.rowBytes();
  // Rounds up to a multiple of 4: a colour row of 5 pixels has 15 bytes and takes 16. The padding
  // keeps the zeros the vector starts with.
  const size_t padded = (rowBytes + 3) / 4 * 4;
  std::vector<uint8_t> out(padded * static_cast<size_t>(p.height), 0);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* to = out.data() + padded * static_cast<size_t>(y);
    const uint8_t* from = p.row(y);
    for (size_t i = 0; i < rowBytes; ++i) to[i] = p.bitsPerPixel == 1 ? static_cast<uint8_t>(~from[i]) : from[i];
    // Whitens the bits behind the last pixel: at width 10 the remainder is 2, and 0xFF >> 2 sets
    // the low six bits. A width divisible by 8 is left out, since 0xFF >> 0 would whiten eight
    // real pixels.
    if (p.bitsPerPixel == 1 && p.width % 8) to[rowBytes - 1] |= static_cast<uint8_t>(0xFF >> (p.width % 8));
  }
  return out;
}

}  // namespace

// blockBytes must be above zero, or the block loop would never advance. A page without rows gets
// no image record.
std::vector<uint8_t> jobStream(const std::vector<StreamPage>& pages, const StreamOptions& options) {
  std::vector<uint8_t> s = {'x', 'y', 0x1B, 'z'};  // noise before the job start
  s.insert(s.end(), std::begin(jobstream::kJobStart), std::end(jobstream::kJobStart));
  jobstream::appendByteRecord(s, 'c', 1);
  for (const StreamPage& sp : pages) {
    jobstream::appendWordRecord(s, 'a', sp.xres);
    jobstream::appendWordRecord(s, 'b', sp.yres);
    jobstream::appendByteRecord(s, 'j', sp.page.bitsPerPixel == 24 ? 0x04 : 0x00);
    uint8_t size[4];
    // Two little-endian 16-bit values: 60 by 40 becomes 3C 00 28 00. A side above 65535 would lose
    // its high bits.
    plat::bytes::putLe16(size, static_cast<uint16_t>(sp.page.width));
    plat::bytes::putLe16(size + 2, static_cast<uint16_t>(sp.page.height));
    jobstream::appendRecord(s, 'g', std::span<const uint8_t>(size, 4));
    jobstream::appendByteRecord(s, 'k', 9);  // skipped
    const std::vector<uint8_t> rows = streamRows(sp.page);
    const size_t block = options.singleBlockFlag3 ? rows.size() : options.blockBytes;
    for (size_t at = 0; at < rows.size(); at += block) {
      const size_t n = std::min(block, rows.size() - at);
      std::vector<uint8_t> data;
      uint8_t flag = 0;
      if (at == 0) flag |= 2;
      if (at + n == rows.size()) flag |= 1;
      // Value 2 marks the first block and 1 the last, so a page that fits into one block would
      // carry 3. It is sent as 2 instead, and a record holding just the flag 1 closes it below.
      if (!options.singleBlockFlag3 && flag == 3) flag = 2;  // the last block follows empty
      data.push_back(flag);
      data.insert(data.end(), rows.begin() + static_cast<long>(at), rows.begin() + static_cast<long>(at + n));
      jobstream::appendRecord(s, 'h', data);
      if (!options.singleBlockFlag3 && at + n == rows.size() && flag == 2) jobstream::appendByteRecord(s, 'h', 1);
    }
    jobstream::appendRecord(s, 'q', {});
  }
  s.insert(s.end(), std::begin(jobstream::kJobEnd), std::end(jobstream::kJobEnd));
  if (options.trailing) {
    // After the job: a record that would start a page if it were read.
    jobstream::appendRecord(s, 'h', {2, 0, 0, 0, 0});
  }
  return s;
}

std::string driverDir() {
  const std::string dir = plat::path::join(plat::spool::printerDriverDirectory(), "2");
  plat::path::ensureFolder(dir);
  return dir;
}

void writeIni(const std::map<std::string, std::map<std::string, std::string>>& values) {
  const std::string ini = plat::path::join(driverDir(), "capdrv.ini");
  // The installed file may be a link to the shipped one: never write through it.
  std::filesystem::remove(ini);
  // Starting from the shipped file at each call drops the values of an earlier call; keys not
  // named here keep their shipped values.
  std::filesystem::copy_file(plat::path::join(plat::path::programFolder(), "capdrv.ini"), ini,
                             std::filesystem::copy_options::overwrite_existing);
  for (const auto& [section, keys] : values) {
    for (const auto& [key, value] : keys) plat::profile::writeString(section.c_str(), key.c_str(), value.c_str(), ini);
  }
}

void installDriverFiles() {
  const std::string dir = driverDir();
  for (const char* name : {"capdrv.so", "capdrvcm.so", "Converter"}) {
    const std::string to = plat::path::join(dir, name);
    // create_symlink throws when the name is taken, so an earlier link or file goes first.
    // Removing a link leaves its target alone.
    std::filesystem::remove(to);
    std::filesystem::create_symlink(plat::path::join(plat::path::programFolder(), name), to);
  }
}

bool addCapturePrinter(const plat::spool::DriverInfo& driver, const std::string& port) {
  namespace spool = plat::spool;
  // Driver and port come before the printer, which names both; the first failing step ends the
  // call.
  if (spool::addPrinterDriver(3, driver) != 0 || spool::addPort(spool::kLocalMonitor, port) != 0) return false;
  spool::PrinterInfo info;
  info.name = "Capture";
  info.portName = port;
  info.driverName = driver.name;
  spool::Handle h = nullptr;
  if (spool::addPrinter(info, nullptr) != 0 || spool::openPrinter("Capture", h) != 0) return false;
  const std::string module = driverDir() + "/capdrv.so";
  const bool ok =
      spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, module.c_str(), uint32_t(module.size() + 1)) == 0;
  spool::closePrinter(h);
  return ok;
}

bool decodeFile(const std::string& path, testkit::Page& out, std::string* why) {
  // The last dot counts, because page files have two: Scan.00001.tif gives tif.
  const std::string ext = path.substr(path.rfind('.') + 1);
  std::vector<std::string> argv;
  if (ext == "bmp") argv = {"bmptopnm", path};
  if (ext == "tif") argv = {"tifftopnm", "-byrow", path};
  if (ext == "png") argv = {"pngtopnm", path};
  if (ext == "jpg") argv = {"djpeg", "-pnm", path};
  const std::string pnm = path + ".pnm";
  const testkit::ToolRun run = testkit::runTool(argv, pnm);
  if (!run.ok()) {
    if (why) *why = run.err;
    return false;
  }
  // A picture that the tool converts but readPnm rejects returns false with why left untouched.
  const bool ok = testkit::readPnm(pnm, out);
  std::filesystem::remove(pnm);
  return ok;
}

// Works on a copy and needs a 24-bit page: with 1 bit per pixel, 3 * x would run past the row.
testkit::Page toRgb(const testkit::Page& bgr) {
  testkit::Page p = bgr;
  for (int y = 0; y < p.height; ++y) {
    uint8_t* r = p.row(y);
    for (int x = 0; x < p.width; ++x) std::swap(r[3 * x], r[3 * x + 2]);
  }
  return p;
}

std::vector<std::string> iniLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      // For [Store] the bracket is found at 6, so 5 characters are taken and a following Format=3
      // becomes Store/Format=3.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    out.push_back(section + "/" + line);
  }
  return out;
}

}  // namespace capturetest
