#pragma once
// Device job files (".rqt"): the pages of a fax TIFF in the device's raster
// job language.  Every record is ESC, a 16-bit length that counts the letter
// and its data, the letter and the data; the job starts with ESC ' 1 and
// ends with ESC and a length of 0.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"

namespace sheetkit {

// One code text of the job header: 64 bytes of text (cut to 63) and zero,
// then 96 zero bytes.
inline constexpr size_t kCodeEntryBytes = 160;
inline constexpr size_t kCodeTextBytes = 64;
// The page's coded strip goes in blocks of at most this size.
inline constexpr size_t kJobBlockBytes = 2048;

// The coding of a page's strip as the job's d record names it.
enum class JobCoding : uint8_t { None = 0, MH = 1, MR = 2, MMR = 3 };

// The values of a page that the job carries.
struct JobPage {
  uint32_t width = 0;
  uint32_t length = 0;
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  JobCoding coding = JobCoding::MH;
  std::span<const uint8_t> strip;
};

// The width code of the job header: 20 for 1728 pixels, 36 for 2048, 19 for
// 2432, else 0.
uint8_t widthCode(uint32_t width);

// Appends one page's records.  The first page carries the job header with
// the code texts and its coding; a later page repeats a resolution, width or
// coding that differs from `previous`.  The last page ends the job.
void appendJobPage(Bytes& job, const JobPage& page, const JobPage* previous, const std::vector<std::string>& codes,
                   bool last);

// The whole job of a TIFF image (little-endian, one strip per page).
// `takeCodes` gives the code texts when the first page is written.  False
// when the file has no pages, its directories or strips lie outside it, a
// page has other than one strip, or its compression is none of
// uncompressed, MH, MR (T.4 with 2-D coding) and MMR (T.6).
bool buildDeviceJob(std::span<const uint8_t> tiff, const std::function<std::vector<std::string>()>& takeCodes,
                    Bytes& job);

// The job file's path text: every ".tif" replaced by ".rqt"; "" when the
// text holds no ".tif".
std::string jobFilePath(const std::string& tiffPath);

}  // namespace sheetkit
