// The suite on the user's desktop: an entry in the applications folder
// ($XDG_DATA_HOME/applications, else ~/.local/share/applications) for each
// program a user starts, naming the installed program, its folder and the
// suite root, and its icon in the hicolor theme (the picture as SVG, and
// PNG at the theme's usual sizes).  A second run writes them again; the
// removal takes away the entries of this suite root and their icons.
#include "desktop_entries.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/process.h>

#include <QImage>
#include <QImageReader>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
     "File, view and send the documents of the office device", "Office;",
     "image/tiff;image/bmp;image/jpeg;image/png;"},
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
    {"norvalent-scanner", "ScanHost", "Program", "", "Scanner", "Scan pages on the office device",
     "Graphics;Scanning;", ""},
    {"norvalent-gateway", "GateDesk", "Program", "", "Gateway Manager",
     "Manage the users and the database of the fax gateway", "Network;", ""},
};

// The sizes of the hicolor theme's folders that applications fill.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::string userDataHome() {
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return plat::path::join(home && *home ? home : "/tmp", ".local/share");
}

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

std::string entryText(const DesktopEntry& e, const std::string& root, const std::string& folder) {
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
  t << "X-Norvalent-Root=" << entryValue(root) << "\n";
  return t.str();
}

// Writes the entry whole in one step: a run stopped or refused by a full
// disk leaves the earlier entry and nothing beside it.
bool writeFile(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return plat::file::replaceContent(file.string(), std::span(bytes, text.size())) == plat::file::Status::Ok;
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

// Tells the desktop's caches of entries and icons, where it keeps them.
void refreshCaches(const fs::path& applications, const fs::path& theme) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"update-desktop-database", "-q", applications.string()},
        std::vector<std::string>{"gtk-update-icon-cache", "-q", "-t", "-f", theme.string()}}) {
    plat::process::Process p;
    if (plat::process::Process::start(command, {}, p) == plat::process::Result::Ok) p.wait();
  }
}

// Whether the entry file was written for `root`.
bool entryOfRoot(const fs::path& file, const std::string& root) {
  std::ifstream in(file);
  const std::string mark = "X-Norvalent-Root=" + entryValue(root);
  for (std::string line; std::getline(in, line);)
    if (line == mark) return true;
  return false;
}

}  // namespace

std::string applicationsFolder() { return plat::path::join(userDataHome(), "applications"); }
std::string iconTheme() { return plat::path::join(userDataHome(), "icons/hicolor"); }

bool installDesktopEntries(const Options& options, Installation& out) {
  const fs::path applications = applicationsFolder(), theme = iconTheme();
  const fs::path pictures = fs::path(options.sourceFolder) / "app_icons";
  size_t written = 0;
  std::string missingIcons;
  for (const DesktopEntry& e : kDesktopEntries) {
    const std::string folder = plat::path::join(out.root, std::string("c/Norvalent/") + e.folder);
    const fs::path file = applications / (std::string(e.id) + ".desktop");
    std::error_code ec;
    if (!fs::exists(plat::path::join(folder, e.program), ec)) {
      // A program this build lacks has no entry (an earlier one goes).
      if (entryOfRoot(file, out.root)) fs::remove(file, ec);
      continue;
    }
    if (!writeFile(file, entryText(e, out.root, folder))) {
      out.error = "cannot write " + file.string();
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

size_t removeDesktopEntries(const std::string& root) {
  const fs::path applications = applicationsFolder(), theme = iconTheme();
  size_t removed = 0;
  bool othersLeft = false;
  for (const DesktopEntry& e : kDesktopEntries) {
    const fs::path file = applications / (std::string(e.id) + ".desktop");
    std::error_code ec;
    if (!fs::exists(file, ec)) continue;
    if (!entryOfRoot(file, root)) {
      othersLeft = true;  // another suite root's entry keeps its icon
      continue;
    }
    if (fs::remove(file, ec)) ++removed;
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
  return removed;
}

}  // namespace suitesetup
