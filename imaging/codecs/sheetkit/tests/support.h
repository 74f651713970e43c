#pragma once
// What the SheetKit tests share: the library bound by name as the fax tools
// bind it, a fixture that works in a fresh suite root as its current folder,
// TIFF files written and read with libtiff, and small TIFF images built by
// hand.
#include <gtest/gtest.h>
#include <libtiff_files.h>
#include <plat/bytes.h>
#include <plat/library.h>
#include <plat/path.h>
#include <sheetkit/sheetkit.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sktest {

using Bytes = std::vector<uint8_t>;

// The fifteen entries, resolved by name.
struct Entries {
  plat::Library lib;
  decltype(&GetDevicePhoneBook) getDevicePhoneBook = nullptr;
  decltype(&GetSystemFreeSpace) getSystemFreeSpace = nullptr;
  decltype(&System_IsDirectory) systemIsDirectory = nullptr;
  decltype(&ImgCreateObject) createObject = nullptr;
  decltype(&ImgReleaseObject) releaseObject = nullptr;
  decltype(&ImgGetInstallDirectory) getInstallDirectory = nullptr;
  decltype(&ImgGetDevcStatus) getDevcStatus = nullptr;
  decltype(&ImgTiffPageGet) tiffPageGet = nullptr;
  decltype(&ImgTiffCheck) tiffCheck = nullptr;
  decltype(&ImgTiffMerge) tiffMerge = nullptr;
  decltype(&ImgFineToStd) fineToStd = nullptr;
  decltype(&ImgPsfToTiff) psfToTiff = nullptr;
  decltype(&ImgCmmtChk) cmmtChk = nullptr;
  decltype(&SetFaxAndRqtncode) setFaxAndRqtncode = nullptr;
  decltype(&ImgReadTiffTag) readTiffTag = nullptr;
};
const Entries& sheetKit();

// Each test works in a fresh suite root that is also its current folder
// (where the page operations write their log).
class SheetKitTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  const Entries& kit() const { return sheetKit(); }
  std::string at(const std::string& name) const { return rootPath(name); }

 private:
  std::string previousFolder_;
};

// A page of a TIFF as libtiff decodes it, with its tags.
using TiffPage = reference::LibtiffPage;

// Writes MH-coded (compression 3, 1D) pages with libtiff, FillOrder 2.
bool writeFaxTiff(const std::string& path, const std::vector<testkit::Page>& pages, float xres, float yres);
// Reads and decodes every page with libtiff; false (with the message) on any
// error libtiff reports.
bool readFaxTiff(const std::string& path, std::vector<TiffPage>& pages, std::string* error = nullptr);

Bytes readBytes(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);

// A TIFF built entry by entry.  Each page: its directory, then an 8-byte
// value for every RATIONAL entry, then its strip.  StripOffsets and
// StripByteCounts entries get their values from the strip; RATIONAL
// entries carry the numerator in `value` (denominator 1).
struct Field {
  uint16_t tag, type;
  uint32_t count, value;
};
struct BuiltPage {
  std::vector<Field> fields;
  Bytes strip;
};
Bytes buildTiff(const std::vector<BuiltPage>& pages);
// The fields of an MH fax page of the given size and resolution.
std::vector<Field> faxFields(uint32_t width, uint32_t length, uint32_t xres, uint32_t yres, uint32_t compression = 3);

// Pages made of a few simple shapes and text-like blocks, reproducible.
testkit::Page testPage(int width, int height, uint32_t seed);

}  // namespace sktest
