#pragma once
// What the tests of the outside libraries' bridges share: a copy of a real
// library that lacks one entry (its name spoilt in the symbol tables, so
// that the loader cannot find it), and page blocks of chosen bits.
#include <gtest/gtest.h>
#include <elf.h>
#include <scribe/records.h>

#include <cstring>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/pgmem.h"

namespace zeltest {

// Writes `library` to `copy` with the dynamic symbol `entry` given no
// value, which the loader takes for a symbol that is not there, and gives
// the copy's path.
inline std::string libraryWithout(const std::string& library, const std::string& entry, const std::string& copy) {
  std::ifstream in(library, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t found = 0;
  if (bytes.size() >= sizeof(Elf64_Ehdr)) {
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    for (uint32_t i = 0; i < eh.e_shnum; ++i) {
      Elf64_Shdr sh, strings;
      std::memcpy(&sh, bytes.data() + eh.e_shoff + uint64_t(i) * eh.e_shentsize, sizeof sh);
      if (sh.sh_type != SHT_DYNSYM) continue;
      std::memcpy(&strings, bytes.data() + eh.e_shoff + uint64_t(sh.sh_link) * eh.e_shentsize, sizeof strings);
      for (uint64_t at = sh.sh_offset; at + sizeof(Elf64_Sym) <= sh.sh_offset + sh.sh_size; at += sizeof(Elf64_Sym)) {
        Elf64_Sym sym;
        std::memcpy(&sym, bytes.data() + at, sizeof sym);
        if (sym.st_shndx == SHN_UNDEF || entry != bytes.c_str() + strings.sh_offset + sym.st_name) continue;
        sym.st_value = 0;
        std::memcpy(bytes.data() + at, &sym, sizeof sym);
        ++found;
      }
    }
  }
  EXPECT_EQ(found, 1u) << entry;
  std::ofstream(copy, std::ios::binary) << bytes;
  return copy;
}

// A page block of `imgType` whose image bytes are `fill(i)`.
template <class Fill>
II_MEMBLK blockOf(int32_t imgType, int32_t width, int32_t height, bool fileBacked, Fill fill, int32_t xres = 200,
                  int32_t yres = 200) {
  II_MEMBLK b{};
  zel::pgmem::Layout l{imgType, width, height, xres, yres};
  EXPECT_EQ(zel::pgmem::createPage(b, l, nullptr, fileBacked, ""), 0);
  auto* h = static_cast<II_PGIMGINFO*>(zel::pgmem::data(b));
  if (!h) return b;
  uint8_t* bits = iiPageBits(h);
  for (uint32_t i = 0; i < h->dwImgSize; ++i) bits[i] = fill(i);
  if (fileBacked) zel::pgmem::unmapView(b);
  return b;
}

// A block released with the object.
struct HeldBlock {
  II_MEMBLK b{};
  HeldBlock() = default;
  explicit HeldBlock(II_MEMBLK made) : b(made) {}
  HeldBlock(const HeldBlock&) = delete;
  HeldBlock& operator=(const HeldBlock&) = delete;
  ~HeldBlock() { zel::pgmem::release(b); }
  const II_PGIMGINFO& head() { return *zel::pgmem::pageHead(b); }
};

// A DIB's two blocks, freed with the object.
struct HeldDib {
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  HeldDib() = default;
  HeldDib(const HeldDib&) = delete;
  HeldDib& operator=(const HeldDib&) = delete;
  ~HeldDib() {
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
  const uint8_t* line(uint32_t y) const {
    const uint32_t row = (uint32_t(info->biWidth) * info->biBitCount + 31) / 32 * 4;
    return static_cast<const uint8_t*>(bits) + size_t(y) * row;
  }
  const RGBQUAD* table() const { return reinterpret_cast<const RGBQUAD*>(info + 1); }
};

}  // namespace zeltest
