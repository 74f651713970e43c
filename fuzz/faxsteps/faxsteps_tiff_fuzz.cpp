// The TIFF page reader: every page of the chain found or refused, the upload
// of all pages in small blocks, and the codec mode of each page.
#include "sink.h"

#include <length_pass.h>
#include <upload.h>

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  for (uint32_t n = 1; n < 64; ++n) {
    faxsteps::TiffPage page;
    const faxsteps::PageFind found = faxsteps::FindTiffPage(file, n, page);
    if (found != faxsteps::PageFind::Found) break;
    if (uint64_t{page.stripOffset} + page.stripBytes > size) std::abort();
    if (page.lengthValueAt != 0 && uint64_t{page.lengthValueAt} + 4 > size) std::abort();
    faxsteps::PageCodecMode(page.compression, page.fillOrder, page.t4Options);
  }
  NullSink sink(data, size, 97);
  uint32_t start = 1;
  faxsteps::TiffUpload(file, start, 97, sink);
  return 0;
}
