// Saving an Original document that keeps its pages in page files of their
// own beside it, as the document manager's store writes, reads, copies and
// turns them: its save writes page files again instead of a document that
// holds its pages itself.  The new document and its page files are written
// under a name of our own and replace the old document in one step
// (writeBeside); then each new page file takes the name of its page number
// (a second name made before the document names it, the first removed
// after), and the old page files go.  Wherever the process stops, the
// document names page files that exist and hold its pages: the old ones
// before the replacement, the new ones after.
#include <plat/file.h>
#include <plat/path.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "bridges/flib5.h"
#include "output/save_steps.h"

namespace zel::save {

namespace {

namespace pf = plat::file;

constexpr uint32_t kPathBuffer = 300;

// The page file that holds `page` of `document`; empty when the page is
// kept inline or the library cannot tell.
std::string pageFileOf(const flib5::Entries& f, const std::string& document, uint32_t page) {
  char buffer[kPathBuffer] = {};
  if (!f.getPageFile || !f.getPageFile(document.c_str(), page, buffer, kPathBuffer)) return {};
  return std::string(buffer);
}

// The name the library gives page `page`'s file of `document`: the
// document's path without its extension, the page number in five digits
// and the page file's own extension (`like`'s).
std::string ownName(const std::string& document, uint32_t page, const std::string& like) {
  const std::string file = plat::path::fileNameOf(like);
  const size_t dot = file.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  std::string stem = document;
  const size_t slash = stem.rfind('/'), end = stem.rfind('.');
  if (end != std::string::npos && (slash == std::string::npos || end > slash)) stem.resize(end);
  char number[16];
  std::snprintf(number, sizeof number, ".%05u", page);
  return stem + number + extension;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

std::vector<std::string> pageFilesOf(const std::string& document) {
  const flib5::Entries* f = flib5::bound();
  std::vector<std::string> files;
  uint32_t pages = 0;
  uint8_t format = 0, compression = 0;
  if (!f || !f->getPageFile || !f->setPageFile || flib5::fileInfo(document, pages, format, compression) != 0 ||
      format != CFILEFRM_RQTN)
    return files;
  for (uint32_t i = 1; i <= pages; ++i)
    if (std::string file = pageFileOf(*f, document, i); !file.empty()) files.push_back(std::move(file));
  return files;
}

void settlePageFiles(const std::string& document, uint32_t pages, const std::vector<std::string>& old) {
  const flib5::Entries* f = flib5::bound();
  if (!f || !f->getPageFile || !f->setPageFile) return;
  const auto isOld = [&](const std::string& p) { return std::find(old.begin(), old.end(), p) != old.end(); };
  std::vector<std::string> named;
  for (uint32_t i = 1; i <= pages; ++i) {
    std::string now = pageFileOf(*f, document, i);
    if (now.empty()) continue;
    const std::string own = ownName(document, i, now);
    if (own != now && (!exists(own) || isOld(own))) {
      // An old page file under that name is no page of the document any more.
      pf::remove(own);
      if (::link(now.c_str(), own.c_str()) == 0) {
        if (f->setPageFile(document.c_str(), i, own.c_str())) {
          pf::remove(now);
          now = own;
        } else {
          pf::remove(own);
        }
      }
    }
    named.push_back(now);
  }
  for (const std::string& file : old)
    if (std::find(named.begin(), named.end(), file) == named.end()) pf::remove(file);
}

}  // namespace zel::save
