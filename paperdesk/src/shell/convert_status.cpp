// The capture printer's report of a conversion it ran for the document
// manager ("-c -s <status file>"), and the removal of its output once it
// was imported.  The status file names a file that is imported and then
// deleted, and any process can start the program with any status file:
// only status files and outputs inside the Convert Path are taken.
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <scribe/records.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace paperdesk {

namespace {

namespace fs = std::filesystem;

std::string nativePath(const std::string& p) { return plat::path::isWindowsPath(p) ? plat::path::fromWindows(p) : p; }

// The path lies inside the folder once "..", "." and links are resolved.
bool inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return false;
  auto fi = f.begin(), pi = p.begin();
  for (; fi != f.end() && !fi->empty(); ++fi, ++pi) {
    if (pi == p.end() || *fi != *pi) return false;
  }
  return pi != p.end();
}

void removeFile(const std::string& path) {
  (void)::chmod(path.c_str(), 0644);  // read-only cleared first
  (void)::unlink(path.c_str());
}

}  // namespace

int CPaperdeskApp::GetStatusOfConvertDriver(const std::string& statusFile, ConvertStatus& out) {
  const std::string file = nativePath(statusFile);
  if (!inside(file, convertPath_)) {
    WriteLog("CPaperdeskApp::GetStatusOfConvertDriver : ", "Status file outside the Convert Path refused: " + file);
    return 0;
  }
  namespace pr = plat::profile;
  if (pr::getInt("Status", "Status", 0, file) != 2 || pr::getInt("Status", "Error Status", 1, file) != 0) return 0;
  const auto dir = pr::value("Store", "Output Dir", file), name = pr::value("Store", "Output File", file),
             format = pr::value("Store", "Format", file), compress = pr::value("Store", "Compress", file),
             pages = pr::value("Store", "Page Count", file);
  if (!dir || !name || !format || !compress || !pages) return 0;
  std::string output = nativePath(*dir);
  output = plat::path::join(output, *name);
  if (name->find_first_of("/\\") != std::string::npos || !inside(output, convertPath_)) {
    WriteLog("CPaperdeskApp::GetStatusOfConvertDriver : ", "Output outside the Convert Path refused: " + output);
    return 0;
  }
  out.outputPath = output;
  out.format = uint32_t(pr::getInt("Store", "Format", 2, file));
  out.compression = uint32_t(pr::getInt("Store", "Compress", 0, file));
  out.pageCount = uint32_t(pr::getInt("Store", "Page Count", 0, file));
  const uint32_t f = out.format;
  out.imageFlag = (f == 2 || f == 3 || f == 5 || f == 7 || f == 8) ? 1 : 0;
  removeFile(file);
  return 1;
}

void CPaperdeskApp::deleteConversionOutput(const ConvertStatus& st) {
  using OpenFn = int8_t (*)(ScribeOpenParam*);
  using DeleteFn = uint32_t (*)(int8_t);
  if (!scribe.module) return;
  const auto open = scribe.entry<OpenFn>(ScribeEntry::ScribeOpenFile);
  const auto remove = scribe.entry<DeleteFn>(ScribeEntry::ScribeDeleteFile);
  uint32_t n = st.pageCount;
  for (uint32_t pass = 0; pass < st.pageCount; ++pass) {
    ScribeOpenParam p{};
    p.byAType = 2;
    std::snprintf(p.szFileName, sizeof p.szFileName, "%s", st.outputPath.c_str());
    p.byPgFileForm = uint8_t(st.format);
    p.byCmpForm = uint8_t(st.compression);
    p.byQuality = 2;
    p.dwPgNo = n;
    p.dwNumPgs = n;
    p.byPgFileMode = st.imageFlag;
    p.byAnnoMode = 1;
    const int8_t entry = open(&p);
    if (entry >= 0 && remove(entry) && n > 0) --n;
  }
}

}  // namespace paperdesk
