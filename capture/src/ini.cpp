// The job's INI, its output name and status file path, and the status file.
#include "capdrvcm.h"
#include "logs.h"

#include <plat/file.h>
#include <plat/folder_lock.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

namespace capture {

namespace {

std::string iniText(const char* section, const char* key, const char* def, const std::string& ini) {
  char buf[256];
  plat::profile::getString(section, key, def, buf, sizeof buf, ini);
  return buf;
}

// A text whose empty value takes the default too.
std::string iniTextOr(const char* section, const char* key, const char* def, const std::string& ini) {
  std::string v = iniText(section, key, def, ini);
  return v.empty() ? std::string(def) : v;
}

int32_t iniInt(const char* section, const char* key, int32_t def, const std::string& ini) {
  return plat::profile::getInt(section, key, def, ini);
}

// The INI folder named by the registry, when [Option] Reg SW asks for it.
void redirectIni(CCDRVHANDLE* rec, const std::string& folderIni, std::string& ini) {
  if (iniInt("Option", "Reg SW", 1, folderIni) != 1) return;
  static const char* const keys[] = {"Manufacturer", "Group", "Name", "Registry Path Key"};
  std::string values[4];
  for (int i = 0; i < 4; ++i) {
    values[i] = iniText("System", keys[i], "", folderIni);
    if (values[i].empty()) {
      errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:GetPrivateProfileString(%s,%s):System Last Error=%d", 114 + i,
               "System", keys[i], 0);
      return;
    }
  }
  const std::string keyPath = "SOFTWARE\\" + values[0] + "\\" + values[1] + "\\" + values[2];
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, keyPath, key) != plat::registry::Result::Ok) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:RegOpenKeyEx(%s):System Last Error=%d", 118, keyPath.c_str(), 2);
    return;
  }
  std::string folder;
  if (key.queryString(values[3], folder) != plat::registry::Result::Ok || folder.empty()) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:RegQueryValueEx(%s):System Last Error=%d", 119, values[3].c_str(), 2);
    return;
  }
  if (folder.size() > 256) folder.resize(256);
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  ini = nativePath(folder + "\\" + std::string(plat::text::terminatedText(rec->szModuleBase)) + ".ini");
}

}  // namespace

std::string cleanDocumentName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (std::strchr("\\/:,;*?\"<>|", c) && c != '\0') continue;
    out += c;
  }
  return out;
}

std::string fittingOutputName(std::string name, std::string_view outputDir, size_t reserve) {
  // The page path is Output Dir, a backslash, the name and a 4-byte
  // extension in its field.  Each page file adds "_s" and ".nnnnn" to the
  // name, and the image library writes it through a hidden file beside it
  // (a dot before, ".XXXXXXXX.tmp" after), within the 255 bytes a file name
  // may have.
  constexpr size_t kPagePathBytes = sizeof(CCDRVHANDLE{}.szPagePath) - 1;
  constexpr size_t kFileNameBytes = 255 - std::string_view("._s.00001.tif.XXXXXXXX.tmp").size();
  const size_t room = kPagePathBytes > outputDir.size() + 5 ? kPagePathBytes - outputDir.size() - 5 : 0;
  const size_t both = std::min(room, kFileNameBytes);
  const size_t limit = both > reserve ? both - reserve : 0;
  if (name.size() <= limit) return name;
  // Cut before the letter that would not fit whole.
  size_t at = 0;
  while (at < name.size()) {
    const size_t n = plat::text::utf8Length(static_cast<unsigned char>(name[at]));
    if (at + n > limit) break;
    at += n;
  }
  name.resize(at);
  return name;
}

namespace {

// Whether a file in `folder` is one of the output files of `name`: the name
// itself with an extension, its page files (".00001.tif"), its
// low-resolution files ("_s.").  The case of ASCII letters is ignored: a
// page file is opened through a Windows path, which takes an existing file
// whose name differs only in that case.
bool nameTaken(const std::string& folder, const std::string& name) {
  const auto startsWith = [](const std::string& file, const std::string& start) {
    return file.size() >= start.size() && ::strncasecmp(file.c_str(), start.c_str(), start.size()) == 0;
  };
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (startsWith(file, name + ".") || startsWith(file, name + "_s.")) return true;
  }
  return false;
}

}  // namespace

