// DispatcherMdl::Main and the start-up steps.
#include <dispatcher/page_fitter.h>
#include <dispatcher/settings_box.h>
#include <dispatcher/startup.h>
#include <dispatcher/tiff_lock.h>

#include <addrfetch/addrfetch.h>

#include <plat/file.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace dispatcher {

namespace mb = plat::ui::mb;

std::string documentOfCommandLine(std::string_view line) {
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
  return std::string(line);
}

bool deviceBusy(int32_t r) { return (r >= -4 && r <= -1) || (r >= -23 && r <= -21); }

Startup::Startup() = default;

bool Startup::loadLibraries() {
  network.load();
  std::string journalMissing;
  journal.load(journalMissing);
  return sheetKit.load(failure);
}

bool Startup::run(const std::string& programFolder, std::string_view commandLine,
                  const std::function<bool()>& isFirstInstance) {
  if (!loadLibraries()) return false;
  sheetKit.getInstallDirectory();
  setProgramPaths(settings, programFolder);
  labels = Labels(settings.languageIni, 1252);
  if (readSettings(settings, messages) != 0) return false;
  labels.setCodePage(settings.codePage());
  settings.commandDocument = documentOfCommandLine(commandLine);
  if (!prepareCommandLineDocument()) return false;
  if (!isFirstInstance()) return false;
  tellLeftRows();
  fetchDevicePhoneBook();
  return checkFreeSpace(settings.programFolder, 0);
}

bool Startup::prepareCommandLineDocument() {
  if (settings.commandDocument.empty()) return true;
  const std::string document = plat::path::isWindowsPath(settings.commandDocument)
                                   ? plat::path::fromWindows(settings.commandDocument)
                                   : settings.commandDocument;
  const TiffLock lock(sheetKit, network, messages, settings.objectName, settings.tiffTimeout);
  const int32_t handle = lock.wait();
  if (handle == 0) return false;

  if (sheetKit.tiffCheck(document.c_str()) != 1) {
    lock.unlock(handle);
    int32_t noWait = 0;
    int32_t shown = sheetKit.createObject(kErrorMessageObject, &noWait);
    if (shown > 0) {
      tellRefusedDocument("Message71", "FormCaption", mb::IconWarning);
      sheetKit.releaseObject(&shown);
    }
    return false;
  }

  const int32_t paperSize = plat::profile::getInt("Option", "Size", 0, settings.sendOptions);
  plat::path::ensureFolder(settings.commonFolder);
  const std::string fitted = plat::path::join(settings.commonFolder, "tmpB.tif");
  const std::string joined = plat::path::join(settings.commonFolder, "tmp.tif");
  const std::string target = settings.documentTiff();
  auto give = [&](bool result) {
    for (const std::string& work : {fitted, joined})
      if (plat::path::exists(work)) plat::file::remove(work);
    lock.unlock(handle);
    return result;
  };

  // A document whose pages cannot be fitted is refused as a failed merge
  // is: the document TIFF stays as it was.
  const FitResult fit = convertDocumentToTiff(sheetKit, fitted, document, paperSize);
  if (!fit.ok()) {
    failure = fit.what;
    tellRefusedDocument("Message17", "MessageCaption6", mb::IconError);
    return give(false);
  }
  if (plat::path::exists(target)) {
    MergeState state;
    if (mergeTiff(sheetKit, messages, target, joined, state) || mergeTiff(sheetKit, messages, fitted, joined, state))
      return give(false);
    if (plat::file::replace(joined, target) != plat::file::Status::Ok) {
      messages.show({"Message17"}, "MessageCaption6", mb::IconError);
      return give(false);
    }
  } else {
    // Copied beside the target and put there without replacing a file that
    // appeared meanwhile.
    std::vector<uint8_t> bytes;
    const std::string part = target + ".part";
    if (plat::file::readWhole(fitted, bytes) != plat::file::Status::Ok ||
        plat::file::replaceContent(part, bytes) != plat::file::Status::Ok ||
        plat::file::renameNoReplace(part, target) != plat::file::Status::Ok) {
      if (plat::path::exists(part)) plat::file::remove(part);
      messages.show({"Message17"}, "MessageCaption6", mb::IconError);
      return give(false);
    }
  }
  std::error_code sized;
  const uintmax_t length = std::filesystem::file_size(target, sized);
  settings.tiffFileLength = sized ? 0 : length;
  return give(true);
}

