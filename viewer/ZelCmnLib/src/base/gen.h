#pragma once
// The general functions in C++ form, for the library's own callers; the
// Gen exports are thin wrappers over them.
#include <plat/file.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zel::gen {

// --- Files and folders -------------------------------------------------------

// The user's own temporary folder (the suite's temporary folder, with '/'
// at its end): a real folder of this user, which others may not write
// (group and other write are taken away when set).  "" when it is not ours.
std::string userTempFolder();

// <base><prefix>NN: the first number whose folder can be made (mkdir, which
// fails on any existing name and never follows a link), owner-only.  A
// `held` folder (an image's) is held by the process (plat::file::holdFolder)
// until deleteFolder removes it; making a held folder removes the
// <prefix>NN folders of base that no process holds (left by killed
// processes).
std::optional<std::string> makeNumberedFolder(std::string_view base, std::string_view prefix, bool held = false);

// The copy and move of GenCopyFile and GenMoveFile, with their results.
int32_t copyFile(const std::string& source, const std::string& target);
int32_t moveFile(const std::string& source, const std::string& target);

// Removes a folder and everything below it without following a link and
// without leaving it; true when it is gone.
bool deleteFolder(const std::string& folder);

// The file name of a path ('/' or '\' separated) without folder and extension.
std::string fileTitle(std::string_view path);

// The running program's folder with '/' at its end.
std::string programFolder();

// Makes a folder the current one while it lives, then the one before.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder);
  ~CurrentFolder();
  // Leaves the new folder current.
  void keep() { saved_.clear(); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string saved_;
};

// --- Mapped files ---------------------------------------------------------

// What a mapping handle holds: the open file it maps (shared with the file
// handle, so that either may be closed first) and the mapped length.
struct MapFile {
  std::shared_ptr<plat::file::File> file;
  uint64_t size = 0;
};

int32_t createMapFile(HANDLE& file, HANDLE& mapping, std::string& path, uint64_t size);
int32_t openMapFile(HANDLE& file, HANDLE& mapping, const std::string& path);
int32_t closeMapFile(HANDLE file, HANDLE mapping, const std::string& path, bool remove);
// A read-write view of the whole of a mapping handle's file.
bool mapView(HANDLE mapping, plat::file::Mapping& view);

// --- Texts ------------------------------------------------------------------

// Field n (from 1); nothing when the text has fewer than n - 1 separators.
std::optional<std::string_view> field(std::string_view text, int32_t n, char separator);
int32_t fieldCount(std::string_view text, char separator);

// --- Bitmaps and paper ----------------------------------------------------

// Bytes of one row of `width` pixels at `bits` bits, raised to a multiple
// of 4: the rule of GenCalcBmpLineSize and ZelBmpGetOneLineSize, with 16
// and 32 bits counted as 2 and 4 bytes a pixel.  0 for a negative width.
uint64_t rowBytes(int32_t bits, int64_t width);

// The paper of GenCheckPaperSize: its code and its size in pixels.
struct Paper {
  int32_t code = 0;
  int32_t width = 0;
  int32_t height = 0;
};
Paper paperOf(int32_t xDpi, int32_t yDpi, int32_t width, int32_t height);

// Copies a text into a C buffer of `size` bytes (cut at a character
// boundary, terminated); false when it had to be cut.
bool copyOut(char* out, size_t size, std::string_view text);

}  // namespace zel::gen
