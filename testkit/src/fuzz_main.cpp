// A stand-in for libFuzzer's driver when the build does not use it: runs
// every seed input once, then `-runs=N` reproducible mutations of them.
//   target [-runs=N] [-seed=S] [-max_len=L] [file-or-folder ...]
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <testkit/pages.h>
#include <testkit/suite_root.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

void collect(const std::string& path, std::vector<Bytes>& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (auto& n : names) collect(path + "/" + n, out);
    return;
  }
  std::string s = testkit::readFile(path);
  out.emplace_back(s.begin(), s.end());
}

void mutate(Bytes& b, testkit::Random& r, size_t maxLen, const std::vector<Bytes>& pool) {
  int steps = r.between(1, 8);
  for (int i = 0; i < steps; ++i) {
    switch (r.below(8)) {
      case 0:  // flip a bit
        if (!b.empty()) b[r.below(static_cast<uint32_t>(b.size()))] ^= static_cast<uint8_t>(1u << r.below(8));
        break;
      case 1:  // set a byte to an interesting value
        if (!b.empty()) {
          static const uint8_t vals[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x40};
          b[r.below(static_cast<uint32_t>(b.size()))] = vals[r.below(8)];
        }
        break;
      case 2:  // random byte
        if (!b.empty()) b[r.below(static_cast<uint32_t>(b.size()))] = static_cast<uint8_t>(r.next());
        break;
      case 3:  // truncate
        if (!b.empty()) b.resize(r.below(static_cast<uint32_t>(b.size())));
        break;
      case 4: {  // insert random bytes
        size_t at = b.empty() ? 0 : r.below(static_cast<uint32_t>(b.size() + 1));
        size_t n = r.between(1, 16);
        Bytes ins(n);
        for (auto& x : ins) x = static_cast<uint8_t>(r.next());
        b.insert(b.begin() + static_cast<long>(at), ins.begin(), ins.end());
        break;
      }
      case 5:  // erase a range
        if (b.size() > 1) {
          size_t at = r.below(static_cast<uint32_t>(b.size()));
          size_t n = std::min<size_t>(b.size() - at, r.between(1, 64));
          b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        }
        break;
      case 6:  // copy a range inside the input
        if (b.size() > 2) {
          size_t from = r.below(static_cast<uint32_t>(b.size()));
          size_t to = r.below(static_cast<uint32_t>(b.size()));
          size_t n = std::min({b.size() - from, b.size() - to, static_cast<size_t>(r.between(1, 32))});
          std::memmove(b.data() + to, b.data() + from, n);
        }
        break;
      default:  // splice with another input
        if (!pool.empty()) {
          const Bytes& o = pool[r.below(static_cast<uint32_t>(pool.size()))];
          if (!o.empty()) {
            size_t cut = b.empty() ? 0 : r.below(static_cast<uint32_t>(b.size()));
            size_t from = r.below(static_cast<uint32_t>(o.size()));
            b.resize(cut);
            b.insert(b.end(), o.begin() + static_cast<long>(from), o.end());
          }
        }
        break;
    }
  }
  if (b.size() > maxLen) b.resize(maxLen);
}

// libFuzzer never passes a null pointer, not even for an empty input; the
// targets may rely on that, and a null with memcpy is undefined behaviour.
int runOne(const Bytes& input) {
  static const uint8_t empty = 0;
  return LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 10000;
  uint64_t seed = 1;
  size_t maxLen = 1 << 20;
  std::vector<Bytes> pool;
  for (int i = 1; i < argc; ++i) {
    if (!std::strncmp(argv[i], "-runs=", 6)) runs = std::atol(argv[i] + 6);
    else if (!std::strncmp(argv[i], "-seed=", 6)) seed = std::strtoull(argv[i] + 6, nullptr, 10);
    else if (!std::strncmp(argv[i], "-max_len=", 9)) maxLen = std::strtoull(argv[i] + 9, nullptr, 10);
    else if (argv[i][0] != '-') collect(argv[i], pool);
  }
  testkit::TempRoot root;  // targets that touch files get a root of their own
  for (const auto& input : pool) runOne(input);
  testkit::Random r(seed);
  for (long i = 0; i < runs; ++i) {
    Bytes b = pool.empty() ? Bytes{} : pool[r.below(static_cast<uint32_t>(pool.size()))];
    mutate(b, r, maxLen, pool);
    runOne(b);
  }
  std::printf("fuzz: %zu seeds, %ld mutated inputs, clean\n", pool.size(), runs);
  return 0;
}