std::string unusedOutputName(const std::string& name, std::string_view outputDir) {
  const std::string folder = nativePath(outputDir);
  if (!nameTaken(folder, name)) return name;
  for (int n = 2; n < 10000; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The suffix's room taken from the name in both of its limits.
    const std::string base = fittingOutputName(name, outputDir, suffix.size());
    if (!nameTaken(folder, base + suffix)) return base + suffix;
  }
  return name;
}

std::string appCommandLine(const CCDRVHANDLE& rec, std::string_view program) {
  return std::string(program) + " /S \"" + std::string(plat::text::terminatedText(rec.szStatusPath)) + "\"";
}

namespace {

// A status file of a name of its own in `outputDir`, made empty: "CID"
// and eight hex digits, ".STS"; 0 or 12.
uint32_t newStatusFile(const std::string& outputDir, std::string& sts) {
  std::string temp;
  plat::file::File f;
  if (plat::file::createTemp(nativePath(outputDir), "CID", temp, f) != plat::file::Status::Ok) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:GetTempFileName(%s):System Last Error=%d", 12, outputDir.c_str(),
             errno);
    return 12;
  }
  f.close();
  sts = temp.substr(0, temp.size() - 4) + ".STS";
  if (plat::file::renameNoReplace(temp, sts) != plat::file::Status::Ok) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:rename(%s,%s):System Last Error=%d", 12, temp.c_str(), sts.c_str(),
             errno);
    plat::file::remove(temp);
    return 12;
  }
  return 0;
}

// Every job of one Object Name writes the same status file.  One that still
// tells of a finished job (Status 2) was not taken in yet: the job moves it
// to a name of its own beside it, where the document manager still finds
// it, rather than write over it and leave that job's pages untold of.
// A job whose process is gone is ended first (endJobOfGoneWriter): its
// finished pages are kept the same way.
void keepUntakenStatus(const std::string& sts, const std::string& outputDir) {
  // The document manager takes the same lock while it reads a status file
  // and removes it: the check and the move are not done between its read
  // and its removal (the job would be imported twice).
  const plat::file::FolderLock lock(nativePath(outputDir));
  if (!lock.held()) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:The output folder %s could not be locked:System Last Error=%d", 12,
             outputDir.c_str(), errno);
    return;
  }
  const LeftStatus left = endJobOfGoneWriter(sts);
  if (left.writerGone)
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:The job of %s ended without its end after %ld pages",
             CC_ERROR_CUT_OFF, sts.c_str(), static_cast<long>(left.pages));
  if (left.status != CC_STATUS_DONE) return;
  std::string kept;
  if (newStatusFile(outputDir, kept) != 0) return;
  if (const plat::file::Status moved = plat::file::replace(sts, kept); moved != plat::file::Status::Ok) {
    // Gone meanwhile: it was taken in, which is no error.
    if (moved != plat::file::Status::NotFound)
      errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:rename(%s,%s):System Last Error=%d", 12, sts.c_str(), kept.c_str(),
               errno);
    plat::file::remove(kept);
  }
}

}  // namespace

