/*
 * Makes the wizard's decisions and builds its texts without touching a widget. Settings come from
 * a profile file, the state of other programs from window titles and the registry, and printers
 * and jobs from the spooler. Nothing is kept between calls, so an answer reflects the moment it is
 * asked for. welcomeNext joins several of the functions: it looks for running programs, then
 * builds and starts the Porter command from the registry folder. A failed lookup becomes an empty
 * text or false.
 */
#include <flasher/wizard_logic.h>

#include <plat/file.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_raw.h>

#include <cctype>
#include <cstring>
#include <strings.h>

#include <flasher/firmware_stream.h>

namespace flasher {
namespace {

std::string localPath(const std::string& path) {
  return plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path;
}

std::string trimLeadingSpace(std::string s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  // A text of nothing but spaces gives an empty string, since substr accepts i == size.
  return s.substr(i);
}

std::string htmlEscaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

FlasherSettings readSettings() {
  FlasherSettings s;
  s.printerName = plat::profile::getText(kSettingsSection, "PRNDriver Name", "", kSettingsFile);
  s.deviceSelectable = plat::profile::getInt(kSettingsSection, "Device Selectable", 0, kSettingsFile);
  s.initialDir = plat::profile::getText(kSettingsSection, "InitialDir", "", kSettingsFile);
  return s;
}

bool writeInitialDir(const std::string& path) {
  return plat::profile::writeString(kSettingsSection, "InitialDir", path.c_str(), kSettingsFile);
}

RunningPrograms findRunningPrograms() {
  RunningPrograms r;
  for (const plat::message::HWND w : plat::message::enumWindows()) {
    std::string title = plat::message::windowText(w);
    // Only the first 255 bytes of a title take part in the matching below.
    if (title.size() > 255) title.resize(255);
    // One title may hold the words anywhere, the other has to match as a whole.
    if (title.find("Status Monitor") != std::string::npos || title == "SENTINEL") {
      r.statusMonitor = true;
    } else if (title.find("Port Controller") != std::string::npos) {
      r.portController = true;
    }
  }
  return r;
}

std::string portControllerFolder() {
  plat::registry::Key key;
  std::string folder;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kProductKey, key) != plat::registry::Result::Ok ||
      key.queryString("COMREDIRECTOR", folder) != plat::registry::Result::Ok) {
    return "";
  }
  if (folder.size() > 252) folder.resize(252);
  return folder;
}

// The quotes keep a folder with spaces in one argument.
std::string porterRemoveCommand(const std::string& folder) { return "\"" + folder + "\\Porter.exe\" -remove"; }

WelcomeOutcome welcomeNext() {
  const RunningPrograms running = findRunningPrograms();
  // This test comes first, so Porter is not started while a status monitor is still open.
  if (running.statusMonitor) return {WelcomeStep::Stay, kMsgProgramsRunning};
  if (!running.portController) return {WelcomeStep::GoOn, nullptr};
  plat::process::Process porter;
  // Only a failure to start closes the wizard; the exit code of Porter is not looked at.
  if (plat::process::Process::start(porterRemoveCommand(portControllerFolder()), {}, porter) !=
      plat::process::Result::Ok) {
    return {WelcomeStep::CloseWizard, kMsgPorterNotStopped};
  }
  return {WelcomeStep::GoOn, nullptr};
}

bool printerExists(const std::string& name) {
  if (name.empty()) return false;
  std::vector<plat::spool::PrinterInfo> printers;
  if (plat::spool::enumPrinters(plat::spool::kEnumLocal | plat::spool::kEnumConnections, 2, printers) !=
      plat::spool::error::Ok) {
    return false;
  }
  for (const auto& p : printers) {
    if (p.name == name) return true;
  }
  return false;
}

std::string driverMissingText(const std::string& printer, bool printSystemDown) {
  // The space belongs to the inserted name, so a message without a printer name has no stray gap.
  const std::string inner = printer.empty() ? "" : " \"" + printer + "\"";
  std::string text = printSystemDown ? kMsgPrintSystemDown : kMsgDriverMissing;
  // Both messages must contain %s: without it find returns npos and replace throws.
  text.replace(text.find("%s"), 2, inner);
  return text;
}

