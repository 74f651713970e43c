// Sending documents to a sending place: the send list and its files, the
// start of the place's program once for each file, the hand-over of the
// files to the mail composer, and the wait for an updating program.
#include <plat/cmdline.h>
#include <plat/file.h>
#include <plat/folders.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "../print/print_state.h"
#include "debug_log.h"
#include "memblk_ops.h"
#include "pluginbar/bar_exports.h"
#include <adjunct/pluginbar/bar_state.h>
#include "send_internal.h"
#include "state.h"

namespace adjunct::plugin {

namespace pb = adjunct::pluginbar;

namespace {

constexpr const char* kSendFn = "PlugInWndExecutePluginApplicatoin";
// Attempts at a fresh name beside an existing file.
constexpr int kUniqueNameAttempts = 100;

std::string nativeOf(const std::string& path) {
  return plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(nativeOf(path), ec);
}

void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(nativeOf(path), ec);
}

// The files of a send whose programs run on after it returned: each is
// removed once the program it was handed to has ended.
struct HandedFile {
  plat::process::Process program;
  std::string path;
};

std::mutex& handedMutex() {
  static std::mutex m;
  return m;
}

std::vector<HandedFile>& handedFiles() {
  static std::vector<HandedFile> files;
  return files;
}

// The transfer files of the list, each once: the send wrote them and hands
// them to nobody.
void removeTransferFiles(const std::vector<SendFileEntry>& list) {
  for (const SendFileEntry& e : list) {
    if (e.szFileName[0]) removeFile(e.szFileName);
  }
}

std::string sendFolder() {
  std::string folder = nativeOf(pb::barState().sendFolder);
  if (folder.empty()) folder = plat::folders::tempFolder();
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string extensionOf(uint8_t format) {
  char ext[64] = {};
  pb::GetTransferFormatExtension(format, ext, sizeof ext);
  return ext;
}

// A name that no file in the folder has yet, made from a temporary name
// created exclusively; empty when none was found.
std::string uniqueSendName(const std::string& folder, const std::string& extension) {
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::string temp;
    plat::file::File handle;
    if (plat::file::createTemp(folder, "Snd", temp, handle) != plat::file::Status::Ok) return {};
    handle = plat::file::File{};
    removeFile(temp);
    size_t dot = temp.rfind('.');
    std::string candidate = (dot == std::string::npos ? temp : temp.substr(0, dot)) + "." + extension;
    if (!fileExists(candidate)) return candidate;
  }
  return {};
}

void setPath(SendFileEntry& e, const std::string& path) {
  std::memset(e.szFileName, 0, sizeof e.szFileName);
  std::memcpy(e.szFileName, path.data(), std::min(path.size(), sizeof e.szFileName - 1));
}

// The working folder of a program: its path up to its last separator.
std::string programFolder(const std::string& program) {
  size_t cut = program.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : program.substr(0, cut);
}

void showSaveNotice() {
  const pb::BarState& bar = pb::barState();
  const pb::PluginWndSettings& s = bar.settings;
  if (!s.transFileSaveMessage) return;
  std::string folder = bar.sendFolder;
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::string text =
      s.transFileSaveMessage1 + " '" + folder + "' " + s.transFileSaveMessage2 + "\n" + s.transFileSaveMessage3;
  plat::ui::messageBox(pb::ownerWidget(), text, s.transFileSaveCaption, plat::ui::mb::IconInformation);
}

// Dispatches at most one message of this thread's queue.
void pumpOneMessage() {
  plat::message::Msg msg;
  if (plat::message::peekMessage(msg, plat::message::Peek::Remove)) {
    plat::message::dispatchMessage(msg);
  }
}

uint8_t sendByMail(const std::vector<SendFileEntry>& list, uint32_t numDocs) {
  CommSubState& st = commSubState();
  if (!st.mapiSendDocuments) {
    removeTransferFiles(list);
    return 255;
  }
  std::string paths;
  for (const SendFileEntry& e : list) {
    if (e.dwSend == 1 && e.szFileName[0]) {
      if (!paths.empty()) paths += ';';
      paths += e.szFileName;
    }
  }
  std::vector<char> buffer(paths.begin(), paths.end());
  buffer.push_back(0);
  char delimiter[] = ";";
  uint32_t result = st.mapiSendDocuments(uintptr_t(pb::barState().barWnd), delimiter, buffer.data(), nullptr, 0);
  if (result != 0 && result != 1) {
    removeTransferFiles(list);
    return 255;
  }
  if (numDocs != 0) showSaveNotice();
  return 0;
}

uint8_t sendToProgram(uint32_t index, const pb::PluginApplication& app, std::vector<SendFileEntry>& list,
                      uint32_t numDocs, ImageInformation** docs) {
  std::vector<plat::process::Process> processes(list.size());
  uint32_t executed = 0;
  bool anyStarted = false;
  const std::string folder = programFolder(app.programFile);
  for (size_t i = 0; i < list.size(); ++i) {
    SendFileEntry& e = list[i];
    if (e.dwSend != 1) continue;
    std::string line = "\"" + app.programFile + "\" " + app.commandLineOption;
    if (e.szFileName[0]) line += "\"" + std::string(e.szFileName) + "\"";
    CommSubDebugLog((std::string(kSendFn) + "() : Command Line = " + line).c_str());
    CommSubDebugLog((std::string(kSendFn) + "() : Current Directory = " + folder).c_str());
    plat::process::StartOptions options;
    options.currentFolder = folder;
    e.dwCreated = plat::process::Process::start(line, options, processes[i]) == plat::process::Result::Ok;
    if (!e.dwCreated) continue;
    anyStarted = true;
    e.piProcess.dwProcessId = processes[i].id();
    e.piProcess.dwThreadId = processes[i].threadId();
    processes[i].waitForInputIdle(inputIdleLimitMs);
    e.dwExitCode = kStillActive;
    ++executed;
    CommSubDebugLog((std::string(kSendFn) + "() : dwExcuted ++").c_str());
  }
  // A file whose program did not start was handed to nobody.
  for (const SendFileEntry& e : list) {
    if (e.dwSend == 1 && !e.dwCreated && e.szFileName[0]) removeFile(e.szFileName);
  }
  if (!anyStarted) {
    removeTransferFiles(list);
    return 255;
  }
  if (numDocs == 0) return 0;
  if (app.imageUpdate != kUpdateOn) {
    // The programs run on with their files; the files go once they end.
    {
      std::lock_guard lock(handedMutex());
      for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].dwCreated == 1 && list[i].szFileName[0])
          handedFiles().push_back({std::move(processes[i]), nativeOf(list[i].szFileName)});
      }
    }
    showSaveNotice();
    return 0;
  }
  CommSubDebugLog((std::string(kSendFn) + "() : byUpdate = PIUPDATE_ON").c_str());
  while (executed > 0) {
    for (size_t i = 0; i < list.size(); ++i) {
      SendFileEntry& e = list[i];
      if (e.dwCreated != 1 || e.dwExitCode != kStillActive) continue;
      if (processes[i].wait(500).status == plat::ipc::WaitResult::Timeout) {
        pumpOneMessage();
        continue;
      }
      e.dwExitCode = processes[i].exitCode();
      // A program that ended with the code that means "still running" has
      // ended all the same.
      if (e.dwExitCode == kStillActive) e.dwExitCode = 0;
      --executed;
      CommSubDebugLog((std::string(kSendFn) + "() : dwExcuted --").c_str());
    }
  }
  return ReadBackSentPages(index, numDocs, docs, uint32_t(list.size()), list.data()) ? 1 : 255;
}

