#include "raw_page.h"

#include <plat/file.h>
#include <plat/path.h>
#include <unistd.h>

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

RawPageReader::RawPageReader(const std::string& path, size_t width) : lineBytes_(rawLineBytes(width)) {
  file_.openRead(path);
}

void RawPageReader::read(uint8_t* dst, size_t lines) {
  size_t want = lines * lineBytes_;
  size_t got = 0;
  file_.readSome(dst, want, got);
  if (got < want) std::memset(dst + got, 0, want - got);
}

TempFiles::TempFiles() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/PageGlass-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return;
  folder_ = buf.data();
  hold_ = plat::file::holdFolder(folder_, true);
  const std::string base = plat::path::folderOf(folder_);
  const std::string_view prefix = "PageGlass-";
  plat::file::removeEndedFolders(base, folder_, [prefix](std::string_view name) {
    return name.size() == prefix.size() + 6 && name.starts_with(prefix);
  });
  current_ = folder_ + "/IMG1.tmp";
  second_ = folder_ + "/IMG2.tmp";
  output_ = folder_ + "/IMG3.tmp";
  for (const std::string* f : {&current_, &second_, &output_}) File().create(*f);
}

TempFiles::~TempFiles() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  if (hold_ >= 0) ::close(hold_);
}

}  // namespace pageglass
