// Counting the lines of received fax pages.
#include "length_pass.h"

#include "steps.h"
#include "upload.h"

#include <plat/bytes.h>
#include <plat/file.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace faxsteps {

namespace {

constexpr size_t kInputWindow = 2048;
constexpr uint16_t kBlockLines = 16;

// The coded data, handed to the decoder a window at a time.
struct Refill {
  std::span<const uint8_t> data;
  size_t window = 0;
  std::vector<uint8_t> input;
};

void refillInput(PACK32CSTR* rec) {
  Refill* r;
  std::memcpy(&r, rec->UserData, sizeof r);
  if (r->data.size() - r->window < kInputWindow) {
    rec->Command = CODEC_END;
    return;
  }
  r->window += kInputWindow;
  const size_t n = std::min(kInputWindow, r->data.size() - r->window);
  if (n == 0) {
    rec->Command = CODEC_END;
    return;
  }
  std::memcpy(r->input.data(), r->data.data() + r->window, n);
  rec->lpCBuff = r->input.data();
  rec->szCBuff = static_cast<uint32_t>(n);
}

}  // namespace

uint8_t PageCodecMode(uint32_t compression, uint32_t fillOrder, uint32_t t4Options) {
  const uint8_t m = fillOrder == 1 ? 1 : 0;
  switch (compression) {
    case 2: return static_cast<uint8_t>(8 + m);
    case 3: {
      uint8_t mode = static_cast<uint8_t>((t4Options != 0 && t4Options != 4 ? 4 : 2) + m);
      if (t4Options == 4 || t4Options == 5) mode |= 0x80;
      return mode;
    }
    case 4: return static_cast<uint8_t>(6 + m);
    case 9:
    case 34661: return m;
    case 32773: return 10;
    default: return 3;
  }
}

uint32_t CountPageLines(std::span<const uint8_t> data, uint32_t width, uint8_t mode, DecompressFn decompress,
                        uint32_t& lines) {
  lines = 0;
  if (width == 0 || width > 0xFFF0) return CODEC_BAD_DATA;
  Refill refill;
  refill.data = data;
  const size_t stride = (size_t{width} + 7) / 8;
  std::vector<uint8_t> out, context;
  std::vector<uint16_t> work1, work2;
  try {
    refill.input.assign(kInputWindow, 0);
    out.assign(stride * kBlockLines, 0);
    work1.assign(std::max<size_t>(width + 5, size_t{width} * 8), 0);
    work2.assign(work1.size(), 0);
    context.assign(2048, 0);
  } catch (const std::bad_alloc&) {
    return kNoMemoryStatus;
  }
  const size_t first = std::min(kInputWindow, data.size());
  if (first > 0) std::memcpy(refill.input.data(), data.data(), first);
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = mode;
  rec.EolCount = 2;
  rec.lpCBuff = refill.input.data();
  rec.szCBuff = static_cast<uint32_t>(first);
  rec.lpIBuff = out.data();
  rec.PitchIBuff = static_cast<uint16_t>(stride * 8);
  rec.HeightIBuff = kBlockLines;
  rec.ImageWidth = static_cast<uint16_t>(width);
  rec.lpWork1 = reinterpret_cast<uint8_t*>(work1.data());
  rec.lpWork2 = reinterpret_cast<uint8_t*>(work2.data());
  rec.lpContext = context.data();
  rec.CallBack = refillInput;
  Refill* self = &refill;
  std::memcpy(rec.UserData, &self, sizeof self);
  uint32_t status = CODEC_OUTPUT_FULL;
  for (uint32_t calls = 0; calls < kMostLines && rec.LineCount < kMostLines; ++calls) {
    status = decompress(&rec);
    if (status != CODEC_OUTPUT_FULL) break;
    rec.Command = CODEC_OUTPUT_FULL;
  }
  lines = rec.LineCount;
  return status;
}

int SetImageLengths(const std::string& path, DecompressFn decompress) {
  // The file is read once; each page's count goes into its length entry in
  // place, which moves nothing the later pages are found by.
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return kTiffReadFailed;
  plat::file::File f;
  TiffPageWalk pages(bytes);
  for (uint32_t number = 1;; ++number) {
    TiffPage page;
    const PageFind found = pages.find(number, page, false);
    if (found == PageFind::End) return kOk;
    if (found == PageFind::Bad || page.stripOffset > bytes.size()) return kTiffReadFailed;
    if (page.compression == 7) continue;  // JPEG: the device gave the length
    const std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(page.stripOffset);
    uint32_t lines = 0;
    const uint32_t status =
        CountPageLines(data, page.width, PageCodecMode(page.compression, page.fillOrder, page.t4Options), decompress,
                       lines);
    if (status == kNoMemoryStatus) return kTiffNoMemory;
    if (status != CODEC_DONE) return kTiffNotDecoded;
    if (page.lengthValueAt == 0 || page.lengthValueAt + 4 > bytes.size()) return kTiffWriteFailed;
    uint8_t* value = bytes.data() + page.lengthValueAt;
    plat::bytes::putLe32(value, lines);
    if (!f.isOpen() && f.open(path, plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::OpenExisting) !=
                           plat::file::Status::Ok)
      return kTiffWriteFailed;
    if (f.writeAt(page.lengthValueAt, value, 4) != plat::file::Status::Ok) return kTiffWriteFailed;
  }
}

}  // namespace faxsteps
