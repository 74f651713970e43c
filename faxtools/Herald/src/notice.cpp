/*
 * Turns a command line into the notice to show, builds its texts and carries out the user's
 * answer. The parsed start gives the mode, and the mode gives the prefix of the configuration keys
 * from which captions, messages and the command are read, with built-in texts behind them. For OK,
 * either the configured command is placed in the fax program's folder and started, or an answer is
 * posted to the waiting window. No state is kept here between calls, so each one looks its values
 * up again from the configuration path.
 */
#include <herald/notice.h>

#include <mfp/settings.h>

#include <plat/cmdline.h>
#include <plat/process.h>
#include <plat/profile.h>

#include <cctype>
#include <iterator>
#include <utility>

namespace herald {
namespace {

constexpr const char* kDisplayItem = "DisplayItem";

// The size counts the terminator: 260 leaves room for 259 characters.
std::string ReadItem(const std::string& cfgPath, const char* key, uint32_t size) {
  return plat::profile::getTextWithin(kDisplayItem, key, "", size, cfgPath);
}

// The first letters of a mode's keys in [DisplayItem].
std::string modePrefix(Mode mode) {
  // Receive falls to the default and has bare keys: its caption is HeraldCaption, where that of
  // Scan is ScnHeraldCaption.
  switch (mode) {
    case Mode::Scan: return "Scn";
    case Mode::SendFailed: return "Snd";
    case Mode::JournalFull: return "Jnl";
    case Mode::FolderFault: return "Dir";
    default: return "";
  }
}

}  // namespace

Start ParseCommandLine(std::string_view line) {
  Start s;
  if (line.substr(0, 2) == "-f") {
    s.mode = Mode::SendFailed;
    // Splitting starts behind the switch, so "-f12" and "-f 12" both give the code 12. With -f 12
    // "A B" 555 Plan the name is "A B", the number 555 and the document Plan; words after the
    // fourth are dropped, and missing ones leave their fields empty.
    const std::vector<std::string> words = plat::cmdline::split(line.substr(2));
    std::string* const fields[] = {&s.reason, &s.name, &s.number, &s.document};
    for (size_t i = 0; i < words.size() && i < std::size(fields); ++i) *fields[i] = words[i].substr(0, 259);
    return s;
  }
  if (line.substr(0, 2) == "-d") {
    s.mode = Mode::FolderFault;
    // Here the whole line is split, so word 0 is the switch itself and the reason is word 1.
    const std::vector<std::string> words = plat::cmdline::split(line);
    if (words.size() > 1) s.reason = words[1];
    if (words.size() > 2) s.folder = words[2].substr(0, 259);
    return s;
  }
  if (line.substr(0, 2) == "-j") {
    s.mode = Mode::JournalFull;
    // "-j scan": what waits in the device is a scanned document.
    const std::vector<std::string> words = plat::cmdline::split(line);
    // Any other word is ignored and leaves the reason empty, which stands for a waiting fax.
    if (words.size() > 1 && words[1] == kScanWaits) s.reason = kScanWaits;
    return s;
  }
  if (line.substr(0, 2) != "-s") return s;
  s.mode = Mode::Scan;
  // The third character is skipped whatever it is: "-s 1234" gives "1234", while "-s" alone gives
  // no number at all.
  const std::string_view number = line.size() > 3 ? line.substr(3) : std::string_view();
  size_t digits = 0;
  while (digits < number.size() && std::isdigit(static_cast<unsigned char>(number[digits]))) ++digits;
  // Only the lack of digits counts as missing. "-s 0" passes here with window 0, which PostAnswer
  // then refuses.
  s.missingWindow = digits == 0;
  uint64_t window = 0;
  // Stopping once the value is past 32 bits keeps the 64-bit sum from overflowing, however many
  // digits follow: the largest value reached is 4294967295 * 10 + 9.
  for (size_t i = 0; i < digits && window <= UINT32_MAX; ++i) window = window * 10 + uint64_t(number[i] - '0');
  // A window number is 32 bits; a longer one names no window.
  s.answerWindow = window > UINT32_MAX ? 0 : static_cast<plat::message::HWND>(window);
  return s;
}

namespace {

// The failure notices' texts where the configuration has none: a root set
// up before a notice existed still says what happened, and its OK still
// opens the journal.
struct BuiltInText {
  // The full key, mode prefix included, as it is looked up in the configuration.
  const char* key;
  const char* text;
};
constexpr BuiltInText kBuiltInTexts[] = {
    {"JnlHeraldCaption", "Receive journal full"},
    {"JnlHeraldMessage",
     "A fax waits in the device: the receive journal holds 999 faxes. Delete received faxes in the fax journal (OK "
     "opens it)."},
    {"JnlScnHeraldMessage",
     "A scanned document waits in the device: the receive journal holds 999 faxes and scans. Delete received faxes "
     "or scans in the fax journal (OK opens it)."},
    {"JnlHeraldButton1", "OK"},
    {"JnlHeraldButton2", "Close"},
    {"JnlHeraldProcess", "Logbook -r"},
    {"SndHeraldRecipient", "To: %1"},
    {"SndHeraldDocument", "Document: %1"},
    {"DirHeraldCaption", "Received fax or scan not stored"},
    {"DirHeraldMessage",
     "What the device received cannot be stored in the folder %1: %2 It stays in the device and is stored once the "
     "folder can take it."},
    {"DirHeraldButton1", "OK"},
    {"DirHeraldMissing", "the folder does not exist."},
    {"DirHeraldReadOnly", "the folder cannot be written to (it is read-only)."},
    {"DirHeraldFull", "the disk that holds it is full."},
};

// The configured text wins. An empty one counts as absent and gives the built-in text, and a key
// that is in neither place gives an empty string.
std::string builtInItem(const std::string& cfgPath, const char* key, uint32_t size = 260) {
  std::string text = ReadItem(cfgPath, key, size);
  if (!text.empty()) return text;
  for (const BuiltInText& t : kBuiltInTexts)
    if (std::string_view(t.key) == key) return t.text;
  return {};
}

// The search goes on behind the inserted text, so a value that itself holds the placeholder is not
// replaced again and cannot loop. The placeholder must not be empty, or the search would never
// end.
void replaceAll(std::string& s, std::string_view what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

Texts ReadTexts(const std::string& cfgPath, Mode mode) {
  const std::string prefix = modePrefix(mode);
  auto item = [&](const char* key) { return builtInItem(cfgPath, (prefix + key).c_str()); };
  return {item("HeraldCaption"), item("HeraldMessage"), item("HeraldButton1"), item("HeraldButton2")};
}

std::string JournalFullMessage(const std::string& cfgPath, const std::string& reason) {
  return builtInItem(cfgPath, reason == kScanWaits ? "JnlScnHeraldMessage" : "JnlHeraldMessage");
}

std::string SendFailedJob(const std::string& cfgPath, const Start& start) {
  const std::string& name = start.name;
  const std::string& number = start.number;
  // "Smith" and "555" give "Smith (555)"; one alone stands without brackets, and with neither the
  // text is empty and its line is left out below.
  const std::string to = name.empty() ? number : number.empty() ? name : name + " (" + number + ")";
  std::string out;
  for (const auto& [key, value] : {std::pair{"SndHeraldRecipient", to}, std::pair{"SndHeraldDocument", start.document}}) {
    if (value.empty()) continue;
    std::string line = builtInItem(cfgPath, key);
    replaceAll(line, "%1", value);
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

std::string FolderFaultMessage(const std::string& cfgPath, const std::string& reason, const std::string& folder) {
  const char* key = reason == "missing"  ? "DirHeraldMissing"
                    : reason == "readonly" ? "DirHeraldReadOnly"
                    : reason == "full"     ? "DirHeraldFull"
                                           : nullptr;
  // For the reason "full" and the folder D:\in the built-in texts give "... in the folder D:\in:
  // the disk that holds it is full. It stays in the device ...". A reason outside the three known
  // ones is put in as its own text.
  std::string message = builtInItem(cfgPath, "DirHeraldMessage");
  // The reason before the folder: a "%2" in the folder's name stays as it is.
  replaceAll(message, "%2", key != nullptr ? builtInItem(cfgPath, key) : reason);
  replaceAll(message, "%1", folder);
  return message;
}

namespace {

// The folder of the fax program, with its separator; empty when unknown.
std::string faxProgramFolder(const std::string& cfgPath) {
  // The configuration only names the registry key; the path of the fax program is read from that
  // key.
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfgPath);
  char name[260] = {};
  if (keys.faxSubkey.empty() ||
      !mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.faxSubkey, "SOFTWARE NAME", name, sizeof name, ""))
    return {};
  const std::string_view text(name);
  // Either kind of separator ends the folder: "C:\Fax\fax.exe" gives "C:\Fax\". A value without
  // one names no folder and counts as unknown.
  const size_t at = text.find_last_of("\\/");
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at + 1));
}

}  // namespace

std::string FailureReason(const std::string& cfgPath, std::string_view code) {
  // Without a code there is no line to add, which is how a plain receive notice keeps its message
  // alone.
  if (code.empty()) return {};
  const std::string folder = faxProgramFolder(cfgPath);
  std::string text;
  if (!folder.empty())
    text = plat::profile::getText("LogManagerLabelName", "ErrCode" + std::string(code), "", folder + "Language_Log.ini");
  // Code 12 is looked up as ErrCode12; when the folder, the file or the key is absent the text is
  // "Result 12".
  return text.empty() ? "Result " + std::string(code) : text;
}

std::vector<std::string> ProgramCommand(const std::string& cfgPath, Mode mode) {
  const std::string folder = faxProgramFolder(cfgPath);
  // Scan shares the key of Receive instead of using its own prefix.
  const std::string key = mode == Mode::Scan ? "HeraldProcess" : modePrefix(mode) + "HeraldProcess";
  const std::string process = builtInItem(cfgPath, key.c_str(), 256);
  if (folder.empty()) return {};
  // The program is the first word of the command in that folder (which may
  // hold blanks); the other words are its arguments.
  std::vector<std::string> args = plat::cmdline::split(process, true);
  if (args.empty() || args.front().empty()) return {};
  // The folder is put in front only after the split, so its blanks cannot break the program's
  // path. "Logbook -r" with the folder "C:\Fax\" becomes "C:\Fax\Logbook" and "-r".
  args.front() = folder + args.front();
  return args;
}

bool StartProgram(const std::vector<std::string>& command) {
  // ProgramCommand reports an unknown folder or command as an empty list, so that case ends here
  // as a failed start and the box tells the user.
  if (command.empty()) return false;
  plat::process::Process child;
  return plat::process::Process::start(command, {}, child) == plat::ipc::Result::Ok;
}

bool PostAnswer(plat::message::HWND window, int64_t answer) {
  // The class is compared as well because a window number can be given to another program's window
  // once its owner has gone.
  if (window == 0 || !plat::message::isWindow(window) || plat::message::windowClassName(window) != kPorterClass)
    return false;
  // True means that the answer was queued, not that the port controller has acted on it.
  return plat::message::postMessage(window, plat::message::WM_COMMAND, kReceiveNoticeCommand, answer) ==
         plat::ipc::Result::Ok;
}

}  // namespace herald