uint8_t executeSend(uint32_t n, uint32_t numDocs, ImageInformation** docs) {
  CommSubState& st = commSubState();
  if (!st.started || !st.bound) return 255;
  RemoveFilesOfEndedPrograms();
  const pb::BarState& bar = pb::barState();
  int32_t slot = pb::visibleSlot(bar.table, n);
  if (slot < 0) return 255;
  const uint32_t index = uint32_t(slot);
  const pb::PluginApplication app = bar.table.apps[index];
  if (numDocs != 0 && !docs) numDocs = 0;
  if (pb::isPrinterType(app.applicationType)) return PrintOnPluginPrinter(index, numDocs, docs) ? 0 : 255;
  // The image file library stays started for the whole send, so that the
  // pages of one file and their read-back meet one running library.
  ScribeSession session;
  std::vector<SendFileEntry> list;
  if (BuildSendFileList(index, numDocs, docs, list) == 0) return 255;
  if (app.applicationType == pb::kTypeMapiMail) return sendByMail(list, numDocs);
  return sendToProgram(index, app, list, numDocs, docs);
}

}  // namespace

uint32_t inputIdleLimitMs = 5000;

void RemoveFilesOfEndedPrograms() {
  std::lock_guard lock(handedMutex());
  std::vector<HandedFile>& files = handedFiles();
  std::erase_if(files, [](HandedFile& f) {
    if (f.program.running()) return false;
    removeFile(f.path);
    return true;
  });
}

bool multiPageFormat(uint8_t format) {
  return format == CFILEFRM_RQTN || format == CFILEFRM_TIFFMLTPG || format == CFILEFRM_FxPagesMLTPG ||
         format == CFILEFRM_PDF;
}

uint32_t pageCountOf(const ImageInformation* doc) {
  if (!doc || doc->dwSize < IMAGEINFORMATION_SIZE(0)) return 0;
  uint64_t room = (uint64_t(doc->dwSize) - IMAGEINFORMATION_HEAD) / II_MEMBLK_SIZE - 1;
  return uint32_t(std::min<uint64_t>(doc->dwNumPages, room));
}

