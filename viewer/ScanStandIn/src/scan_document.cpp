#include "scan_document.h"

#include <plat/file.h>
#include <plat/imagekit.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace scanstandin {

namespace ik = plat::imagekit;

bool ScanDocument::addPage(std::span<const uint8_t> dib) {
  ik::Bitmap page;
  if (page.assign(dib) != ik::Status::Ok) return false;
  if (folder_.empty()) {
    folder_ = scanFolder_ + "Doc01";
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
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  folder_.clear();
  files_.clear();
}

}  // namespace scanstandin
