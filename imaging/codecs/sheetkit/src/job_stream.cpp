#include "job_stream.h"

#include <plat/text.h>

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "tiff_view.h"

namespace sheetkit {

namespace {

constexpr uint8_t kEsc = 27;

// Block flags of the h records.
constexpr uint8_t kOnlyBlock = 3, kFirstBlock = 2, kMiddleBlock = 0, kLastBlock = 1;

void record(Bytes& job, char letter, std::span<const uint8_t> data = {}) {
  job.push_back(kEsc);
  plat::bytes::appendLe16(job, uint32_t(1 + data.size()));
  job.push_back(uint8_t(letter));
  job.insert(job.end(), data.begin(), data.end());
}

void byteRecord(Bytes& job, char letter, uint8_t value) { record(job, letter, std::span(&value, 1)); }

void wordRecord(Bytes& job, char letter, uint32_t value) {
  uint8_t data[2];
  plat::bytes::putLe16(data, value);
  record(job, letter, data);
}

Bytes codeEntries(const std::vector<std::string>& codes) {
  Bytes z{0, uint8_t(codes.size()), 0, 0};
  for (const std::string& code : codes) {
    size_t at = z.size();
    z.resize(at + kCodeEntryBytes, 0);
    std::string_view text = plat::text::cutAtBoundary(code, kCodeTextBytes - 1);
    std::memcpy(&z[at], text.data(), text.size());
  }
  return z;
}

// The page values of one directory; false when the page is outside what a
// job carries.
bool readPage(const TiffView& view, const Ifd& ifd, std::span<const uint8_t> tiff, JobPage& page) {
  auto value = [&](uint16_t tag) -> uint32_t {
    auto e = view.find(ifd, tag);
    if (!e) return 0;
    if (e->type == tiff::kRational) return view.numerator(*e).value_or(0);
    return TiffView::number(*e).value_or(0);
  };
  auto offsets = view.find(ifd, tiff::kStripOffsets), counts = view.find(ifd, tiff::kStripByteCounts);
  if (!offsets || !counts || offsets->count != 1 || counts->count != 1) return false;
  const uint32_t at = value(tiff::kStripOffsets), bytes = value(tiff::kStripByteCounts);
  if (uint64_t(at) + bytes > tiff.size()) return false;
  // A page without Compression is uncompressed; T4Options bit 0 marks MR.
  switch (view.find(ifd, tiff::kCompression) ? value(tiff::kCompression) : 1) {
    case 1: page.coding = JobCoding::None; break;
    case 3: page.coding = (value(tiff::kT4Options) & 1) ? JobCoding::MR : JobCoding::MH; break;
    case 4: page.coding = JobCoding::MMR; break;
    default: return false;  // a coding the job cannot name
  }
  page.width = value(tiff::kImageWidth);
  page.length = value(tiff::kImageLength);
  page.xResolution = value(tiff::kXResolution);
  page.yResolution = value(tiff::kYResolution);
  page.strip = tiff.subspan(at, bytes);
  return true;
}

}  // namespace

uint8_t widthCode(uint32_t width) {
  switch (width) {
    case 1728: return 20;
    case 2048: return 36;
    case 2432: return 19;
    default: return 0;
  }
}

void appendJobPage(Bytes& job, const JobPage& page, const JobPage* previous, const std::vector<std::string>& codes,
                   bool last) {
  if (!previous) {
    job.insert(job.end(), {kEsc, '\'', '1'});
    byteRecord(job, 'c', 0);
    byteRecord(job, 'j', 16);
  }
  if (!previous || previous->xResolution != page.xResolution) wordRecord(job, 'a', page.xResolution);
  if (!previous || previous->yResolution != page.yResolution) wordRecord(job, 'b', page.yResolution);
  if (!previous || previous->width != page.width) byteRecord(job, 'k', widthCode(page.width));
  if (!previous) {
    record(job, 'z', codeEntries(codes));
    byteRecord(job, 'd', uint8_t(page.coding));
    byteRecord(job, 'm', 1);
  } else if (previous->coding != page.coding) {
    byteRecord(job, 'd', uint8_t(page.coding));
  }
  record(job, 'p');
  uint8_t size[4];
  plat::bytes::putLe16(size, page.width);
  plat::bytes::putLe16(size + 2, page.length);
  record(job, 'g', size);
  const size_t n = page.strip.size();
  for (size_t at = 0; at == 0 || at < n; at += kJobBlockBytes) {
    const size_t take = std::min(kJobBlockBytes, n - at);
    const bool first = at == 0, lastBlock = at + take >= n;
    uint8_t flag = first && lastBlock ? kOnlyBlock : first ? kFirstBlock : lastBlock ? kLastBlock : kMiddleBlock;
    Bytes data{flag};
    data.insert(data.end(), page.strip.begin() + long(at), page.strip.begin() + long(at + take));
    record(job, 'h', data);
  }
  record(job, 'q');
  wordRecord(job, 'f', 0);
  if (last) job.insert(job.end(), {kEsc, 0, 0});
}

bool buildDeviceJob(std::span<const uint8_t> tiff, const std::function<std::vector<std::string>()>& takeCodes,
                    Bytes& job) {
  job.clear();
  TiffView view(tiff);
  if (!view.littleEndian()) return false;
  JobPage previous;
  bool first = true;
  std::vector<std::string> codes;
  tiff::DirectoryWalk walk = view.walk();
  for (Ifd ifd; walk.next(ifd);) {
    JobPage page;
    if (!readPage(view, ifd, tiff, page)) return false;
    if (first) codes = takeCodes();
    appendJobPage(job, page, first ? nullptr : &previous, codes, ifd.next == 0);
    previous = page;
    first = false;
  }
  if (walk.end() != tiff::DirectoryWalk::End::Zero) return false;
  return !first;
}

std::string jobFilePath(const std::string& tiffPath) {
  std::string out = tiffPath;
  size_t at = out.find(".tif");
  if (at == std::string::npos) return std::string();
  for (; at != std::string::npos; at = out.find(".tif", at + 4)) out.replace(at, 4, ".rqt");
  return out;
}

}  // namespace sheetkit
