#pragma once
// The library linked into the tests and started over the real image file
// and image correction libraries of the program folder, a sending place
// put into the bar's table, and documents built in global memory.
#include <adjunct/send.h>
#include <gtest/gtest.h>
#include <testkit/fixture.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <adjunct/pluginbar/bar_state.h>

namespace sendtest {

// A page image block: type, size, resolution; `pixel` (x, y) gives the
// palette index (or, for full colour, 0xRRGGBB).
II_PGIMGINFO* pageImage(uint32_t type, uint32_t w, uint32_t h, uint32_t xres, uint32_t yres,
                        const std::function<uint32_t(uint32_t x, uint32_t y)>& pixel);
// A black-and-white page with a black square of `mark` pixels at the top left.
II_PGIMGINFO* bwPage(uint32_t w, uint32_t h, uint32_t xres, uint32_t yres, uint32_t mark = 8);
// The pixel value at (x, y) of a page image (palette index, or 0xRRGGBB).
uint32_t pixelAt(const II_PGIMGINFO* p, uint32_t x, uint32_t y);

// A page block with an image (taken over) and, when given, annotations.
II_PGINFO* pageInfo(uint32_t pageNo, II_PGIMGINFO* image, II_MEMBLK anno = {});
// A document of these pages (taken over), with page 0 holding `docAnno`
// and the attachment list of `attachments` (name, path, page).
struct Attachment {
  std::string name, path;
  uint32_t page;
};
ImageInformation* document(const std::string& name, std::vector<II_PGINFO*> pages, II_MEMBLK docAnno = {},
                           std::vector<Attachment> attachments = {});
void freeDocument(ImageInformation* doc);
// Documents freed at the end of a test, whatever it left in the array.
struct Documents {
  std::vector<ImageInformation*> v;
  ~Documents() {
    for (ImageInformation* d : v) freeDocument(d);
  }
};
II_PGINFO* pageOf(ImageInformation* doc, uint32_t k);
II_PGIMGINFO* imageOf(ImageInformation* doc, uint32_t k);

class SendTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts a sending place into slot `slot` of the table (hidden ones too).
  adjunct::pluginbar::PluginApplication& place(uint32_t slot, int32_t type, uint8_t format);
  // A place that runs the test program with `action` in slot 0.
  adjunct::pluginbar::PluginApplication& programPlace(uint8_t format, const std::string& action = "none");
  uint8_t send(uint32_t n, std::vector<ImageInformation*>& docs);
  std::string sendFolder() const { return rootPath("send") + "/"; }
  std::vector<std::string> sendFiles() const;
  // The recorded starts of the test program: each its arguments and folder.
  struct Start {
    std::vector<std::string> args;
    std::string cwd;
    int pid = 0;
  };
  std::vector<Start> starts() const;
  std::string record() const { return rootPath("app.record"); }
  // Runs a reader ("tiffinfo", "pngcheck -v") on a file; what it prints.
  static std::string run(const std::string& command, const std::string& file);
};

}  // namespace sendtest
