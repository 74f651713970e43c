#include "scan_document.h"

#include <plat/file.h>
#include <plat/imagekit.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace scanstandin {

namespace ik = plat::imagekit;
namespace fs = std::filesystem;

namespace {

// A name this program writes into a document: a page ("Scan_" and three or
// more digits, ".tif"), or the temporary of a page or of the .vpf.
bool ownName(const std::string& name) {
  const std::string target = plat::file::replacementTarget(name);
  if (target == "Doc01.vpf") return true;
  const std::string& page = target.empty() ? name : target;
  constexpr std::string_view head = "Scan_", tail = ".tif";
  if (page.size() < head.size() + 3 + tail.size() || !page.starts_with(head) || !page.ends_with(tail)) return false;
  for (size_t i = head.size(); i < page.size() - tail.size(); ++i)
    if (page[i] < '0' || page[i] > '9') return false;
  return true;
}

// An unfinished document of this program: a real folder of the user's own,
// closed to others as a run makes it, holding only plain files of the names
// a run writes (its pages, perhaps the temporary of its .vpf) and no .vpf.
// Anything else may be another program's, and is left alone.
bool halfMade(const std::string& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return false;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->path().filename() == "Doc01.vpf") return false;
    if (it->is_symlink(ec) || !it->is_regular_file(ec) || !ownName(it->path().filename().string())) return false;
  }
  return !ec;
}

}  // namespace

ScanDocument::~ScanDocument() {
  if (hold_ >= 0) ::close(hold_);
}

ScanDocument::Place ScanDocument::prepare() {
  // One run at a time writes into a scan folder. The lock goes with the
  // process however it ends, so a document without its .vpf found under it
  // is one whose run has ended.
  hold_ = ::open(scanFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (hold_ >= 0 && ::flock(hold_, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(hold_);
    hold_ = -1;
    if (busy) return Place::InUse;
  }
  const std::string folder = documentFolder();
  struct stat st;
  // Nothing there; or a file or a link, which the first page's folder
  // cannot be made over (a page that cannot be saved).
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Place::Free;
  // Without the lock another run may be writing it.
  if (hold_ < 0 || !halfMade(folder)) return Place::Taken;
  std::error_code ec;
  fs::remove_all(folder, ec);
  return ec ? Place::NotRemovable : Place::Cleared;
}

bool ScanDocument::addPage(std::span<const uint8_t> dib) {
  ik::Bitmap page;
  if (page.assign(dib) != ik::Status::Ok) return false;
  if (folder_.empty()) {
    folder_ = documentFolder();
    // Owner-only, and never an existing one: a folder of that name already
    // there is not ours to write into.
    if (::mkdir(folder_.c_str(), 0700) != 0) {
      folder_.clear();
      return false;
    }
  }
  char name[32];
  std::snprintf(name, sizeof name, "Scan_%03zu.tif", files_.size() + 1);
  ik::SaveOptions options;
  options.coding = page.bits() == 1 ? ik::Coding::TiffT6 : ik::Coding::TiffLossless;
  if (ik::save(folder_ + "/" + name, page, options) != ik::Status::Ok) return false;
  files_.push_back(name);
  return true;
}

bool ScanDocument::finish() {
  if (files_.empty()) return true;
  std::string text = "VPF 1\r\n";
  for (const std::string& f : files_) text += "Page=L," + f + "\r\n";
  const std::string path = folder_ + "/Doc01.vpf";
  return plat::file::replaceContent(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                                   text.size())) == plat::file::Status::Ok;
}

void ScanDocument::discard() {
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
  folder_.clear();
  files_.clear();
}

}  // namespace scanstandin