uint32_t ccReadIniInfo(CCDRVHANDLE* rec) {
  std::string driverDir;
  if (uint32_t err = ccGetPrinterDrvDir(driverDir)) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%ld:GetRealPrinterDriverDirectory()", static_cast<long>(err));
    return err;
  }
  const std::string tmp = plat::folders::tempFolder();
  if (tmp.empty()) {
    errorLog("[Capdrvcmn]ccReadIniInfo():Error=%ld:GetTempPath():System Last Error=%ld", 21L, 0L);
    return 21;
  }
  const std::string folderIni =
      plat::path::join(driverDir, std::string(plat::text::terminatedText(rec->szModuleBase)) + ".ini");
  std::string ini = folderIni;
  redirectIni(rec, folderIni, ini);

  plat::text::putTerminated(rec->szSystemName, iniText("System", "Name", "", ini));
  plat::text::putTerminated(rec->szIcName, iniTextOr("Image correction library", "Name", "Retouch.dll", ini));
  plat::text::putTerminated(rec->szFioName, iniTextOr("File I/O library", "Name", "Scribe5.dll", ini));
  plat::text::putTerminated(rec->szFioConfig, iniTextOr("File I/O library", "Config", "Scribe.cfg", ini));
  plat::text::putTerminated(rec->szCommName, iniTextOr("Common sub-routine library", "Name", "Adjunct.dll", ini));
  plat::text::putTerminated(rec->szCommConfig, iniTextOr("Common sub-routine library", "Config", "Adjunct.cfg", ini));
  plat::text::putTerminated(rec->szIniPath, ini);

  plat::text::putTerminated(rec->szOutputDir, iniTextOr("Store", "Output Dir", tmp.c_str(), ini));
  plat::text::putTerminated(rec->szDefaultDocName,
                            iniTextOr("Store", "Default Document Name", "Untitled Document", ini));
  rec->lOutputMode = iniInt("Store", "Output Mode", 1, ini);
  rec->lFormat = iniInt("Store", "Format", 3, ini);
  rec->lLowFormat = iniInt("Store", "Low Format", 3, ini);
  rec->lCompress = iniInt("Store", "Compress", 2, ini);
  rec->lMonoCompress = iniInt("Store", "Mono Compress", rec->lCompress, ini);
  rec->lLowCompress = iniInt("Store", "Low Compress", 2, ini);
  rec->lLowMonoCompress = iniInt("Store", "Low Mono Compress", rec->lLowCompress, ini);
  rec->lJpegQuality = iniInt("Store", "Jpeg Quality", 44, ini);
  rec->lLowJpegQuality = iniInt("Store", "Low Jpeg Quality", 44, ini);
  rec->lLowResolution = iniInt("Store", "Low Resolution", 0, ini);
  rec->lResolution = iniInt("Store", "Resolution", 0, ini);

  std::string name = iniText("Store", "Output File", "", ini);
  const bool fromTitle = name.empty();
  if (fromTitle) {
    plat::spool::JobInfo job;
    if (!ccGetJob(rec->hPrinter, rec->dwJobId, job)) {
      errorLog("[Capdrvcmn]ccReadIniInfo():Error=%d:ccGetJob(1)", 35);
      return 35;
    }
    name = job.document;
    if (name.size() > 255) name.resize(255);
  }
  name = cleanDocumentName(name);
  if (name.empty()) name = std::string(plat::text::terminatedText(rec->szDefaultDocName));
  // A longer name would be cut in the page path, or make no file at all.
  name = fittingOutputName(name, plat::text::terminatedText(rec->szOutputDir));
  // A title printed again must not take the earlier job's pages: its first
  // page file would be replaced and the later ones written over, and a
  // shorter job would leave the earlier one's last pages among its own.  A
  // name the INI gives is its writer's to keep apart.
  if (fromTitle) name = unusedOutputName(name, plat::text::terminatedText(rec->szOutputDir));
  plat::text::putTerminated(rec->szOutputFile, name);

  plat::text::putTerminated(rec->szObjectName, iniText("Signal", "Object Name", "", ini));
  plat::text::putTerminated(rec->szAbortObjectName, iniText("Signal", "Abort Object Name", "", ini));
  plat::text::putTerminated(rec->szInitialApp, iniText("Execution", "Initial App Path", "", ini));
  plat::text::putTerminated(rec->szFinishApp, iniText("Execution", "Finish App Path", "", ini));
  rec->lLogSw = iniInt("Option", "Log SW", 0, ini);
  rec->lExeSw = iniInt("Option", "Exe SW", 1, ini);
  const int32_t period = iniInt("Option", "Wait Period", 10000, ini);
  jobOf(rec)->periodMs = period > 0 ? static_cast<uint32_t>(period) : 10000;

  const std::string outputDir(plat::text::terminatedText(rec->szOutputDir));
  if (!plat::text::terminatedText(rec->szObjectName).empty()) {
    const std::string sts = outputDir + "\\" + std::string(plat::text::terminatedText(rec->szObjectName)) + ".STS";
    keepUntakenStatus(nativePath(sts), outputDir);
    plat::text::putTerminated(rec->szStatusPath, sts);
  } else if (!plat::text::terminatedText(rec->szInitialApp).empty() ||
             !plat::text::terminatedText(rec->szFinishApp).empty()) {
    std::string sts;
    if (const uint32_t err = newStatusFile(outputDir, sts)) return err;
    plat::text::putTerminated(rec->szStatusPath, sts);
  } else {
    plat::text::putTerminated(rec->szStatusPath, "");
  }
  if (rec->lLogSw != 0) resetTraceLog();
  setTraceLevel(rec->lLogSw);
  return 0;
}

