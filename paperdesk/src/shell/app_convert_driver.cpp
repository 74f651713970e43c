// The capture printer part: where its INI and output are, its report of a
// conversion it ran for the document manager ("-c -s <status file>"), and
// the removal of its output once it was imported.  The status file names a file that is imported and then
// deleted, and any process can start the program with any status file:
// only status files and outputs inside the capture output folder are taken.
#include <paperdesk/app.h>
#include <paperdesk/app_convert_driver.h>
#include <plat/folder_lock.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <scribe/records.h>

#include <fcntl.h>
#include <sys/file.h>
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

AppConvertDriver::AppConvertDriver(const CPaperdeskApp& app) : app_(app) {}

std::string AppConvertDriver::IniPath() const {
  const std::string& name = app_.settings().convertPrinterIniFile;
  if (name.empty()) return {};
  const std::string native = nativePath(name);
  return native.starts_with('/') ? native : plat::path::join(app_.programFolder(), native);
}

std::string AppConvertDriver::OutputFolder() const {
  const std::string ini = IniPath();
  if (!ini.empty()) {
    if (const auto dir = plat::profile::value("Store", "Output Dir", ini); dir && !dir->empty())
      return nativePath(*dir);
  }
  return app_.convertPath();
}

int AppConvertDriver::GetStatusOfConvertDriver(const std::string& statusFile, ConvertStatus& out,
                                               int* notAborted) const {
  const std::string file = nativePath(statusFile), folder = OutputFolder();
  if (!inside(file, folder)) {
    app_.WriteLog("CPaperdeskApp::GetStatusOfConvertDriver : ",
                  "Status file outside the output folder refused: " + file);
    return 0;
  }
  namespace pr = plat::profile;
  // The capture printer takes the same lock while it checks whether a
  // finished job's status file is still there and moves it aside: the read
  // and the removal here are not split by that move (the job would be
  // imported twice).
  const plat::file::FolderLock lock(fs::path(file).parent_path().string());
  // Without the lock the file is neither read nor removed: a later look
  // (the left conversions at the next start) takes it in.
  if (!lock.held()) {
    app_.WriteLog("CPaperdeskApp::GetStatusOfConvertDriver : ", "The output folder could not be locked: " + file);
    return 0;
  }
  // A missing file reads as an error that is not an abort.
  const int status = pr::getInt("Status", "Status", 3, file);
  // A file that says its job still runs is that job's (the next job of the
  // same name may have started meanwhile): it is left to it.
  struct Remove {
    const std::string& file;
    bool keep;
    ~Remove() {
      if (!keep && plat::path::exists(file)) removeFile(file);
    }
  } remove{file, status == 1};
  if (status != 2) {
    out.errorStatus = pr::getInt("Status", "Error Status", 0, file);
    if (notAborted) *notAborted = status != 4 || out.errorStatus != 0;
    return 0;
  }
  if ((out.errorStatus = pr::getInt("Status", "Error Status", 1, file)) != 0) return 0;
  const auto given = [&](const char* key) {
    auto v = pr::value("Store", key, file);
    return v && !v->empty() ? v : std::nullopt;
  };
  const auto dir = given("Output Dir"), name = given("Output File"), format = given("Format"),
             compress = given("Compress"), pages = given("Page Count");
  if (!dir || !name || !format || !compress || !pages) return 0;
  const std::string output = plat::path::join(nativePath(*dir), *name);
  if (name->find_first_of("/\\") != std::string::npos || *name == ".." || !inside(output, folder)) {
    app_.WriteLog("CPaperdeskApp::GetStatusOfConvertDriver : ", "Output outside the output folder refused: " + output);
    return 0;
  }
  out.outputPath = output;
  out.format = uint32_t(pr::getInt("Store", "Format", 2, file));
  out.compression = uint32_t(pr::getInt("Store", "Compress", 0, file));
  out.pageCount = uint32_t(pr::getInt("Store", "Page Count", 0, file));
  const uint32_t f = out.format;
  out.imageFlag = (f == 2 || f == 3 || f == 5 || f == 7 || f == 8) ? 1 : 0;
  return 1;
}

void AppConvertDriver::deleteOutput(const ConvertStatus& st) const {
  const BoundLibrary<ScribeEntry>& scribe = app_.scribe;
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
