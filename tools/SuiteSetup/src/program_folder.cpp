// The installed program folder, <root>/c/Norvalent/Program: a link to
// every program and library of the build's program folder, and a copy of
// every other file (settings, label files, the fax database, pictures) in
// folders of its own, so that what the programs write stays in the suite
// root.  A copy already there is the user's and is kept (a label file
// gains the texts it lacks).
#include "steps.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace suitesetup {

namespace fs = std::filesystem;

namespace {

// What a program run by hand in the build's folder leaves there (its logs,
// a database's side files) belongs to that run, not to the installation.
bool leftByARun(const std::string& name) {
  for (const char* end : {".log", ".LOG", ".old", "-wal", "-shm", "-journal", ".tmp"})
    if (name.ends_with(end)) return true;
  return false;
}

bool isBinary(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  return in && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// A program rather than a library: a 64-bit ELF file with an interpreter.
bool isProgram(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[64] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[4] != 2) return false;
  uint64_t phoff = 0;
  for (int i = 7; i >= 0; --i) phoff = phoff << 8 | h[0x20 + i];
  const unsigned entry = h[0x36] | h[0x37] << 8, count = h[0x38] | h[0x39] << 8;
  for (unsigned n = 0; n < count; ++n) {
    unsigned char type[4] = {};
    in.seekg(static_cast<std::streamoff>(phoff + uint64_t{n} * entry));
    if (!in.read(reinterpret_cast<char*>(type), sizeof type)) return false;
    if (type[0] == 3 && type[1] == 0 && type[2] == 0 && type[3] == 0) return true;  // PT_INTERP
  }
  return false;
}

// The build's own helpers (the main job's sample programs, the simulated
// device, the tests' stand-ins), which the build lists beside its programs:
// they are no part of the product.
constexpr const char* kHelperList = "BuildHelpers.txt";
std::vector<std::string> buildHelpers(const fs::path& from) {
  std::ifstream in(from / kHelperList);
  std::vector<std::string> names{kHelperList};
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

// The folders of documents that a program started without settings makes
// beside itself: a build folder that holds some must not lend them.
bool madeByARun(const std::string& name) {
  for (const char* folder : {"Desktop", "Dustbox", "Temp", "common"})
    if (name == folder) return true;
  return false;
}

// Copies `from` to `to` through a temporary file moved into place, so that a
// copy cut short (a full disk, the installer stopped) never bears the name
// a later run keeps as the user's copy.  Empty, or why it failed.
std::string copyWhole(const fs::path& from, const fs::path& to) {
  std::vector<uint8_t> bytes;
  plat::file::Status s = plat::file::readWhole(from.string(), bytes);
  std::error_code ec;
  auto mode = static_cast<mode_t>(fs::status(from, ec).permissions() & fs::perms::all);
  // A database the build ships for every user becomes this user's own (the
  // fax database gets the phone book), owner-only as every database the
  // suite makes.
  if (to.extension() == ".mdb") mode &= 0600;
  if (s == plat::file::Status::Ok) s = plat::file::replaceContent(to.string(), bytes, ec ? 0644 : mode);
  return s == plat::file::Status::Ok ? std::string() : plat::file::describe(s);
}

// The kept files that get the keys the installed build added since, and
// the current text of a key whose text is still the one an earlier build
// shipped (the key may name another thing now); a text the user wrote
// stays.  The fax tools' label files, whose texts show "LOSS" where a key
// is missing, are brought up whole; the viewer's cfg files in their
// message texts, whose boxes are empty without them, and in the menu
// captions an earlier build shipped (their menus' items and the settings
// are the user's: an item taken out stays out).  In the other sections of
// the cfg files, the writer's Scribe.cfg among them, only a key whose kept
// text is the very one an earlier build shipped gets this build's text.
bool hasTexts(const std::string& name) {
  return name == "Language.ini" || name == "Language_Log.ini" || name == "CoverletLabel.ini" || name == "ZelSet.cfg" ||
         name == "LumoView.cfg" || name == "LumoEdit.cfg" || name == "LumoScan.cfg" || name == "LumoCheck.cfg" ||
         name == "Scribe.cfg";
}

bool isTextSection(const std::string& name, const std::string& section) {
  if (!name.ends_with(".cfg")) return true;
  if (name == "Scribe.cfg") return false;
  return section == "NotifyMsgStr" || section == "ErrMsgStr" || section == "DialogErrStr" ||
         isViewerMenu(name, section);
}

// Empty, or why the kept copy could not be brought up to date.
std::string bringTextsUpToDate(const fs::path& from, const fs::path& to) {
  const std::string file = to.filename().string();
  for (const std::string& section : plat::profile::sectionNames(from.string())) {
    const bool whole = isTextSection(file, section);
    for (const auto& [key, text] : plat::profile::sectionEntries(section, from.string())) {
      const std::optional<std::string> kept = plat::profile::value(section, key, to.string());
      if (kept && (*kept == text || !shippedEarlier(file, section, key, *kept))) continue;
      if (!kept && (!whole || isViewerMenu(file, section))) continue;
      if (!plat::profile::writeString(section.c_str(), key.c_str(), text.c_str(), to.string()))
        return "the file cannot be written, so its texts were not brought up to date: the programs show \"LOSS\", "
               "an empty box or an earlier text where this build's text is missing";
    }
  }
  return {};
}

// The temporary file of a copy that a stopped run left in `folder` (the
// replacement of an entry of `from`) goes; one a running copy holds stays.
void removeCutCopies(const fs::path& from, const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string copied = plat::file::replacementTarget(e.path().filename().string());
    if (!copied.empty() && fs::exists(from / copied, ec)) plat::file::removeLeftTemporary(e.path().string());
  }
}

}  // namespace

