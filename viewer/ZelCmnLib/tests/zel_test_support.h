#pragma once
// What the viewer library's tests share: a file size limit that stands in
// for a full disk, folder listings, a desktop of the test's own for opening
// files, and the real image correction library's palettes.
#include <plat/library.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zelcmn/bitmap.h>

#include <memory>

#include "bitmaps/img_type_colours.h"

namespace zeltest {

// A bitmap handle deleted with the object.
struct HandleDeleter {
  void operator()(ZelBmpHandle* h) const { ZelBmpDeleteHandle(h); }
};
using Handle = std::unique_ptr<ZelBmpHandle, HandleDeleter>;

// While it lives, writes past `bytes` fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, SIG_DFL);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// The names in a folder, sorted ("" for a folder that is not there).
inline std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The desktop of this process (set once, before GIO first reads it): the
// system's MIME database and a default program for text/plain that writes
// its arguments to record().
class Desktop {
 public:
  Desktop() {
    static testkit::TempFolder folder;
    static bool made = make(folder.path());
    (void)made;
    record_ = folder.path() + "/args.txt";
    std::filesystem::remove(record_);
  }
  const std::string& record() const { return record_; }

 private:
  static bool make(const std::string& d) {
    namespace fs = std::filesystem;
    fs::create_directories(d + "/data/applications");
    fs::create_directories(d + "/mime-dirs");
    fs::create_directories(d + "/config");
    fs::create_directories(d + "/bin");
    fs::create_directory_symlink("/usr/share/mime", d + "/mime-dirs/mime");
    testkit::writeFile(d + "/bin/zel-record", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + d +
                                                  "/args.txt.part'\nmv '" + d + "/args.txt.part' '" + d +
                                                  "/args.txt'\n");
    ::chmod((d + "/bin/zel-record").c_str(), 0755);
    testkit::writeFile(d + "/data/applications/zel-reader.desktop",
                       "[Desktop Entry]\nType=Application\nName=Reader\nExec=" + d + "/bin/zel-record %f\n");
    testkit::writeFile(d + "/config/mimeapps.list", "[Default Applications]\ntext/plain=zel-reader.desktop\n");
    ::setenv("XDG_DATA_DIRS", (d + "/data:" + d + "/mime-dirs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (d + "/home-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (d + "/config").c_str(), 1);
    return true;
  }
  std::string record_;
};

// The palettes of the image types from the real image correction library
// in the program folder, as the library's start binds them; false when it
// is not there.
inline bool bindRealPalettes() {
  static plat::Library retouch = plat::Library::load("Retouch.dll");
  auto entry = retouch.function<zel::PaletteEntry>("icGetColorPalette");
  zel::setPaletteEntry(entry);
  return entry != nullptr;
}

}  // namespace zeltest
