// The suite on the user's desktop: an entry in the applications folder
// ($XDG_DATA_HOME/applications, else ~/.local/share/applications) for each
// program a user starts, naming the installed program, its folder and the
// suite root, and its icon in the hicolor theme (the picture as SVG, and
// PNG at the theme's usual sizes).  A second run writes them again.  One
// set of entries serves a home: an entry written over another root's names
// that root among its earlier ones, and the removal gives each entry of its
// root back to the latest earlier root still installed, or takes it away
// (and the icons, when no suite entry is left).
#include "desktop_entries.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/spool_backend.h>

#include <QImage>
#include <QImageReader>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace suitesetup {

namespace {

namespace fs = std::filesystem;

struct DesktopEntry {
  const char* id;       // the entry's file name and its icon's name
  const char* program;  // in the folder below
  const char* folder;   // "Program" or "Paperdesk" of <root>/c/Norvalent
  const char* arguments;
  const char* name;
  const char* comment;
  const char* categories;
  const char* mimeTypes;  // the files it opens; empty: none
};

// The types each program opens from its command line: the document
// manager files image files (the image file library reads these four), the
// viewer shows TIFF documents.  PDF does not import, so no entry offers it.
constexpr DesktopEntry kDesktopEntries[] = {
    {"norvalent-paperdesk", "Paperdesk", "Paperdesk", "%F", "Digital Paperdesk",
     "File, view and send the documents of the office device", "Office;", "image/tiff;image/bmp;image/jpeg;image/png;"},
    {"norvalent-viewer", "ZelMain", "Program", "%f", "Document Viewer", "View and annotate fax and scan documents",
     "Graphics;Viewer;", "image/tiff;"},
    {"norvalent-faxsender", "Dispatcher", "Program", "", "Fax Sender", "Send a fax through the office device",
     "Office;", ""},
    {"norvalent-journal", "Logbook", "Program", "", "Fax Journal", "See the faxes sent and received", "Office;", ""},
    {"norvalent-phonebook", "Phonebook", "Program", "", "Phone Book",
     "Keep the fax phone book, its index folders and groups", "Office;ContactManagement;", ""},
    {"norvalent-coversheet", "Coverlet", "Program", "", "Cover Sheet Editor",
     "Design the cover sheets sent in front of a fax", "Office;", ""},
    {"norvalent-faxsettings", "Habitat", "Program", "", "Fax Environment Settings",
     "Set the dial prefixes, the sender's data and the data folders of the fax tools", "Settings;", ""},
    {"norvalent-devicesettings", "Prefs", "Program", "\"Norvalent MFP\"", "Device Settings",
     "Change the settings of the office device", "Settings;HardwareSettings;", ""},
    {"norvalent-addressbook", "Dialbook", "Program", "\"Norvalent MFP\"", "Device Address Book",
     "Edit the address book kept in the office device", "Office;", ""},
    {"norvalent-monitor", "Sentinel", "Program", "\"Norvalent MFP\"", "Device Status Monitor",
     "Follow the office device's status from the tray", "System;Monitor;", ""},
    {"norvalent-scanner", "ScanHost", "Program", "", "Scanner", "Scan pages on the office device", "Graphics;Scanning;",
     ""},
    {"norvalent-gateway", "GateDesk", "Program", "", "Gateway Manager",
     "Manage the users and the database of the fax gateway", "Network;", ""},
};

// The sizes of the hicolor theme's folders that applications fill.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::string userDataHome() { return plat::path::userDataFolder(); }

// A string value of an entry: backslash, line ends and tabs escaped.
std::string entryValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// One argument of Exec, quoted as the entry specification asks.
std::string execArgument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return entryValue(quoted + "\"");
}

// The key that names the suite root an entry starts, and the roots whose
// entries it took the place of, the latest first: the removal of the root
// gives each entry back to the first of those still installed.
constexpr std::string_view kRootKey = "X-Norvalent-Root=";
constexpr std::string_view kEarlierRootsKey = "X-Norvalent-Earlier-Roots=";

