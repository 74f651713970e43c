#pragma once
// The pages of an image file read one at a time through the image file
// library, as the imports take them: page 0 (the file's own annotations),
// then each page with its image read in strips of a tenth of its lines, its
// thumbnail and its annotations, in a page record that alone owns them.
// Also the strip plans of reading and of writing a page.
#include <scribe/records.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace paperdesk {

struct PageStrip {
  uint32_t first = 0, last = 0;  // lines, 0 the top one
  uint8_t flags = 0;             // FIPA_ access flags
};
// Reading: strips of lines / 10 (a page of 10 lines or fewer in one), the
// first with FIPA_PGIMGSBLK | FIPA_ANNO | FIPA_TMBIMG, the others
// FIPA_PGIMGCBLK, the one ending at the last line also FIPA_PGIMGEBLK.
std::vector<PageStrip> readingStrips(uint32_t lines);
// Writing: strips of 200 lines, the first FIPA_PGIMGSBLK, the others
// FIPA_PGIMGCBLK, the last also FIPA_PGIMGEBLK (the caller adds the
// annotation and thumbnail flags to the first).
std::vector<PageStrip> writingStrips(uint32_t lines);

// What the library tells of a file: its page count, format and option;
// false when it cannot read the file at all.
struct ImageFileFacts {
  uint32_t pages = 0;
  uint8_t format = 0, option = 0;
};
bool imageFileFacts(const std::string& path, uint8_t pageFileFlag, ImageFileFacts& out);

class ImageFilePages {
 public:
  ImageFilePages(std::string path, const ImageFileFacts& facts, uint8_t pageFileFlag)
      : path_(std::move(path)), facts_(facts), pageFileFlag_(pageFileFlag) {}
  // Page `page` (0: the file's own entry, annotations only) as a new page
  // record (FreeOfPageInformation); none when it cannot be opened or read.
  // `fileInfo` gets the file information the read delivered; `strip` is
  // told the lines of each strip read.
  II_PGINFO* read(uint32_t page, II_FILEINFO* fileInfo = nullptr,
                  const std::function<void(uint32_t lines, uint32_t of)>& strip = {});

 private:
  std::string path_;
  ImageFileFacts facts_;
  uint8_t pageFileFlag_;
};

}  // namespace paperdesk
