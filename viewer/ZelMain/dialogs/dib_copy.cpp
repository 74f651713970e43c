// A DIB in two mapped temporary files.
#include "dib_copy.h"

#include <plat/folders.h>
#include <zelcmn/gen.h>

#include <cstdlib>
#include <cstring>

namespace zelmain {

namespace pf = plat::file;

// Copies an uncompressed DIB into two mapped temporary files and hands out pointers into the
// mappings. Make drops the old copy, takes the sizes from DibSizes, creates both files and only
// then copies, so a refused header creates nothing. Pointers from Header and Bits hold until the
// next Make or Release.
bool DibSizes(const BITMAPINFOHEADER& h, uint32_t& headerBytes, uint32_t& tableBytes, uint32_t& bitsBytes) {
  const int32_t bits = h.biBitCount;
  // A negative height, a top-down DIB, is accepted and sized by its absolute value; INT32_MIN is
  // refused because std::abs cannot represent its result.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN ||
      h.biCompression != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  int32_t header = 0, data = 0;
  GenCalcBitmapSize(bits, h.biWidth, std::abs(h.biHeight), &header, &data);
  if (header <= 0 || data <= 0) return false;
  // The table the header declares (at most the depth's), the rest zero.
  uint32_t entries = bits <= 8 ? (1u << bits) : 0;
  // At 8 bits a biClrUsed of 16 gives 16 entries, so 64 table bytes; 0 or 300 gives the full 256
  // entries, 1024 bytes.
  if (bits <= 8 && h.biClrUsed != 0 && h.biClrUsed < entries) entries = h.biClrUsed;
  headerBytes = uint32_t(header);
  tableBytes = 4 * entries;
  bitsBytes = uint32_t(data);
  return true;
}

bool DibCopy::MakePart(Part& part, uint64_t size) {
  const std::string folder = plat::folders::tempFolder();
  if (pf::createTemp(folder, "~Zs", part.path, part.file, 0600) != pf::Status::Ok) {
    // An empty path keeps ReleasePart from removing a file that was not created here.
    part.path.clear();
    return false;
  }
  // If resizing or mapping fails, the path stays set, and the Release in Make removes the file.
  return part.file.resize(size) == pf::Status::Ok && part.view.map(part.file, true) == pf::Status::Ok &&
         part.view.size() >= size;
}

void DibCopy::ReleasePart(Part& part) {
  part.view.unmap();
  part.file.close();
  if (!part.path.empty()) pf::remove(part.path);
  part.path.clear();
}

void DibCopy::Release() {
  ReleasePart(header_);
  ReleasePart(bits_);
}

bool DibCopy::Make(const BITMAPINFOHEADER* header, const void* bits) {
  // The old mappings go first, so the arguments must not point into this same copy.
  Release();
  uint32_t headerBytes = 0, tableBytes = 0, bitsBytes = 0;
  if (!header || !bits || !DibSizes(*header, headerBytes, tableBytes, bitsBytes)) return false;
  if (!MakePart(header_, headerBytes) || !MakePart(bits_, bitsBytes)) {
    Release();
    return false;
  }
  // The table follows the header, whatever size the header gives itself.
  std::memcpy(header_.view.data(), header, sizeof(BITMAPINFOHEADER));
  // A source with biSize 124 has its table at byte 124, but the copy has it at byte 40; biSize is
  // therefore rewritten below, or readers would look for the colours in the wrong place.
  std::memcpy(header_.view.data() + sizeof(BITMAPINFOHEADER), reinterpret_cast<const uint8_t*>(header) + header->biSize,
              tableBytes);
  auto* copied = reinterpret_cast<BITMAPINFOHEADER*>(header_.view.data());
  copied->biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(bits_.view.data(), bits, bitsBytes);
  return true;
}

const BITMAPINFOHEADER* DibCopy::Header() const {
  return header_.view.data() && bits_.view.data() ? reinterpret_cast<const BITMAPINFOHEADER*>(header_.view.data())
                                                  : nullptr;
}

const void* DibCopy::Bits() const { return Header() ? bits_.view.data() : nullptr; }

}  // namespace zelmain