namespace {

// A replacement needs room for a second file beside the first, which a disk
// the job's pages filled no longer has; the status file the job's start
// wrote has the room for its end.  Written over in place, then, so that the
// document manager reads how the job ended (59: the disk is full) rather
// than a job that seems to run for ever.
bool overwriteInPlace(std::span<const plat::profile::Write> writes, const std::string& file) {
  std::string text;
  std::string_view section;
  for (const plat::profile::Write& w : writes) {
    if (w.remove) continue;
    if (w.section != section) text += "[" + w.section + "]\r\n";
    section = w.section;
    text += w.key + "=" + w.value + "\r\n";
  }
  plat::file::File f;
  return f.open(file, plat::file::kWrite, plat::file::kShareAll, plat::file::Create::OpenExisting) ==
             plat::file::Status::Ok &&
         f.writeAt(0, text.data(), text.size()) == plat::file::Status::Ok &&
         f.resize(text.size()) == plat::file::Status::Ok;
}

}  // namespace

uint32_t ccWriteStatusInfo(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccWriteStatusInfo", "ステータス情報書き込み");
  const std::string file = nativePath(plat::text::terminatedText(rec->szStatusPath));
  const bool mono = rec->PgImgInfo.dwImgType == 0;
  struct Key {
    const char* section;
    const char* key;
    std::string value;
    uint32_t code;
  };
  std::vector<Key> keys = {
      {"Status", "Status", std::to_string(rec->lStatus), 9},
      {"Status", "Error Status", std::to_string(rec->lErrorCode), 10},
      {"Store", "Output Dir", std::string(plat::text::terminatedText(rec->szOutputDir)), 1},
      {"Store", "Output File", std::string(plat::text::terminatedText(rec->szOutputFile)) + extensionOf(rec->lFormat),
       2},
      {"Store", "Format", std::to_string(rec->lFormat), 3},
      {"Store", "Compress", std::to_string(mono ? rec->lMonoCompress : rec->lCompress), 4},
      {"Store", "Jpeg Quality", std::to_string(rec->lJpegQuality), 5},
  };
  if (rec->lOutputMode != 1) {
    keys.push_back({"Store", "Low Format", std::to_string(rec->lLowFormat), 3});
    keys.push_back({"Store", "Low Compress", std::to_string(mono ? rec->lLowMonoCompress : rec->lLowCompress), 4});
    keys.push_back({"Store", "Low Jpeg Quality", std::to_string(rec->lLowJpegQuality), 5});
  }
  keys.push_back({"Store", "Page Count", std::to_string(rec->dwPageNo), 11});
  // A running job's file names its process, so that a later job can tell
  // one whose process is gone (see endJobOfGoneWriter); the job's end takes
  // the name away, its process no longer working on the file.
  const bool running = rec->lStatus == CC_STATUS_RUNNING;
  keys.push_back({"Status", kStatusWriterKey, running ? plat::process::ownerMark() : "", 9});
  // All keys go in one replacement of the file, in their order: a job
  // killed on the way leaves the status before or after, never a Status 2
  // beside the Page Count of the job's start.  A failure writes none of
  // them, so the first key's code is the one that failed.
  std::vector<plat::profile::Write> writes;
  for (const Key& k : keys)
    writes.push_back({k.section, k.key, k.value, !running && std::string_view(k.key) == kStatusWriterKey});
  if (!plat::profile::writeStrings(writes, file) &&
      !((errno == ENOSPC || errno == EDQUOT) && overwriteInPlace(writes, file))) {
    errorLog("[Capdrvcmn]ccWriteStatusInfo():Error=%ld:WritePrivateProfileString():System Last Error=%ld",
             static_cast<long>(keys.front().code), static_cast<long>(errno));
    return keys.front().code;
  }
  return 0;
}

}  // namespace capture
