// The start request: the command line of the first start, or the text a
// later start handed over.  A switch ("-t", "-c ... -s "status file"",
// "-r") or a list of paths separated by blanks, quotes enclosing any part
// of a path.
#include <capture/status_file.h>
#include <paperdesk/app.h>
#include <paperdesk/app_start_request.h>
#include <plat/file.h>
#include <plat/folder_lock.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "main_frame.h"

namespace paperdesk {

AppStartRequest::AppStartRequest(CPaperdeskApp& app) : app_(app) {}

std::string AppStartRequest::JoinArguments(const std::vector<std::string>& args, std::string* refused) {
  std::string line;
  for (const std::string& a : args) {
    if (a.find('"') != std::string::npos) {
      if (refused) *refused = a;
      return {};
    }
    if (!line.empty()) line += ' ';
    const bool quote = a.empty() || a.find(' ') != std::string::npos;
    line += quote ? '"' + a + '"' : a;
  }
  return line;
}

int AppStartRequest::ResetStartRequest() {
  commandLine_.mode = CommandLine::Nothing;
  commandLine_.fileCount = 0;
  return 1;
}

namespace {

// "-c": the quoted stretches after the first "-s" or "/s".
std::string statusFileOf(std::string_view text) {
  size_t at = std::string_view::npos;
  for (size_t i = 2; i + 1 < text.size(); ++i) {
    if ((text[i] == '-' || text[i] == '/') && (text[i + 1] == 's' || text[i + 1] == 'S')) {
      at = i + 2;
      break;
    }
  }
  std::string path;
  if (at == std::string_view::npos) return path;
  // Quoted; a path without a blank comes unquoted from the program's
  // own argument list.
  const std::string_view rest = text.substr(std::min(text.find_first_not_of(' ', at), text.size()));
  if (rest.find('"') == std::string_view::npos) return std::string(rest);
  bool inside = false;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '"') inside = !inside;
    else if (inside) path += text[i];
  }
  return path;
}

}  // namespace

int AppStartRequest::ParseStartRequest(std::string_view text) {
  CommandLine& c = commandLine_;
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  c.mode = CommandLine::Nothing;
  if (text.empty()) return 1;
  // A switch is "-" and a letter, or "/" and a letter standing alone: an
  // absolute path such as "/tmp/scan.tif" is a path, not the TWAIN switch.
  const bool isSwitch = text[0] == '-' || (text[0] == '/' && (text.size() == 2 || (text.size() > 2 && text[2] == ' ')));
  if (isSwitch) {
    const char sw = text.size() > 1 ? char(std::tolower(static_cast<unsigned char>(text[1]))) : '\0';
    if (sw == 't') {
      c.mode = CommandLine::Twain;
    } else if (sw == 'c') {
      if (!app_.ConvertDriver().running() && (app_.settings().expandFunction & 1)) {
        c.conversionStatusFile = statusFileOf(text);
        if (!c.conversionStatusFile.empty()) c.mode = CommandLine::FinishConversion;
      }
    } else if (sw == 'r') {
      if (!app_.ConvertDriver().running()) app_.ConvertDriver().RecoveryConvertDriver();
    }
    return 1;
  }
  c.mode = CommandLine::Files;
  c.fileCount = 0;
  size_t i = 0;
  std::string token;
  const auto keep = [&] {
    if (c.paths.size() <= c.fileCount) c.paths.resize(c.fileCount + 1);
    c.paths[c.fileCount++] = std::move(token);
    token.clear();
  };
  while (c.fileCount < CommandLine::kMaxFiles) {
    bool inside = false, ended = false;
    for (;; ++i) {
      if (i == text.size()) {
        ended = true;
        break;
      }
      const char ch = text[i];
      if (ch == '"') {
        inside = !inside;
      } else if (ch == ' ' && !inside) {
        ++i;
        break;
      } else {
        token += ch;
      }
    }
    if (ended) break;
    keep();
  }
  if (!token.empty() && c.fileCount < CommandLine::kMaxFiles) keep();
  if (c.fileCount == 0) c.mode = CommandLine::Nothing;
  return 1;
}

int AppStartRequest::ExecuteStartRequest(bool selectDesktopFirst, bool twainAllowed) {
  if (!app_.mainFrame()) return 0;
  CommandLine& c = commandLine_;
  const auto desktopFirst = [&] {
    if (selectDesktopFirst) app_.SelectFolder(kDesktopRoot);
  };
  switch (c.mode) {
    case CommandLine::Files: {
      if (c.fileCount == 0) return 0;
      desktopFirst();
      const bool single = c.fileCount == 1;
      if (!single) app_.SetProgressStatus(1, 0, 0);
      for (uint32_t i = 0; i < c.fileCount; ++i) {
        app_.ImportDocumentFromSpecificationFile(c.paths[i], single ? 1 : 0, nullptr, 1, 0, 0);
        if (!single) app_.SetProgressStatus(1, uint32_t(100.0 / c.fileCount * (i + 1) + 0.5), 0);
      }
      if (!single) {
        app_.SetProgressStatus(1, 100, 0);
        app_.SetProgressStatus(0, 0, 0);
      }
      return 1;
    }
    case CommandLine::Twain:
      if (!twainAllowed) return 1;
      desktopFirst();
      app_.mainFrame()->StartTwainAcquire(false);
      return 1;
    case CommandLine::FinishConversion: {
      if (!(app_.settings().expandFunction & 1)) return 1;
      desktopFirst();
      return finishConversion(c.conversionStatusFile);
    }
    default: return 1;
  }
}

int AppStartRequest::finishConversion(const std::string& statusFile) {
  CPaperdeskApp::ConvertStatus st;
  if (!app_.GetStatusOfConvertDriver(statusFile, st)) return 0;
  app_.AllUnselectionOfFolderDocument(1);
  app_.ImportDocumentFromSpecificationFile(st.outputPath, 1, nullptr, 0, st.imageFlag, 0);
  app_.ConvertDriver().deleteOutput(st);
  return 1;
}

namespace {

// Whether the capture job of status file `sts` has ended (Status 2).  One
// that says it runs while the process named as its writer is gone was
// killed mid-way and is ended first (capture::endJobOfGoneWriter), under
// the output folder's lock, which the capture printer takes before a job
// of the same name writes the file: such a job's live status is neither
// removed nor marked finished here.  A folder that cannot be locked now
// leaves the file as it is for the next look.
bool endedJob(const std::string& sts) {
  const plat::file::FolderLock lock(std::filesystem::path(sts).parent_path().string());
  if (!lock.held()) return false;
  return capture::endJobOfGoneWriter(sts).status == 2;
}

}  // namespace

int AppStartRequest::TakeLeftConversions() {
  if (!app_.mainFrame() || !(app_.settings().expandFunction & 1) || app_.ConvertDriver().running()) return 0;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only finished jobs: one the printer still writes keeps its status file.
  std::vector<std::pair<fs::file_time_type, std::string>> done;
  for (fs::directory_iterator it(app_.ConvertDriver().OutputFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (ext != ".STS" || !it->is_regular_file(ec)) continue;
    const std::string file = it->path().string();
    if (!endedJob(file)) continue;
    done.emplace_back(it->last_write_time(ec), file);
  }
  std::sort(done.begin(), done.end());
  // Taken onto the Desktop, as a handed "-c" request takes them.
  if (!done.empty()) app_.SelectFolder(kDesktopRoot);
  int taken = 0;
  for (const auto& [when, file] : done) taken += finishConversion(file);
  return taken;
}

}  // namespace paperdesk
