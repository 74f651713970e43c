// The hand-off of attachments to the gateway printer and their viewing.
#include <telvora/App.h>
#include <telvora/Handoff.h>
#include <telvora/Printing.h>

#include <plat/cmdline.h>
#include <plat/file.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <plat/ui/message_box.h>
#include <storeclient/StoreClient.h>

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace telvora {

namespace {

std::string handoffExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// The five keys as found before a hand-off; a missing key reads empty.
struct HandoffSaveBlock {
  std::string ini, selectMenu, progName, tiffName, tiffDir, fileType;
  void Fill(const std::string& file) {
    ini = file;
    selectMenu = plat::profile::getText(kHandoffSection, kKeySelectMenu, "", file);
    progName = plat::profile::getText(kHandoffSection, kKeyProgName, "", file);
    tiffName = plat::profile::getText(kHandoffSection, kKeyTiffName, "", file);
    tiffDir = plat::profile::getText(kHandoffSection, kKeyTiffDir, "", file);
    fileType = plat::profile::getText(kHandoffSection, kKeyFileType, "", file);
  }
  // False when the file could not be written: then nothing of it changed.
  bool WriteBack() const {
    const plat::profile::Write keys[] = {{kHandoffSection, kKeyTiffName, tiffName},
                                         {kHandoffSection, kKeySelectMenu, selectMenu},
                                         {kHandoffSection, kKeyFileType, fileType},
                                         {kHandoffSection, kKeyTiffDir, tiffDir},
                                         {kHandoffSection, kKeyProgName, progName}};
    return plat::profile::writeStrings(keys, ini);
  }
};

bool isEmptyFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::file_size(path, ec) == 0 && !ec;
}

// The save block is also kept in a file beside the hand-off file while a
// hand-off runs, so that one cut short (the client killed while the
// attachment prints) is put back by the next: without it the next hand-off
// would save the client's own values and the printer would keep them.
std::string savedBlockPath(const std::string& ini) {
  return plat::path::join(plat::path::folderOf(ini), kHandoffSavedFileName);
}

// Written whole under a name of its own and moved into place, so that the
// file is never there with only some of the keys.
bool KeepSaveBlock(const HandoffSaveBlock& saved) {
  const std::string path = savedBlockPath(saved.ini);
  const std::string partial = path + ".tmp";
  plat::file::remove(partial);
  HandoffSaveBlock copy = saved;
  copy.ini = partial;
  if (copy.WriteBack() && plat::file::replace(partial, path) == plat::file::Status::Ok) return true;
  plat::file::remove(partial);
  return false;
}

// Puts back the keys of a hand-off that did not end, and removes the TIFF
// file it had made for its print while the file is still empty: the printer
// moves a whole file onto it, and a whole one may be a send's whose keys
// could not be put back at its end (left to the sweep of rendered files).
// False when the keys could not be put back: the block stays for the next
// try, and nothing may be handed off over them.
bool RestoreInterruptedHandoff(const std::string& ini) {
  const std::string path = savedBlockPath(ini);
  if (!plat::path::exists(path)) return true;
  HandoffSaveBlock saved;
  saved.Fill(path);
  saved.ini = ini;
  const std::string left = plat::profile::getText(kHandoffSection, kKeyTiffName, "", ini);
  const std::string folder = HandoffFolder(saved.tiffDir);
  if (!left.empty() && left != saved.tiffName && !folder.empty() && plat::path::folderOf(left) == folder &&
      plat::path::fileNameOf(left).rfind(kTempPrefix, 0) == 0 && isEmptyFile(left))
    plat::file::remove(left);
  // Kept until the keys are back, for the next start to try again.
  if (!saved.WriteBack()) return false;
  plat::file::remove(path);
  return true;
}

// The rendered files of sends killed before their mail went.  A running
// send holds its files open; a file written in the last minute may be one a
// send has been handed and not yet opened.
void RemoveLeftRenderedFiles(const std::string& ini) {
  const std::string folder = HandoffFolder(plat::profile::getText(kHandoffSection, kKeyTiffDir, "", ini));
  if (!folder.empty()) plat::file::removeLeftTemporaries(folder, kTempPrefix, ".tif", true);
}

// A new empty "TLVX<hex>.tif" in `folder`, made exclusively: the unique
// ".tmp" name is taken first so that its ".tif" twin is ours too.
std::optional<std::string> newHandoffTiff(const std::string& folder) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp;
    plat::file::File f;
    if (plat::file::createTemp(folder, kTempPrefix, temp, f) != plat::file::Status::Ok) return std::nullopt;
    f.close();
    std::remove(temp.c_str());
    const size_t dot = temp.rfind('.');
    const std::string tif = (dot == std::string::npos ? temp : temp.substr(0, dot)) + ".tif";
    plat::file::File out;
    const auto st = out.open(tif, plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::New);
    if (st == plat::file::Status::Ok) return tif;
    if (st != plat::file::Status::AlreadyExists) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

namespace {
std::string handoffIniPath(bool versionFolder, bool makeFolder) {
  std::string folder = plat::spool::printerDriverDirectory();
  if (folder.empty()) return plat::path::join(plat::path::systemFolder(), kHandoffFileName);
  if (versionFolder) {
    folder = plat::path::join(folder, "2");
    if (makeFolder) plat::path::ensureFolder(folder);
  }
  return plat::path::join(folder, kHandoffFileName);
}
}  // namespace

std::string HandoffIniPath(bool versionFolder) { return handoffIniPath(versionFolder, true); }

bool PutBackInterruptedHandoff() {
  plat::ipc::Mutex mutex;
  if (plat::ipc::Mutex::create(kSessionMutex, false, mutex) != plat::ipc::Result::Ok) return false;
  // Held: another session's hand-off is running and its keys are its own.
  // Abandoned: the holder was killed, which is what is put back here.
  if (!plat::ipc::wait(mutex, 0).signalled()) return false;
  const std::string ini = handoffIniPath(true, false);
  RestoreInterruptedHandoff(ini);
  RemoveLeftRenderedFiles(ini);
  mutex.release();
  return true;
}

std::string HandoffFolder(const std::string& value) {
  std::string folder = plat::path::isWindowsPath(value) ? plat::path::fromWindows(value) : value;
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

bool IsTiffName(const std::string& path) {
  const std::string ext = handoffExtension(path);
  return ext == ".tif" || ext == ".tiff";
}

int32_t ConvertAttachmentToTiff(plat::message::HWND owner, const std::string& attachment, std::string& tiffPath,
                                const PrintFunction& print) {
  if (IsTiffName(attachment)) {
    tiffPath = attachment;
    return 0;
  }
  tiffPath.clear();
  plat::ipc::Mutex mutex;
  if (plat::ipc::Mutex::create(kSessionMutex, false, mutex) != plat::ipc::Result::Ok) return kRenderFailed;
  plat::ipc::wait(mutex);
  const std::string ini = HandoffIniPath(true);
  if (!RestoreInterruptedHandoff(ini)) {
    mutex.release();
    return kRenderFailed;
  }
  const std::string folder = HandoffFolder(plat::profile::getText(kHandoffSection, kKeyTiffDir, "", ini));
  // Without a folder or a file in it nothing is printed: the printer would
  // have nowhere to write.
  std::optional<std::string> tif;
  if (!folder.empty()) tif = newHandoffTiff(folder);
  if (tif) {
    tiffPath = *tif;
    const std::string prog = plat::profile::getText(kHandoffSection, kKeyProgName, "", ini);
    const size_t sep = prog.find_last_of("\\/");
    HandoffSaveBlock saved;
    saved.Fill(ini);
    std::vector<plat::profile::Write> keys = {{kHandoffSection, kKeyTiffName, tiffPath},
                                              {kHandoffSection, kKeySelectMenu, "MAIL"},
                                              {kHandoffSection, kKeyFileType, "USERDEFINE"}};
    if (sep != std::string::npos)
      keys.push_back({kHandoffSection, kKeyProgName, prog.substr(0, sep + 1) + kCompanionProgram});
    // The printer writes where the keys say.  With the old keys kept
    // nowhere a hand-off cut short could not be put back, and with the new
    // ones not in it would write over the file they named before: either
    // way nothing is printed and the attachment counts as not rendered.
    if (!KeepSaveBlock(saved) || !plat::profile::writeStrings(keys, ini)) {
      plat::file::remove(savedBlockPath(ini));
      plat::file::remove(tiffPath);
      tiffPath.clear();
    } else {
      if (print) {
        print(owner, attachment, tiffPath);
      } else {
        PrintThroughGatewayPrinter(owner, attachment, tiffPath);
        // The application may return before the spooler has run the job.
        WaitForGatewayJobs(120000);
      }
      // What a backend killed while it wrote the pages left beside the file.
      plat::file::remove(tiffPath + ".part");
      // Kept when the keys cannot go back now, for the next hand-off or
      // start to put them back.
      if (saved.WriteBack()) plat::file::remove(savedBlockPath(ini));
    }
  }
  mutex.release();
  if (tiffPath.empty()) return kRenderFailed;
  TelvoraFile probe;
  return probe.OpenFileTest(tiffPath.c_str()) ? 0 : kRenderFailed;
}

void ViewAttachment(plat::message::HWND, const std::string& path, const std::function<bool(const std::string&)>& open) {
  if (!IsTiffName(path)) {
    const bool opened =
        open ? open(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (!opened) plat::ui::messageBox(nullptr, std::string(kCannotView) + path, kSessionTitle, plat::ui::mb::Ok);
    return;
  }
  const std::string viewer = plat::profile::getText(kHandoffSection, kKeyTiffViewer, "", HandoffIniPath(false));
  if (viewer.empty()) return;
  // The viewer's registered command line, then the file as one argument.
  std::vector<std::string> args = plat::cmdline::split(viewer, true);
  if (args.empty()) return;
  args.push_back(path);
  plat::process::Process child;
  plat::process::Process::start(args, {}, child);
}

}  // namespace telvora