namespace {

struct Counts {
  size_t links = 0, copies = 0;
};

struct Placing {
  std::vector<std::string> helpers;
  std::string onlyProgram;  // when set, the one program the folder holds
  // Whether the build's top-level entry `name` (a program when `program`)
  // belongs in the folder.
  bool wanted(const std::string& name, bool program) const {
    if (std::find(helpers.begin(), helpers.end(), name) != helpers.end()) return false;
    // The build's own desktop entries name the build's programs: the
    // installed ones go to the user's applications folder.
    if (name.ends_with(".desktop")) return false;
    return !program || onlyProgram.empty() || name == onlyProgram;
  }
};

// Places the entries of `from` in `folder`; folders are made and placed in
// turn, so that what a program writes in one stays in the suite root.
bool placeEntries(const fs::path& from, const fs::path& folder, const Placing* top, Counts& counts, Installation& out) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  removeCutCopies(from, folder);
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const std::string name = e.path().filename().string();
    if (leftByARun(name) || (top && madeByARun(name))) continue;
    if (!fs::exists(e.path(), ec)) continue;  // a link to a program not built
    const fs::path to = folder / name;
    const bool linked = fs::is_symlink(to, ec);
    if (top && !e.is_directory(ec) && !top->wanted(name, isBinary(e.path()) && isProgram(e.path()))) {
      // An earlier installer's link or copy of it goes.
      if (linked || !isBinary(e.path())) fs::remove(to, ec);
      continue;
    }
    const bool present = linked || fs::exists(to, ec);
    std::string failed;
    if (e.is_directory(ec)) {
      if (linked) fs::remove(to, ec);  // an earlier installer's link
      if (!placeEntries(e.path(), to, nullptr, counts, out)) return false;
      continue;
    }
    if (isBinary(e.path())) {
      // What cannot be taken out of the link's place (a read-only disk, a
      // folder in its place) is said as the reason, not the link's "exists".
      std::error_code clearing, linking;
      fs::remove(to, clearing);
      if (!clearing) fs::create_symlink(e.path(), to, linking);
      if (clearing || linking) failed = (clearing ? clearing : linking).message();
      ++counts.links;
    } else {
      if (present && !linked && !shippedEarlierFile(name, to.string())) {
        if (hasTexts(name))
          if (const std::string why = bringTextsUpToDate(e.path(), to); !why.empty())
            out.report.push_back("Program folder: " + to.string() + ": " + why);
        continue;
      }
      // An earlier installer's link goes first, or the copy would be
      // written through it into the build; an earlier build's file stays
      // until the copy takes its place, and is said replaced once it did.
      if (linked) fs::remove(to, ec);
      failed = copyWhole(e.path(), to);
      if (failed.empty() && present && !linked)
        out.report.push_back("Program folder: " + to.string() + ": an earlier build's file, replaced by this build's");
      ++counts.copies;
    }
    if (!failed.empty()) {
      return failOnFileSystem(out, "cannot place " + to.string() + ": " + failed);
    }
  }
  if (ec) {
    out.error = "cannot read " + from.string();
    return false;
  }
  return true;
}

}  // namespace

bool placeFolder(const std::string& from, const std::string& folder, Installation& out, std::string& counts,
                 const std::string& onlyProgram) {
  if (int error = 0; !plat::path::ensureFolder(folder, error)) {
    return failOnFileSystem(out, "cannot make " + folder + ": " + std::strerror(error));
  }
  Counts c;
  const Placing placing{buildHelpers(from), onlyProgram};
  if (!placeEntries(from, folder, &placing, c, out)) return false;
  counts = std::to_string(c.links) + " links, " + std::to_string(c.copies) + " files copied";
  return true;
}

std::string sourceFolder(const std::string& startedFrom, const std::string& root) {
  std::error_code ec;
  if (!fs::equivalent(startedFrom, plat::path::join(root, "c/Norvalent/Program"), ec)) return startedFrom;
  const fs::path binary = fs::canonical("/proc/self/exe", ec);
  return ec ? startedFrom : binary.parent_path().string();
}

bool placeProgramFolder(const Options& options, Installation& out) {
  out.programFolder = plat::path::join(out.root, "c/Norvalent/Program");
  std::string counts;
  std::error_code ec;
  if (fs::equivalent(options.sourceFolder, out.programFolder, ec)) {
    // Placed onto itself, every link would lead to itself.
    out.error = "the programs to install are not found (started from the installed folder " + out.programFolder + ")";
    return false;
  }
  if (!placeFolder(options.sourceFolder, out.programFolder, out, counts)) return false;
  out.report.push_back("Program folder: " + out.programFolder + " (" + counts + ")");
  return true;
}

}  // namespace suitesetup
