#pragma once
// libtiff as the independent reader and writer that FxPages is checked
// against, in-process and through its command-line tools.
#include <testkit/pages.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fxtest {

// How libtiff writes a file.
struct LibtiffSpec {
  bool bigEndian = false;
  uint16_t compression = 3;  // 1 none, 3 T.4, 4 T.6
  uint32_t options = 0;      // T4Options or T6Options
  uint16_t fillOrder = 1;
  uint32_t rowsPerStrip = 0;  // 0: the whole page is one strip
  uint16_t xResolution = 204;
  uint16_t yResolution = 196;
  bool texts = false;  // DocumentName, ImageDescription, Software and DateTime
};

// Collects libtiff's warnings and errors while the object lives.
class LibtiffMessages {
 public:
  LibtiffMessages();
  ~LibtiffMessages();
  const std::vector<std::string>& list() const;
  std::string joined() const;
};

bool writeWithLibtiff(const std::string& path, const std::vector<testkit::Page>& pages,
                      const LibtiffSpec& spec);
// The bytes of every strip of every page as libtiff reads them.
std::vector<std::vector<std::string>> stripsByLibtiff(const std::string& path);
// Codes one page with libtiff and returns its coded bytes (one strip).
std::string codeWithLibtiff(const testkit::Page& page, const LibtiffSpec& spec,
                            const std::string& scratchPath);
// Decodes page `index` of a file with libtiff; 1 bits are black.
bool decodeWithLibtiff(const std::string& path, int index, testkit::Page& out);
int pagesByLibtiff(const std::string& path);

// Runs a shell command with its output discarded; returns what it wrote to
// stderr and sets its exit code.
std::string runTool(const std::string& command, int& exitCode);

}  // namespace fxtest
