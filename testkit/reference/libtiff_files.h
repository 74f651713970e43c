#pragma once
// libtiff as the independent reader and writer of whole TIFF files that the
// suite's TIFF code is checked against.
#include <testkit/pages.h>

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// How libtiff writes a file.
struct LibtiffSpec {
  bool bigEndian = false;
  uint16_t compression = 3;  // 1 none, 3 T.4, 4 T.6
  uint32_t options = 0;      // T4Options or T6Options
  uint16_t fillOrder = 1;
  uint32_t rowsPerStrip = 0;  // 0: the whole page is one strip
  float xResolution = 204;
  float yResolution = 196;
  bool resolutionTags = true;  // false: no XResolution, YResolution or ResolutionUnit
  uint16_t photometric = 0;    // 0 WhiteIsZero, 1 BlackIsZero (the pixels stay: 1 is black)
  bool texts = false;  // DocumentName, ImageDescription, Software and DateTime
  bool pageNumbers = true;
};

// Collects libtiff's warnings and errors while the object lives.
class LibtiffMessages {
 public:
  LibtiffMessages();
  ~LibtiffMessages();
  const std::vector<std::string>& list() const;    // warnings and errors
  const std::vector<std::string>& errors() const;  // errors only
  std::string joined() const;
};

bool writeWithLibtiff(const std::string& path, const std::vector<testkit::Page>& pages, const LibtiffSpec& spec);
// The bytes of every strip of every page as libtiff reads them.
std::vector<std::vector<std::string>> stripsByLibtiff(const std::string& path);
// Codes one page with libtiff and returns its coded bytes (one strip).
std::string codeWithLibtiff(const testkit::Page& page, const LibtiffSpec& spec, const std::string& scratchPath);
// Decodes page `index` of a file with libtiff; 1 bits are black.
bool decodeWithLibtiff(const std::string& path, int index, testkit::Page& out);
int pagesByLibtiff(const std::string& path);

// A page as libtiff decodes it (1 = black, whatever the photometric), with
// its tags.
struct LibtiffPage {
  testkit::Page page;
  uint32_t width = 0, length = 0;
  float xResolution = 0, yResolution = 0;
  uint16_t compression = 0, fillOrder = 0, photometric = 0;
  uint16_t pageNumber = 0;
  bool hasPageNumber = false;
};
// Reads and decodes every page; false (with libtiff's errors) when libtiff
// reports any.
bool readPagesWithLibtiff(const std::string& path, std::vector<LibtiffPage>& pages, std::string* errors = nullptr);

}  // namespace reference