II_PGINFO* pageInfoOf(ImageInformation* doc, uint32_t k) {
  if (!doc || k > pageCountOf(doc) || (k == 0 && doc->dwSize < IMAGEINFORMATION_SIZE(0))) return nullptr;
  return blockRecord<II_PGINFO>(&doc->PgInfo[k], II_PGINFO_SIZE);
}

II_PGIMGINFO* pageImageOf(II_PGINFO* page) {
  if (!page) return nullptr;
  return const_cast<II_PGIMGINFO*>(print::checkedPageImage(&page->PgImg));
}

const pb::PluginApplication* applicationAt(uint32_t index) {
  const pb::BarState& bar = pb::barState();
  if (index >= bar.table.count || index >= pb::kPluginCapacity) return nullptr;
  return &bar.table.apps[index];
}

std::string safeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || c == '"' || u < 0x20 || u == 0x7F) c = '_';
  }
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out.replace(at, 2, "__");
  return out;
}

uint32_t BuildSendFileList(uint32_t index, uint32_t numDocs, ImageInformation** docs,
                           std::vector<SendFileEntry>& list) {
  list.clear();
  const pb::PluginApplication* app = applicationAt(index);
  if (!app || pb::isPrinterType(app->applicationType)) return 0;
  const uint8_t format = app->fileFormat;
  const bool multi = multiPageFormat(format);
  uint64_t count = 0;
  for (uint32_t d = 0; d < numDocs; ++d) {
    for (uint32_t k = 1; docs[d] && k <= pageCountOf(docs[d]); ++k) {
      if (pageImageOf(pageInfoOf(docs[d], k))) ++count;
    }
  }
  if (count == 0) count = 1;
  list.assign(size_t(count), SendFileEntry{});
  for (SendFileEntry& e : list) {
    e.dwSend = 1;
    e.siStartup.cb = sizeof(SendStartupInfo);
    e.siStartup.dwFlags = kStartfUseShowWindow;
    e.siStartup.wShowWindow = kSwShowNormal;
  }
  const std::string folder = sendFolder();
  const std::string extension = extensionOf(format);
  size_t next = 0;
  for (uint32_t d = 0; d < numDocs && next < list.size(); ++d) {
    ImageInformation* doc = docs[d];
    if (!doc) continue;
    const uint32_t pages = pageCountOf(doc);
    II_PGINFO* page0 = pageInfoOf(doc, 0);
    uint32_t baseRes = 0;
    if (page0 && pages > 0) {
      if (II_PGIMGINFO* first = pageImageOf(pageInfoOf(doc, 1))) baseRes = std::max(first->dwXRes, first->dwYRes);
    }
    uint32_t inFile = 1;
    std::string current;
    std::string docName(doc->FileInfo.szTitle, strnlen(doc->FileInfo.szTitle, sizeof doc->FileInfo.szTitle));
    docName = docName.empty() ? std::string("Snd") : safeFileName(docName);
    for (uint32_t k = 1; k <= pages && next < list.size(); ++k) {
      II_PGINFO* page = pageInfoOf(doc, k);
      if (!page || page->dwPgNo == 0 || !pageImageOf(page)) continue;
      SendFileEntry& e = list[next++];
      e.dwDocNo = d + 1;
      e.dwPgNo = page->dwPgNo;
      e.dwFilePgNo = multi ? inFile : 1;
      e.dwFileNumPgs = multi ? pages : 1;
      if (e.dwFilePgNo == 1) {
        std::string path = folder + docName;
        if (!multi && pages > 1) path += "_" + std::to_string(page->dwPgNo);
        path += "." + extension;
        if (fileExists(path)) path = uniqueSendName(folder, extension);
        // A path the entry cannot hold, or no free name, fails the page
        // rather than writing somewhere else or over another file.
        if (path.empty() || path.size() >= sizeof e.szFileName) {
          e.dwSend = 0;
          current.clear();
          continue;
        }
        current = path;
      } else {
        if (current.empty()) {
          e.dwSend = 0;
          continue;
        }
        e.dwSend = 0;
      }
      setPath(e, current);
      if (WriteSendPage(index, e, doc, page, page0, baseRes)) {
        ++inFile;
      } else {
        const std::string gone = e.szFileName;
        removeFile(gone);
        // Every entry of the file loses it: nothing is handed over or read
        // back from a file that is gone, and later pages have none to join.
        for (size_t j = 0; j < next; ++j) {
          if (gone == list[j].szFileName) {
            std::memset(list[j].szFileName, 0, sizeof list[j].szFileName);
            list[j].dwSend = 0;
          }
        }
        current.clear();
      }
    }
  }
  return uint32_t(list.size());
}

}  // namespace adjunct::plugin

NV_ENTRY uint8_t PlugInWndExecutePluginApplicatoin(uint32_t n, uint32_t dwNumDocs, ImageInformation** ppDocs) {
  return plat::guardedEntry<uint8_t>(255, [&] { return adjunct::plugin::executeSend(n, dwNumDocs, ppDocs); });
}
