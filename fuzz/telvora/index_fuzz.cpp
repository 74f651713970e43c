// The index file of auto-dial lists: the count always matches the pairs
// read, so that the next save writes a whole file.
#include <telvora/AutoDialFiles.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  telvora::AutoDialListIndex index;
  index.Decode(std::span(data, size));
  if (index.count != static_cast<int32_t>(index.pairs.size())) std::abort();
  return 0;
}