// The earlier roots as a list value: each root escaped, ';' within it too.
std::string rootsValue(const std::vector<std::string>& roots) {
  std::string out;
  for (const std::string& root : roots) {
    for (char c : entryValue(root)) out += c == ';' ? std::string("\\;") : std::string(1, c);
    out += ';';
  }
  return out;
}

// A value as written: escapes undone; a list is split at each ';' that is
// not escaped.
std::vector<std::string> valueItems(std::string_view value, bool list) {
  std::vector<std::string> items;
  std::string item;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      item += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
    } else if (list && c == ';') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty() || !list) items.push_back(item);
  return items;
}

// The suite roots an entry file names (none when it is not the suite's).
struct EntryRoots {
  bool suite = false;
  std::string root;
  std::vector<std::string> earlier;
};

EntryRoots entryRoots(const fs::path& file) {
  EntryRoots roots;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kRootKey)) {
      roots.suite = true;
      roots.root = valueItems(std::string_view(line).substr(kRootKey.size()), false).front();
    } else if (line.starts_with(kEarlierRootsKey)) {
      roots.earlier = valueItems(std::string_view(line).substr(kEarlierRootsKey.size()), true);
    }
  }
  return roots;
}

std::string entryText(const DesktopEntry& e, const std::string& root, const std::string& folder,
                      const std::vector<std::string>& earlierRoots) {
  const std::string program = plat::path::join(folder, e.program);
  std::ostringstream t;
  t << "[Desktop Entry]\n"
    << "Type=Application\n"
    << "Version=1.4\n"
    << "Name=" << e.name << "\n"
    << "Comment=" << e.comment << "\n"
    << "Icon=" << e.id << "\n"
    << "TryExec=" << entryValue(program) << "\n"
    << "Exec=env " << execArgument("NORVALENT_ROOT=" + root) << " " << execArgument(program)
    << (*e.arguments ? std::string(" ") + e.arguments : "") << "\n"
    << "Path=" << entryValue(folder) << "\n"
    << "Terminal=false\n"
    << "Categories=" << e.categories << "\n";
  if (*e.mimeTypes) t << "MimeType=" << e.mimeTypes << "\n";
  t << kRootKey << entryValue(root) << "\n";
  if (!earlierRoots.empty()) t << kEarlierRootsKey << rootsValue(earlierRoots) << "\n";
  return t.str();
}

// Writes the entry whole in one step: a run stopped or refused by a full
// disk leaves the earlier entry and nothing beside it.  A folder on the way
// that cannot be made gives its own reason (the rights, a full disk), not
// the missing folder the write then meets.
plat::file::Status writeEntry(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (!fs::create_directories(file.parent_path(), ec) && ec) return plat::file::statusFromErrno(ec.value());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return plat::file::replaceContent(file.string(), std::span(bytes, text.size()));
}

// Why an entry could not be written, and what to do: the suite root is
// whole by then, and another --root would not move the entries, which go
// into the user's data folder.  The folder that refused is the entries'
// folder or, where that is not there yet, the nearest one above it.
std::string entryRefusal(const fs::path& file, plat::file::Status status, const std::string& programs) {
  fs::path folder = file.parent_path();
  std::error_code ec;
  while (!folder.empty() && folder != folder.root_path() && !fs::exists(folder, ec)) folder = folder.parent_path();
  struct statvfs disk = {};
  const bool readOnly = ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
  const std::string why = readOnly ? "its file system is mounted read-only" : plat::file::describe(status);
  std::string remedy;
  if (!readOnly && status == plat::file::Status::DiskFull) remedy = "free space on its disk, or ";
  if (!readOnly && status == plat::file::Status::AccessDenied) {
    remedy = "give this user the right to write " + folder.string() + ", or ";
  }
  return "cannot write " + file.string() + " (" + why +
         "), so the desktop's menu has no entries for the suite; its programs start from " + programs +
         ". For the entries, " + remedy +
         "name a folder that can be written in XDG_DATA_HOME, then run SuiteSetup again";
}

