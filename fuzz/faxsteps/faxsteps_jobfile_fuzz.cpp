// The device job file reader: the whole upload from the first page and from
// a later one, with blocks that must fit one transfer.
#include "sink.h"

#include <upload.h>

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  for (uint32_t first : {1u, 2u}) {
    NullSink sink(data, size, 64);
    uint32_t start = first;
    faxsteps::JobFileUpload(file, start, 64, sink);
  }
  return 0;
}
