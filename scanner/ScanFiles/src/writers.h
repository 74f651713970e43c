#pragma once
// The image writers of ScanFiles: each takes the lines of one page top line
// first, in order, and the colour map whenever it comes before the end, and
// writes into a temporary file beside the target that takes the target's
// name only when the page is finished.
#include <cstdint>
#include <memory>
#include <string>

namespace scanfiles {

struct PageShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t xDpi = 0;
  uint32_t yDpi = 0;
  uint8_t bits = 0;  // 1, 4, 8 or 24; 24-bit lines are red, green, blue
};

// A colour map as the callers give it: red, green, blue, 0 per entry.
struct ColourMap {
  uint16_t count = 0;
  uint8_t entries[256][4] = {};
  // The map is the rising grey ramp of `bits` (entry k = k × 255 / (2^bits − 1)
  // for every one of the 2^bits entries), or that ramp falling.
  bool rampOf(uint8_t bits, bool rising) const;
};

class ImageWriter {
 public:
  virtual ~ImageWriter() = default;
  // `count` lines of `stride` bytes from `lines`; they must follow the lines
  // written before.
  virtual bool writeLines(const uint8_t* lines, uint32_t count, uint32_t stride) = 0;
  virtual bool setColourMap(const ColourMap& map) = 0;
  // Finishes the file and gives it its name; false leaves no file.
  virtual bool finish() = 0;
  // Removes the partly written file.
  virtual void discard() = 0;
};

enum class OpenError { None, NotSupported, NoMemory, Failed };

std::unique_ptr<ImageWriter> openTiff(const std::string& path, const PageShape& shape, OpenError& error);
std::unique_ptr<ImageWriter> openBmp(const std::string& path, const PageShape& shape, OpenError& error);
std::unique_ptr<ImageWriter> openJfif(const std::string& path, const PageShape& shape, OpenError& error);

// The temporary file of a target: created beside it without a name (a
// named one, links not followed, where the file system has no unnamed
// files); synced and moved over the target at the end.
class PartFile {
 public:
  ~PartFile();
  bool create(const std::string& target);
  int fd() const { return fd_; }
  // Syncs and closes the file and moves it over the target.
  bool commit();
  void remove();

 private:
  bool name();

  std::string target_, part_;  // part_ empty while the file has no name
  int fd_ = -1;
};

}  // namespace scanfiles