// The icon as SVG and at each size as PNG; false when the picture is not
// there or cannot be drawn.
bool placeIcon(const fs::path& picture, const fs::path& theme, const std::string& id) {
  std::error_code ec;
  const fs::path scalable = theme / "scalable/apps" / (id + ".svg");
  fs::create_directories(scalable.parent_path(), ec);
  fs::copy_file(picture, scalable, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  for (int size : kThemeIconSizes) {
    QImageReader reader(QString::fromStdString(picture.string()));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    const fs::path png = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / (id + ".png");
    fs::create_directories(png.parent_path(), ec);
    if (image.isNull() || !image.save(QString::fromStdString(png.string()), "PNG")) return false;
  }
  return true;
}

// Tells the desktop's caches of entries and icons, where it keeps them.  A
// folder that is not there (a removal after a run stopped before the icons)
// has no cache to tell, and its tool would say it failed.
void refreshCaches(const fs::path& applications, const fs::path& theme) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"update-desktop-database", "-q", applications.string()},
        std::vector<std::string>{"gtk-update-icon-cache", "-q", "-t", "-f", theme.string()}}) {
    std::error_code ec;
    if (!fs::is_directory(command.back(), ec)) continue;
    plat::process::Process p;
    if (plat::process::Process::start(command, {}, p) == plat::process::Result::Ok) p.wait();
  }
}

// The folder of an entry's program in `root`, and whether the program is
// installed there.
std::string programFolder(const DesktopEntry& e, const std::string& root) {
  return plat::path::join(root, std::string("c/Norvalent/") + e.folder);
}
bool installedIn(const DesktopEntry& e, const std::string& root) {
  std::error_code ec;
  return fs::exists(plat::path::join(programFolder(e, root), e.program), ec);
}

enum class HandedBack { Removed, Written, Failed };

// An entry of a root that gives it up: written again for the first of
// `earlier` that still has the program installed (keeping the roots after
// it), else removed.  `root` is the one giving up, never taken.
// Two names of one root: a trailing slash or a link on the way makes no
// other root.
bool sameRoot(const std::string& a, const std::string& b) {
  return a == b || plat::spool::backend::comparableFolder(a) == plat::spool::backend::comparableFolder(b);
}

HandedBack handBack(const DesktopEntry& e, const fs::path& file, const std::string& root,
                    const std::vector<std::string>& earlier, std::string& takenBy) {
  for (auto it = earlier.begin(); it != earlier.end(); ++it) {
    if (sameRoot(*it, root) || !installedIn(e, *it)) continue;
    std::vector<std::string> rest;
    for (auto later = it + 1; later != earlier.end(); ++later)
      if (!sameRoot(*later, root)) rest.push_back(*later);
    takenBy = *it;
    return writeEntry(file, entryText(e, *it, programFolder(e, *it), rest)) == plat::file::Status::Ok
               ? HandedBack::Written
               : HandedBack::Failed;
  }
  std::error_code ec;
  return fs::remove(file, ec) ? HandedBack::Removed : HandedBack::Failed;
}

}  // namespace

std::string applicationsFolder() {
  return userDataHome().empty() ? "" : plat::path::join(userDataHome(), "applications");
}
std::string iconTheme() { return plat::path::join(userDataHome(), "icons/hicolor"); }

