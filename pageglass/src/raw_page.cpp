#include "raw_page.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace pageglass {

void clearPadding(uint8_t* line, size_t width, size_t bytes) {
  size_t full = width / 8;
  if (full >= bytes) return;
  if (width % 8) line[full++] &= uint8_t(0xFF00 >> (width % 8));
  std::memset(line + full, 0, bytes - full);
}

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    f_ = o.f_;
    o.f_ = nullptr;
  }
  return *this;
}

bool File::close() {
  if (!f_) return true;
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  return ok;
}

RawPageReader::RawPageReader(const std::string& path, size_t width)
    : file_(path, "rb"), lineBytes_(rawLineBytes(width)) {}

void RawPageReader::read(uint8_t* dst, size_t lines) {
  size_t want = lines * lineBytes_;
  size_t got = file_.read(dst, want);
  if (got < want) std::memset(dst + got, 0, want - got);
}

TempFiles::TempFiles() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/PageGlass-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return;
  folder_ = buf.data();
  current_ = folder_ + "/IMG1.tmp";
  second_ = folder_ + "/IMG2.tmp";
  output_ = folder_ + "/IMG3.tmp";
  for (const std::string* f : {&current_, &second_, &output_}) File(*f, "wb");
}

TempFiles::~TempFiles() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool moveIntoPlace(const std::string& from, const std::string& target) {
  if (std::rename(from.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another file system: copy beside the target, then replace it in one step.
  std::filesystem::path t(target);
  std::string beside = (t.parent_path() / ("." + t.filename().string() + ".saving")).string();
  std::error_code ec;
  if (!std::filesystem::copy_file(from, beside, std::filesystem::copy_options::overwrite_existing, ec)) {
    std::remove(beside.c_str());
    return false;
  }
  if (std::rename(beside.c_str(), target.c_str()) != 0) {
    std::remove(beside.c_str());
    return false;
  }
  std::remove(from.c_str());
  return true;
}

}  // namespace pageglass
