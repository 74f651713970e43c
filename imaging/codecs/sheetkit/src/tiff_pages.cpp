#include "tiff_pages.h"

#include <vector>

#include "bytes.h"
#include "tiff_view.h"

namespace sheetkit {

namespace {

constexpr uint16_t kRequiredTags[] = {tiff::kImageWidth,  tiff::kImageLength,  tiff::kBitsPerSample,
                                      tiff::kCompression, tiff::kStripOffsets, tiff::kStripByteCounts,
                                      tiff::kXResolution, tiff::kYResolution};

bool sendablePage(const TiffView& view, const Ifd& ifd) {
  if (ifd.count == 0) return false;
  for (uint16_t tag : kRequiredTags) {
    if (!view.find(ifd, tag)) return false;
  }
  // Values are taken from the first 16 bits of the value field, whatever
  // their type.
  auto first16 = [&](uint16_t tag) { return plat::bytes::le16(view.find(ifd, tag)->field); };
  if (first16(tiff::kBitsPerSample) != 1) return false;
  const uint32_t compression = first16(tiff::kCompression);
  if (compression == 2) return true;
  auto options = view.find(ifd, tiff::kT4Options);
  return compression == 3 && options && (options->field[0] & 1) == 0;
}

}  // namespace

bool countPages(std::span<const uint8_t> image, int32_t& pages) {
  std::vector<Ifd> chain;
  if (!TiffView(image).chain(chain)) return false;
  pages = int32_t(chain.size());
  return true;
}

int32_t checkFaxTiff(std::span<const uint8_t> image) {
  TiffView view(image);
  std::vector<Ifd> chain;
  if (!view.classicHeader() || !view.chain(chain) || chain.empty()) return 0;
  for (const Ifd& ifd : chain) {
    if (!sendablePage(view, ifd)) return 0;
  }
  return 1;
}

bool planMerge(Bytes& source, uint32_t destinationSize, int32_t pageCounter, MergePlan& plan) {
  TiffView view(source);
  std::vector<Ifd> chain;
  if (!view.littleEndian() || source.size() < 8 || !view.chain(chain)) return false;
  plan.pages = int32_t(chain.size());
  plan.lastNextField = chain.empty() ? 4 : uint32_t(chain.back().nextAt());
  plan.firstIfd = view.firstIfdOffset();
  if (destinationSize == 0) return true;
  const uint32_t shift = destinationSize - 8;
  auto relocate = [&](size_t position) {
    plat::bytes::putLe32(&source[position], plat::bytes::le32(&source[position]) + shift);
  };
  plan.firstIfd += shift;
  for (const Ifd& ifd : chain) {
    ++pageCounter;
    for (int i = 0; i < ifd.count; ++i) {
      IfdEntry e = view.entry(ifd, i);
      const size_t valueField = e.position + 8;
      switch (e.tag) {
        case tiff::kStripOffsets:
        case tiff::kXResolution:
        case tiff::kYResolution: relocate(valueField); break;
        case tiff::kSoftware:
        case tiff::kDateTime:
          if (valueIsOffset(e)) relocate(valueField);  // short texts sit in the entry
          break;
        case tiff::kPageNumber:
          plat::bytes::putLe16(&source[valueField], uint32_t(pageCounter));
          plat::bytes::putLe16(&source[valueField + 2], 0);
          break;
        default: break;
      }
    }
    if (plat::bytes::le32(&source[ifd.nextAt()]) != 0) relocate(ifd.nextAt());
  }
  return true;
}

}  // namespace sheetkit
