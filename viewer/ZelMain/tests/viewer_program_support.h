#pragma once
// The viewer program in the test's process: a program folder of the test's
// own with the suite's libraries and the shipped cfg files, the application
// started on an argument list, and documents written as TIFF files.
#include <plat/process.h>
#include <testkit/fixture.h>
#include <zelmain/app.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_frame.h"

namespace zelmaintest {

class ViewerProgram : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // One key of a cfg file of the program folder set ("" removes the file).
  void setCfg(const std::string& file, const std::string& section, const std::string& key, const std::string& value);
  // A multi-page TIFF: A4 fine text pages coded T.6, or 24-bit colour pages.
  std::string faxDocument(const std::string& name, int pages);
  // The main job's sample fax, written by the suite's SampleFax program.
  std::string sampleFax(const std::string& name);
  std::string colourDocument(const std::string& name, int pages, int width = 400, int height = 300);
  // Colour pages kept lossless, page n made 100 + n pixels wide from the
  // seed n (testkit::colourPage), so that every page tells who it is.
  std::string numberedDocument(const std::string& name, int pages, int height = 80);
  // The application started on the arguments; false when it ended.
  bool start(const std::vector<std::string>& args);
  // The application's end (the frame closed first when it still stands).
  void stop();
  // A logout while the frame's close asks about its changed document, a
  // question no one answers: how often it asked, and what the viewer told
  // on its error stream.
  struct LoggedOut {
    size_t asked = 0;
    std::string told;
  };
  LoggedOut closeAtALogout();
  // The program of the build under one of its names, as a process of its
  // own over the test's program folder, on the Qt platform given (and the
  // display's environment entry, "DISPLAY=...", for "xcb").
  void runProgram(plat::process::Process& process, const std::string& name, const std::vector<std::string>& args,
                  const std::string& platform, const std::string& displayEntry = "");
  zelmain::CMainFrame& frame() { return *app_->MainFrame(); }
  CZelMainApp& app() { return *app_; }
  // A value of the viewer's registry key (0 when missing).
  uint32_t registryNumber(const std::string& name, const std::string& key = "Viewer");
  void setRegistryNumber(const std::string& name, uint32_t value, const std::string& key = "Viewer");

  std::string program_;
  std::string bin_;  // the build's program folder
  std::unique_ptr<CZelMainApp> app_;

 private:
  std::optional<std::string> oldProgram_;
};

// A netpbm picture: its width, height and raster of RGB bytes (P6 only;
// empty otherwise).
struct Pnm {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
Pnm readPpm(const std::string& bytes);
// The RGB raster of testkit::colourPage(width, height, seed).
std::vector<uint8_t> colourPageRgb(int width, int height, uint32_t seed);

// The thumbnails of the frame select those page numbers.
void selectThumbnails(zelmain::CMainFrame& frame, std::vector<uint32_t> pages);

// The keys of a cfg file as "section/key".
std::vector<std::string> cfgKeys(const std::string& path);

}  // namespace zelmaintest
