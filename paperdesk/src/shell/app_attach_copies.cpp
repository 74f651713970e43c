// The copies of a page's attached files in the Temp path.
#include <paperdesk/app.h>
#include <paperdesk/app_attach_copies.h>
#include <plat/file.h>
#include <plat/path.h>

#include <cstdio>
#include <cstring>

namespace paperdesk {

namespace {
// A name from a document is used for a file only when it is a plain name.
bool plainName(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\") == std::string::npos;
}
}  // namespace

AppAttachCopies::AppAttachCopies(const CPaperdeskApp& app) : app_(app) {}

int AppAttachCopies::ExtractAttachFiles(const std::string& imagePath, uint32_t page,
                                        plat::memory::Global& list) const {
  const BoundLibrary<ScribeEntry>& scribe = app_.scribe;
  const std::string& tempPath = app_.tempPath();
  if (!(app_.settings().expandFunction & 1) || !scribe.module) return 1;
  using CountFn = uint32_t (*)(const char*, uint32_t);
  using NameFn = uint32_t (*)(const char*, uint32_t, uint32_t, char*, uint32_t*);
  using GetFn = uint32_t (*)(const char*, uint32_t, uint32_t, const char*);
  const uint32_t n = scribe.entry<CountFn>(ScribeEntry::ScribeGetNumberOfAttachFiles)(imagePath.c_str(), page);
  if (n == 0) return 1;
  list = plat::memory::globalAlloc(sizeof(uint32_t) + size_t(n) * sizeof(ExtractedAttachFile));
  uint8_t* p = plat::memory::globalLock(list);
  if (!p) return 0;
  std::memcpy(p, &n, sizeof n);
  ExtractedAttachFile* e = extractedEntries(list);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t size = sizeof e[i].originalName;
    if (!scribe.entry<NameFn>(ScribeEntry::ScribeGetNameOfAttachFile)(imagePath.c_str(), page, i, e[i].originalName,
                                                                      &size))
      return 0;
    e[i].originalName[299] = '\0';
    const std::string original = e[i].originalName;
    if (!plainName(original)) {
      app_.WriteLog("CPaperdeskApp::ExtractAttachFiles : ", "Attached file name refused: " + original);
      return 0;
    }
    std::string name;
    CPaperdeskApp::GetUniqueFileName(tempPath, original, &name);
    std::snprintf(e[i].copyName, sizeof e[i].copyName, "%s", name.c_str());
    if (!scribe.entry<GetFn>(ScribeEntry::ScribeGetAttachFile)(imagePath.c_str(), page, i,
                                                               (tempPath + e[i].copyName).c_str()))
      return 0;
  }
  return 1;
}

int AppAttachCopies::GetExtractedAttachFile(plat::memory::Global list, uint32_t index, std::string* original,
                                            std::string* copyPath) const {
  const uint8_t* p = plat::memory::globalLock(list);
  uint32_t n = 0;
  if (!p || plat::memory::globalSize(list) < sizeof n) return 0;
  std::memcpy(&n, p, sizeof n);
  if (index >= n || plat::memory::globalSize(list) < sizeof n + size_t(n) * sizeof(ExtractedAttachFile)) return 0;
  const ExtractedAttachFile& e = extractedEntries(list)[index];
  const std::string path = app_.tempPath() + std::string(e.copyName, strnlen(e.copyName, sizeof e.copyName));
  if (original) *original = std::string(e.originalName, strnlen(e.originalName, sizeof e.originalName));
  if (copyPath) *copyPath = path;
  return plat::path::exists(path) ? 1 : 0;
}

int AppAttachCopies::DeleteExtractedAttachFile(plat::memory::Global list, uint32_t index) const {
  std::string path;
  const int found = GetExtractedAttachFile(list, index, nullptr, &path);
  if (found) {
    uint8_t attributes = 0;
    if (plat::file::attributes(path, attributes) == plat::file::Status::Ok && (attributes & plat::file::kAttrReadOnly))
      plat::file::setAttributes(path, attributes & ~plat::file::kAttrReadOnly);
    plat::file::remove(path);
  }
  return found;
}

}  // namespace paperdesk