bool installDesktopEntries(const Options& options, Installation& out) {
  // A user without a home folder has no data folder for them: the suite
  // root itself is whole, started from its program folder.
  if (userDataHome().empty()) {
    out.report.push_back("Desktop: no entries written: no home folder (set HOME or XDG_DATA_HOME)");
    return true;
  }
  const fs::path applications = applicationsFolder(), theme = iconTheme();
  const fs::path pictures = fs::path(options.sourceFolder) / "app_icons";
  size_t written = 0;
  std::string missingIcons;
  for (const DesktopEntry& e : kDesktopEntries) {
    const fs::path file = applications / (std::string(e.id) + ".desktop");
    const EntryRoots was = entryRoots(file);
    if (!installedIn(e, out.root)) {
      // A program this build lacks has no entry of this root (an earlier
      // one goes back to the root it took the place of, or goes).
      std::string takenBy;
      if (was.suite && was.root == out.root) handBack(e, file, out.root, was.earlier, takenBy);
      continue;
    }
    // Another root's entry is replaced; that root comes first among the
    // earlier ones, so that this root's removal gives the entry back.
    std::vector<std::string> earlier;
    if (was.suite) {
      std::vector<std::string> named = {was.root};
      named.insert(named.end(), was.earlier.begin(), was.earlier.end());
      for (const std::string& r : named)
        if (r != out.root && std::ranges::find(earlier, r) == earlier.end()) earlier.push_back(r);
    }
    if (const plat::file::Status s = writeEntry(file, entryText(e, out.root, programFolder(e, out.root), earlier));
        s != plat::file::Status::Ok) {
      // The words say what to mend; the run's closing advice about the
      // suite root's folders would not serve.
      out.error = entryRefusal(file, s, out.programFolder);
      out.onFileSystem = false;
      return false;
    }
    ++written;
    if (!placeIcon(pictures / (std::string(e.id) + ".svg"), theme, e.id))
      missingIcons += std::string(missingIcons.empty() ? "" : ", ") + e.id;
  }
  refreshCaches(applications, theme);
  out.report.push_back("Desktop: " + std::to_string(written) + " entries in " + applications.string() +
                       ", their icons in " + theme.string() +
                       (missingIcons.empty() ? "" : " (no icon drawn for " + missingIcons + ")"));
  return true;
}

std::vector<std::string> otherInstalledRoots(const std::string& root) {
  std::vector<std::string> roots;
  if (userDataHome().empty()) return roots;
  for (const DesktopEntry& e : kDesktopEntries) {
    const EntryRoots named = entryRoots(fs::path(applicationsFolder()) / (std::string(e.id) + ".desktop"));
    if (!named.suite) continue;
    std::vector<std::string> all = {named.root};
    all.insert(all.end(), named.earlier.begin(), named.earlier.end());
    for (const std::string& r : all)
      if (!sameRoot(r, root) && installedIn(e, r) && std::ranges::find(roots, r) == roots.end()) roots.push_back(r);
  }
  return roots;
}

RemovedEntries removeDesktopEntries(const std::string& root) {
  const fs::path applications = applicationsFolder(), theme = iconTheme();
  RemovedEntries out;
  if (userDataHome().empty()) return out;
  bool othersLeft = false;
  for (const DesktopEntry& e : kDesktopEntries) {
    const fs::path file = applications / (std::string(e.id) + ".desktop");
    std::error_code ec;
    if (!fs::exists(file, ec)) continue;
    const EntryRoots roots = entryRoots(file);
    if (!roots.suite || !sameRoot(roots.root, root)) {
      othersLeft = true;  // another suite root's entry keeps its icon
      continue;
    }
    std::string takenBy;
    switch (handBack(e, file, root, roots.earlier, takenBy)) {
      case HandedBack::Removed: ++out.removed; break;
      case HandedBack::Written: {
        othersLeft = true;
        auto taken = std::ranges::find(out.handedBack, takenBy, &std::pair<std::string, size_t>::first);
        if (taken == out.handedBack.end()) out.handedBack.emplace_back(takenBy, 1);
        else ++taken->second;
        break;
      }
      case HandedBack::Failed:
        othersLeft = true;
        out.failed.push_back(file.string());
        break;
    }
  }
  if (!othersLeft) {
    for (const DesktopEntry& e : kDesktopEntries) {
      std::error_code ec;
      fs::remove(theme / "scalable/apps" / (std::string(e.id) + ".svg"), ec);
      for (int size : kThemeIconSizes)
        fs::remove(theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / (std::string(e.id) + ".png"),
                   ec);
    }
  }
  refreshCaches(applications, theme);
  return out;
}

}  // namespace suitesetup
