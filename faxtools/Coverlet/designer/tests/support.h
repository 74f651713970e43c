#pragma once
// Shared set-up of the designer's tests: a program folder in a suite root
// with the shipped texts and fax database, its common folder, the
// designer's model over them, and a designer window.
#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/sheet_file.h>
#include <coverlet/designer/sheet_model.h>
#include <coverlet/designer/startup.h>
#include <coverlet/field_record.h>

#include <testkit/fixture.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace coverlet::designer::testing {

// The day the tests' date frames show.
inline constexpr std::chrono::year_month_day kToday{std::chrono::year{2026}, std::chrono::month{12},
                                                    std::chrono::day{16}};

// The build's program folder (the shipped files lie there).
std::string buildProgramFolder();

// A sheet rendered as the fax sender renders a cover page (SheetKit's
// ImgPsfToTiff, loaded by name) and the page read back with tiffinfo.
struct RenderedPage {
  int32_t result = -1;  // ImgPsfToTiff's
  std::string info;     // tiffinfo's report; empty when nothing was written
};
RenderedPage renderCoverPage(const std::string& psf, const std::string& tiff, const CoverFieldRecord& recipient,
                             const CoverFieldRecord& sender, const char* comment = "", const char* subject = "");

class DesignerTest : public testkit::SuiteRootTest {
 public:
  void SetUp() override;

  SheetModel& model() { return *model_; }
  // Services that answer the questions from `answers` (Yes while it is
  // empty) and record every box.
  SheetServices services();
  std::string writeSheet(const std::string& name, const std::string& text);
  // A small red picture in the file format `format` ("BMP", "PNG", "JPG"),
  // whatever the file's name says.
  static bool writePicture(const std::string& path, const char* format);
  // A small BMP of `bits` (16 or 32) per pixel with the red, green and
  // blue bit-field masks `masks`.
  static bool writeBitFieldBmp(const std::string& path, uint16_t bits, const std::array<uint32_t, 3>& masks);
  // Pictures in `folder` that the designer shows but the fax page leaves
  // out, by their full paths: a colour PNG, a JPEG, a PNG that only its
  // name calls a bitmap, and bitmaps of bit fields the fax page's reader
  // does not take (32 bits with red and blue swapped, 16 bits of 4-4-4).
  std::vector<std::string> writeUndrawnPictures() const;

  std::string folder, common;
  Program program;
  std::vector<std::string> boxes;  // "title: text" of every box and question
  std::vector<bool> answers;

 private:
  std::unique_ptr<SheetModel> model_;
};

// A designer window over that folder, shown and activated (the sheet of
// the command line opened), gone at the end of the test.
class WindowFixture : public DesignerTest {
 public:
  void SetUp() override;
  void TearDown() override;
  DesignerWindow& open(const std::string& commandLine);
  // Lets the queue run until it is dry.
  static void settle();

 private:
  std::unique_ptr<DesignerWindow> window_;
};

}  // namespace coverlet::designer::testing
