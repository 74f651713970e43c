#include "handoff.h"

#include <faxsteps/faxsteps.h>
#include <ledger/ledger.h>
#include <mfp/settings.h>

#include <plat/folders.h>
#include <plat/process.h>
#include <plat/message.h>
#include <plat/shell.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <new>

namespace porter {

namespace {

constexpr const char* kDocumentManagerKey = "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager";
constexpr size_t kSlotSize = 260;
constexpr uint32_t kIdleWaitMs = 10000;
// Below this much free room a journal row that could not be made is laid
// to a full disk.
constexpr uint64_t kLowRoom = 1u << 20;
// A receive whose journal row could not be made (or whose session did not
// start).
constexpr int32_t kReceiveRowFailed = -1;

std::string fieldText(const char* p, size_t width) {
  std::string s(p, strnlen(p, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string withSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// The file name in the job block's receive row (blank-trimmed).
std::string receiveJobFile(const mfp::MfpSystemTable& t) {
  return fieldText(reinterpret_cast<const char*>(t.lpJobBlock->InRow + ledger::in_job::JobFile.offset),
                   ledger::in_job::JobFile.width);
}

}  // namespace

std::string ReceivedScanPath(const mfp::MfpSystemTable& t) {
  return withSeparator(fieldText(t.ScannerDataPath, sizeof t.ScannerDataPath)) + receiveJobFile(t);
}

FolderFault ReceiveFolderFault(const std::string& folder, int32_t result) {
  const bool fileFailed = result == faxsteps::kFileCreateFailed || result == faxsteps::kFileWriteFailed;
  if (!fileFailed && result != kReceiveRowFailed) return FolderFault::None;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return FolderFault::Missing;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return FolderFault::ReadOnly;
  if (fileFailed) return FolderFault::Full;
  uint64_t room = 0;
  return plat::folders::freeBytes(folder, room) && room < kLowRoom ? FolderFault::Full : FolderFault::None;
}

const char* FolderFaultWord(FolderFault fault) {
  switch (fault) {
    case FolderFault::Missing: return "missing";
    case FolderFault::ReadOnly: return "readonly";
    case FolderFault::Full: return "full";
    case FolderFault::None: break;
  }
  return "";
}

Handoff::Handoff(mfp::MfpSystemTable& table, uint32_t window) : t_(table), window_(window) {}

Handoff::~Handoff() { freeList(); }

void Handoff::note(int32_t code, std::string_view text) const {
  if (log) log(code, text);
}

bool Handoff::startProgram(const std::vector<std::string>& args, std::string_view what) {
  plat::process::Process child;
  const plat::ipc::Result r = plat::process::Process::start(args, {}, child);
  if (r != plat::ipc::Result::Ok) {
    note(static_cast<int32_t>(r), std::string(what) + " CreateProcess NG: " + args.front() + " (" +
                                      plat::ipc::describe(r) + ")");
    return false;
  }
  const plat::ipc::WaitResult idle = child.waitForInputIdle(kIdleWaitMs);
  if (idle.status == plat::ipc::WaitResult::Timeout) note(-1, std::string(what) + " WaitForInputIdle NG");
  note(0, std::string(what) + " started: " + args.front());
  return true;
}

int32_t Handoff::viewer(const std::string& file) {
  note(t_.ScannerAppMode, "MfpViewer " + file);
  switch (t_.ScannerAppMode) {
    case 0: {
      char folder[260] = {};
      if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, kDocumentManagerKey, "Directory Path", folder, sizeof folder,
                              ""))
        break;
      if (folder[0] == '\0') {
        note(-1, "MfpViewer: no Directory Path is defined");
        break;
      }
      startProgram({withSeparator(folder) + "Paperdesk.exe", file}, "MfpViewer Paperdesk");
      break;
    }
    case 1: {
      char program[260] = {};
      mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, fieldText(t_.MfpSubkey, sizeof t_.MfpSubkey),
                         "Start Scanner Application", program, sizeof program, "");
      if (program[0] == '\0') {
        note(-1, "MfpViewer: no application name is defined");
        break;
      }
      startProgram({program, file}, "MfpViewer Scanner Application");
      break;
    }
    case 2: {
      const size_t cut = file.find_last_of('/');
      const std::string folder = cut == std::string::npos ? file : file.substr(0, cut);
      const plat::ipc::Result r = plat::shell::openFolder(folder);
      note(r == plat::ipc::Result::Ok ? 0 : -1,
           std::string("MfpViewer open folder ") + (r == plat::ipc::Result::Ok ? "OK: " : "NG: ") + folder);
      break;
    }
    default: break;
  }
  return 0;
}

void Handoff::receiveDone(int64_t kind, const std::string& scanFile) {
  note(static_cast<int32_t>(kind), "Receive done");
  if (t_.ReceiveNotice == 0) return;
  if (kind >= 10) {
    viewer(scanFile);
  } else {
    startProgram({"Herald.exe"}, "Herald (fax)");
  }
}

void Handoff::sendEnded(int32_t errCode, const uint8_t* row) {
  // A job queued again for its next try never comes here: the scheduler
  // tells only of ended jobs.
  if (errCode == 0 || errCode == ledger::kErrCancelled || errCode == ledger::kErrInterrupted) return;
  note(errCode, "Send failed");
  if (t_.ReceiveNotice == 0) return;
  // The notice names what did not go: the recipient's name and fax number
  // and the document's title, as the ended job's row holds them.
  auto text = [row](ledger::Field f) { return fieldText(reinterpret_cast<const char*>(row + f.offset), f.width); };
  namespace oj = ledger::out_job;
  startProgram({"Herald.exe", "-f", std::to_string(errCode), text(oj::CSName), text(oj::CSNumber), text(oj::OFName)},
               "Herald (send)");
}

void Handoff::receiveEnded(int32_t result, bool scan, bool tookUp) {
  // A fax receive that found nothing (-2) or one that went in ends the
  // episode; a scan receive gives -1 for nothing as well, so only one that
  // went in ends it.
  if (result == 0 || (!scan && result == -2)) {
    folderTold_ = FolderFault::None;
    fullTold_[0] = fullTold_[1] = false;
    return;
  }
  if (result == ledger::kTableFull) {
    // A failure, not an arrival: told whatever "Receive Notice" says.
    // A scan started at the device while a fax waits is told too: the fax's
    // notice said nothing of it.
    if (fullTold_[scan]) return;
    fullTold_[scan] = true;
    // The notice says what waits: a fax, or a scanned document.
    note(result, std::string("The receive journal is full: the ") + (scan ? "scan" : "fax") + " waits in the device");
    std::vector<std::string> args{"Herald.exe", "-j"};
    if (scan) args.push_back("scan");
    startProgram(args, "Herald (journal full)");
    return;
  }
  // A -1 also comes from a session that did not start (a device that is off
  // or does not answer) and from a device that failed during the transfer:
  // neither says that a document could not be stored.
  if (result == kReceiveRowFailed && (!tookUp || !receiveJobFile(t_).empty())) return;
  std::string folder = scan ? fieldText(t_.ScannerDataPath, sizeof t_.ScannerDataPath)
                            : fieldText(t_.InDataPath, sizeof t_.InDataPath);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const FolderFault fault = ReceiveFolderFault(folder, result);
  if (fault == FolderFault::None || (fault == folderTold_ && folder == folderToldOf_)) return;
  folderTold_ = fault;
  folderToldOf_ = folder;
  note(result, std::string("The receive folder cannot take the document (") + FolderFaultWord(fault) +
                   "): it waits in the device: " + folder);
  startProgram({"Herald.exe", "-d", FolderFaultWord(fault), folder}, "Herald (receive folder)");
}

void Handoff::noticeCommand(int64_t answer) {
  if (answer == 1) {
    startProgram({"Herald.exe", "-s", std::to_string(window_)}, "Herald (scan)");
    return;
  }
  if (showWaiting) showWaiting(false);
  if (answer != 0) return;
  std::lock_guard lock(listLock_);
  for (int32_t i = 0; i < t_.RecvFileCount && t_.RecvFileList != nullptr; ++i) {
    char*& slot = t_.RecvFileList[i];
    if (slot == nullptr) continue;
    if (i == 0 || t_.ScannerAppMode != 2) viewer(slot);
    delete[] slot;
    slot = nullptr;
  }
  t_.RecvFileCount = 0;
}

bool Handoff::makeList(int32_t slots) {
  std::lock_guard lock(listLock_);
  t_.RecvListLock = 0;
  t_.RecvFileCount = 0;
  t_.RecvFileMax = slots;
  t_.RecvFileList = slots > 0 ? new (std::nothrow) char*[static_cast<size_t>(slots)]() : nullptr;
  if (slots > 0 && t_.RecvFileList == nullptr) {
    note(-200, "Memory Allocate Error(4*" + std::to_string(slots) + ")");
    t_.RecvFileMax = 0;
    return false;
  }
  return true;
}

void Handoff::freeList() {
  std::lock_guard lock(listLock_);
  if (t_.RecvFileList != nullptr) {
    for (int32_t i = 0; i < t_.RecvFileMax; ++i) delete[] t_.RecvFileList[i];
    delete[] t_.RecvFileList;
  }
  t_.RecvFileList = nullptr;
  t_.RecvFileCount = 0;
}

int32_t Handoff::scanArrived(const std::string& file) {
  bool queued = false;
  if (t_.ReceiveNotice != 0) {
    if (showWaiting) showWaiting(true);
    {
      std::lock_guard lock(listLock_);
      if (t_.RecvFileList != nullptr && t_.RecvFileCount < t_.RecvFileMax) {
        char* slot = new (std::nothrow) char[kSlotSize]();
        if (slot == nullptr) {
          note(-200, "Memory Allocate Error(ReceiveCount=" + std::to_string(t_.RecvFileCount) + ")");
        } else {
          std::strncpy(slot, file.c_str(), kSlotSize - 1);
          t_.RecvFileList[t_.RecvFileCount++] = slot;
          queued = true;
          note(t_.RecvFileCount, "ReceiveCount");
        }
      }
    }
    const std::string caption = fieldText(t_.SchedulerCaption, sizeof t_.SchedulerCaption);
    if (const plat::message::HWND w = plat::message::findWindow("cPorter", caption.c_str()); w != 0)
      plat::message::postMessage(w, plat::message::WM_COMMAND, 0x505, t_.ReceiveNotice);
  }
  if (!queued) return viewer(file);
  return 0;
}

std::vector<std::string> Handoff::waiting() const {
  std::lock_guard lock(listLock_);
  std::vector<std::string> out;
  for (int32_t i = 0; i < t_.RecvFileCount && t_.RecvFileList != nullptr; ++i)
    if (t_.RecvFileList[i] != nullptr) out.emplace_back(t_.RecvFileList[i]);
  return out;
}

}  // namespace porter
