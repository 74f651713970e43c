// One page coded to JBIG by a process of its own, as a short tool of the
// suite does it: a raw PBM page read from a file, the fax codec library
// loaded by name from the program folder, the page coded single layer
// (three-line template, typical prediction, 128-line stripes) and the
// stream written out.
//   bench_jbig_page <program folder> <page.pbm> <out.jbg>
#include <dlfcn.h>
#include <pack32c/pack32c.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool readPbm(const char* path, int& width, int& height, std::vector<uint8_t>& bits) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const bool header = std::fscanf(f, "P4 %d %d", &width, &height) == 2 && std::fgetc(f) != EOF;
  bool ok = header && width > 0 && width <= 0xFFFF && height > 0 && height <= 0xFFFF;
  if (ok) {
    bits.resize(size_t((width + 7) / 8) * size_t(height));
    ok = std::fread(bits.data(), 1, bits.size(), f) == bits.size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_jbig_page <program folder> <page.pbm> <out.jbg>\n");
    return 2;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  if (!readPbm(argv[2], width, height, bits)) {
    std::fprintf(stderr, "bench_jbig_page: %s is no raw PBM page\n", argv[2]);
    return 1;
  }
  void* lib = dlopen((std::string(argv[1]) + "/Pack32C.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* compress = lib ? reinterpret_cast<uint32_t (*)(PACK32CSTR*)>(dlsym(lib, "COMPRESS")) : nullptr;
  if (!compress) {
    std::fprintf(stderr, "bench_jbig_page: %s\n", dlerror());
    return 1;
  }
  std::vector<uint8_t> coded(bits.size() + 4096), line1(size_t(width) / 8 + 8), line2(line1.size()), contexts(2048);
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = CODEC_JBIG_MSB;
  rec.ImageWidth = uint16_t(width);
  rec.ImageHeight = uint32_t(height);
  rec.PitchIBuff = uint16_t((width + 7) / 8 * 8);
  rec.lpIBuff = bits.data();
  rec.HeightIBuff = uint16_t(height);
  rec.lpCBuff = coded.data();
  rec.szCBuff = uint32_t(coded.size());
  rec.lpWork1 = line1.data();
  rec.lpWork2 = line2.data();
  rec.lpContext = contexts.data();
  rec.TemplateLines = 3;
  rec.TypicalPred = 1;
  rec.StripeLines = 128;
  if (compress(&rec) != CODEC_DONE) {
    std::fprintf(stderr, "bench_jbig_page: the page could not be coded\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  const bool written = out && std::fwrite(coded.data(), 1, rec.lenCBuff, out) == rec.lenCBuff;
  if (out && std::fclose(out) != 0) return 1;
  return written ? 0 : 1;
}
