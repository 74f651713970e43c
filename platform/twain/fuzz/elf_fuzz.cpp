// The source manager's look into library files: any bytes give an answer
// and never a read outside them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "source_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::twain::ByteReader read = [data, size](uint64_t offset, void* out, size_t n) {
    if (offset > size || n > size - offset) return false;
    if (n) std::memcpy(out, data + offset, n);
    return true;
  };
  plat::twain::elfExportsFunction(read, size, "DS_Entry");
  return 0;
}