// The box names the document: several instances started at once with
// several documents show one box between them.
void Startup::tellRefusedDocument(std::string_view textKey, std::string_view captionKey, unsigned style) const {
  plat::ui::messageBox(nullptr, labels.get(textKey) + "\n" + settings.commandDocument, labels.get(captionKey), style);
}

bool Startup::fetchDevicePhoneBook(const std::function<void(int32_t ms)>& pause) {
  const auto sleep = [&](int32_t ms) {
    if (pause) pause(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  plat::Library lib = plat::Library::load("AddrFetch.dll");
  const auto note = lib ? lib.function<addrfetch::MfpGetAddressNoteFn>("MfpGetAddressNote") : nullptr;
  bool fetched = false;
  const std::string folder = settings.deviceFolder();
  fetchResult = 0;
  for (int32_t attempt = 0; note != nullptr && attempt <= settings.retry; ++attempt) {
    const int32_t r = fetchResult = note(folder.c_str());
    if (r == 0) {
      fetched = true;
      break;
    }
    if (!deviceBusy(r)) break;
    sleep(settings.interval);
  }
  readDeviceCapabilities();
  return fetched;
}

// Each computer has its own note, as a program folder may be shared: a
// computer's send never touches the note another one's killed send left.
// The computer's name is made a plain file name.
SendNote Startup::sendNote() const {
  std::string name = "SendNote-" + plat::process::computerName() + ".txt";
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return SendNote(plat::path::join(settings.commonFolder, name));
}

void Startup::tellLeftRows() {
  const std::vector<QueueRecipient> rows = settleLeftRows(journal, settings.outFolder());
  SendNote::Content note = sendNote().takeLeft();
  // The recipient being entered when the sender ended may have its row
  // already: a left row other than the one the note says was entered last.
  // It is named once, with the rows.
  if (note.next < note.unentered.size()) {
    const std::string& dialled = note.unentered[note.next].dialString;
    if (std::any_of(rows.begin(), rows.end(), [&](const QueueRecipient& row) {
          return row.rowId != note.lastRowId && row.dialString == dialled;
        }))
      note.unentered.erase(note.unentered.begin() + static_cast<std::ptrdiff_t>(note.next));
  }
  auto names = [](const std::vector<QueueRecipient>& from) {
    std::vector<std::string> out;
    for (const QueueRecipient& r : from) out.push_back(r.name.empty() ? r.dialString : r.name);
    return out;
  };
  std::string text;
  if (!rows.empty()) text = labels.get("Message80") + recipientLines(labels, names(rows));
  if (!note.unentered.empty())
    text += (text.empty() ? "" : "\n\n") + labels.get("Message84") + recipientLines(labels, names(note.unentered));
  if (text.empty()) return;
  plat::ui::messageBox(nullptr, text, labels.get("MessageCaption9"), mb::Ok | mb::IconWarning);
}

void Startup::readDeviceCapabilities() {
  capabilities = {};
  const std::string table = settings.capabilityTable();
  if (sheetKit.getDevcStatus(table.c_str(), capabilities.data()) != 1) {
    capabilities = {};
    // The port server writes the table once it reaches the device: a fetch
    // that found the port refused tells why it did not.
    if (fetchResult == addrfetch::kPortDenied)
      messages.show({"Message25", "Message85"}, "MessageCaption7", mb::IconError);
    else if (fetchResult == addrfetch::kPortHeldElsewhere)
      messages.show({"Message25", "Message86"}, "MessageCaption7", mb::IconError);
    else messages.show({"Message25"}, "MessageCaption7", mb::IconError);
  }
}

namespace {

int32_t measureFreeSpace(const Startup& s, const std::string& folder, int kind) {
  int32_t limit = readDedidNumber(s.settings.dedidCfg, "initialization", "FreeSpace" + std::to_string(kind), 1000);
  int32_t unit = 2;
  return s.sheetKit.systemFreeSpace(folder.c_str(), &limit, &unit);
}

}  // namespace

bool Startup::shortOfSpace(const std::string& folder, int kind) { return measureFreeSpace(*this, folder, kind) == -1; }

bool Startup::checkFreeSpace(const std::string& folder, int kind) {
  const int32_t r = measureFreeSpace(*this, folder, kind);
  if (r == 0) return true;
  if (r == -1)
    messages.show({kind == 3 ? "Message63" : "Message59"}, "MessageCaption13", mb::IconWarning);
  else if (r == 3 || r == 53 || r == 67)
    // The box names the folder: a send checks two, from two settings.
    plat::ui::messageBox(nullptr, labels.get("Message60") + "\n" + folder, labels.get("MessageCaption9"), mb::Ok);
  return false;
}

}  // namespace dispatcher
