#include "kept_page_files.h"

#include <plat/file.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace paperdesk {

KeptPageFiles::~KeptPageFiles() {
  for (const std::string& path : kept_) plat::file::remove(path);
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

std::string KeptPageFiles::keep(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (folder_.empty()) {
    // Beside the page files, on their file system, where a link can be made.
    std::string pattern = (slash == std::string::npos ? std::string(".") : file.substr(0, slash)) + "/.pages-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    folder_ = pattern;
  }
  const std::string kept = folder_ + "/" + (slash == std::string::npos ? file : file.substr(slash + 1));
  if (::link(file.c_str(), kept.c_str()) != 0) {
    // A file system without hard links (or a name kept already): a copy.
    std::vector<uint8_t> bytes;
    if (errno == EEXIST || plat::file::readWhole(file, bytes) != plat::file::Status::Ok ||
        plat::file::replaceContent(kept, bytes) != plat::file::Status::Ok)
      return {};
  }
  kept_.push_back(kept);
  return kept;
}

}  // namespace paperdesk