int destinationIndex(const std::string& destination) {
  if (destination.empty()) return 0;
  for (int i = 0; i < 2; ++i) {
    const std::string_view entry = kDestinations[i];
    // The destination may be a shortened entry in any letter case: "dev" matches an entry that
    // begins with "Device". The size test keeps the comparison inside the entry. No match gives 0,
    // the same as an empty destination.
    if (entry.size() >= destination.size() &&
        strncasecmp(entry.data(), destination.data(), destination.size()) == 0) {
      return i;
    }
  }
  return 0;
}

bool readFirmwareInfo(const std::string& path, std::string& model, std::string& version) {
  plat::file::File f;
  if (f.openRead(localPath(path)) != plat::file::Status::Ok) return false;
  // Zeroed, so bytes that a short file leaves unfilled end the texts.
  char head[260] = {};
  size_t got = 0;
  if (f.readSomeAt(0, head, sizeof head, got) != plat::file::Status::Ok) return false;
  // Both texts start at byte 48: the model is 8 bytes, the version 16; a
  // zero byte ends a text.
  model = trimLeadingSpace(std::string(head + 48, strnlen(head + 48, 8)));
  // The model is the beginning of the version text, and spaces are trimmed after the cut, so they
  // use up width. From " AB12345678" the model is "AB12345" and the version "AB12345678".
  version = trimLeadingSpace(std::string(head + 48, strnlen(head + 48, 16)));
  return true;
}

std::string summaryText(const std::string& path, const std::string& model, const std::string& version,
                        int deviceSelectable, const std::string& destination) {
  std::string s = "Firmware Code File selected:\r\n    " + path + "\r\n\r\n" + "Firmware Model Name:\r\n    " + model +
                  "\r\n\r\n" + "Firmware Version:\r\n    " + version;
  if (deviceSelectable != 0) s += "\r\n\r\nDevice selected:\r\n    " + destination;
  return s;
}

std::string resultText(int transferResult, const std::string& printer) {
  // Every other result gives the same text; the cause is not told here.
  if (transferResult != kTransferDone) return "Transfer incomplete.";
  return "Data has been spooled to the \"" + printer +
         "\" driver.\r\n\r\nYou may confirm the data transferring progress to the device in the driver's spooler, "
         "which open automatically.";
}

bool printerHasJobs(const std::string& printer) {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(printer, h) != plat::spool::error::Ok) return false;
  std::vector<plat::spool::JobInfo> jobs;
  // One job is enough for the answer, so the limit of 99 does not matter. An error counts as no
  // jobs.
  const uint32_t err = plat::spool::enumQueuedJobs(h, 0, 99, jobs);
  plat::spool::closePrinter(h);
  return err == plat::spool::error::Ok && !jobs.empty();
}

std::string jobStateText(uint32_t status, const std::string& message, bool printerStopped) {
  namespace sp = plat::spool;
  // Several bits can be set at once, so the order decides: a job both deleted and printing shows
  // as "Deleted".
  if (status & sp::kJobPrinted) return "Printed";
  if (status & sp::kJobDeleted) return "Deleted";
  if (status & sp::kJobError) return message.empty() ? "Error" : "Error: " + message;
  if (status & sp::kJobPrinting) return "Printing";
  const std::string state = (status & sp::kJobPaused) ? "Paused" : "Waiting";
  // A stopped printer matters only for jobs that have not begun. A paused job with the message "no
  // paper" gives "Paused: the printer is stopped (no paper)".
  if (!printerStopped) return state;
  return state + ": the printer is stopped" + (message.empty() ? "" : " (" + message + ")");
}

std::string initialFolder(const std::string& initialDir) {
  const size_t sep = initialDir.find_last_of("\\/");
  // The separator stays, so "C:\fw\dp.bin" gives "C:\fw\" as the folder. A bare file name gives an
  // empty text.
  return sep == std::string::npos ? std::string() : initialDir.substr(0, sep + 1);
}

std::string boldKeyWord(const std::string& text, const std::string& word) {
  // Looks for the first place where the word stands alone, with letters, digits and underscores
  // counting as parts of a word. In "Nextstep Next" the "Next" at 0 is passed over because "s"
  // follows, and the one at 9 turns bold.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startOk = at == 0 || !isWordChar(text[at - 1]);
    const size_t end = at + word.size();
    const bool endOk = end >= text.size() || !isWordChar(text[end]);
    if (startOk && endOk) {
      // The pieces are escaped one by one; escaping the joined text would destroy the bold tags.
      return htmlEscaped(text.substr(0, at)) + "<b>" + htmlEscaped(word) + "</b>" + htmlEscaped(text.substr(end));
    }
  }
  return htmlEscaped(text);
}

}  // namespace flasher
