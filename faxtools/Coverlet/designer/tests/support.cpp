// Shared set-up of the designer's tests.
#include "support.h"

#include <coverlet/fax_database.h>
#include <coverlet/preview_helpers.h>

#include <plat/library.h>
#include <plat/path.h>
#include <sheetkit/sheetkit.h>
#include <testkit/tools.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace coverlet::designer::testing {

namespace fs = std::filesystem;

std::string buildProgramFolder() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : ".";
}

RenderedPage renderCoverPage(const std::string& psf, const std::string& tiff, const CoverFieldRecord& recipient,
                             const CoverFieldRecord& sender, const char* comment, const char* subject) {
  RenderedPage page;
  plat::Library sheetkit = plat::Library::load(plat::path::join(buildProgramFolder(), "SheetKit.so"));
  auto render = sheetkit.function<decltype(&ImgPsfToTiff)>("ImgPsfToTiff");
  EXPECT_TRUE(render) << sheetkit.error();
  if (!render) return page;
  CoverFieldRecord to = recipient, from = sender;
  int32_t fit = 0;
  page.result = render(psf.c_str(), tiff.c_str(), &to, &from, comment, subject, &fit);
  if (page.result == 0) page.info = testkit::runTool({"tiffinfo", tiff}).out;
  return page;
}

void DesignerTest::SetUp() {
  SuiteRootTest::SetUp();
  folder = rootPath("prog");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  for (const char* f : {"CoverletLabel.ini", "DeDid.mdb"})
    fs::copy_file(fs::path(buildProgramFolder()) / f, fs::path(folder) / f);
  program = programFor(folder, "");
  common = program.commonFolder;
  ASSERT_TRUE(plat::path::ensureFolder(common));
  model_ = std::make_unique<SheetModel>(program.labels);
}

SheetServices DesignerTest::services() {
  SheetServices s;
  s.warn = [this](const std::string& text, const std::string& title) { boxes.push_back(title + ": " + text); };
  s.askYesNo = [this](const std::string& text, const std::string& title) {
    boxes.push_back(title + ": " + text);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  const std::string database = program.databasePath;
  s.formatDate = [database](int dateNo) { return formatCoverDate(database, kToday, int16_t(dateNo)); };
  s.dateParts = [database](int dateNo) { return dateFormatParts(database, dateNo); };
  s.loadPicture = loadPictureFile;
  s.programFolder = folder;
  return s;
}

bool DesignerTest::writePicture(const std::string& path, const char* format) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  return picture.save(QString::fromStdString(path), format);
}

bool DesignerTest::writeBitFieldBmp(const std::string& path, uint16_t bits, const std::array<uint32_t, 3>& masks) {
  constexpr uint32_t kSide = 2, kPixels = 14 + 40 + 12;  // the masks follow the 40-byte header
  const uint32_t stride = (kSide * bits / 8 + 3) / 4 * 4;
  std::string b(kPixels + stride * kSide, '\x5A');
  const auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = char(v >> (8 * i));
  };
  std::fill(b.begin(), b.begin() + kPixels, '\0');
  b[0] = 'B', b[1] = 'M';
  put(2, uint32_t(b.size()), 4), put(10, kPixels, 4), put(14, 40, 4);
  put(18, kSide, 4), put(22, kSide, 4), put(26, 1, 2), put(28, bits, 2), put(30, 3, 4);  // 3: bit fields
  for (size_t i = 0; i < 3; ++i) put(54 + 4 * i, masks[i], 4);
  return testkit::writeFile(path, b);
}

std::vector<std::string> DesignerTest::writeUndrawnPictures() const {
  std::vector<std::string> paths;
  for (const char* name : {"logo.png", "photo.jpg", "disguised.bmp", "swapped.bmp", "fours.bmp"})
    paths.push_back(plat::path::join(folder, name));
  EXPECT_TRUE(writePicture(paths[0], "PNG") && writePicture(paths[1], "JPG") && writePicture(paths[2], "PNG"));
  EXPECT_TRUE(writeBitFieldBmp(paths[3], 32, {0xFF, 0xFF00, 0xFF0000}) &&
              writeBitFieldBmp(paths[4], 16, {0xF00, 0xF0, 0xF}));
  return paths;
}

std::string DesignerTest::writeSheet(const std::string& name, const std::string& text) {
  const std::string path = plat::path::join(common, name);
  EXPECT_TRUE(testkit::writeFile(path, text));
  return path;
}

void WindowFixture::SetUp() {
  testkit::qtApp();
  DesignerTest::SetUp();
}

void WindowFixture::TearDown() {
  window_.reset();
  DesignerTest::TearDown();
}

DesignerWindow& WindowFixture::open(const std::string& commandLine) {
  program.commandLine = commandLine;
  program.today = [] { return kToday; };
  window_ = std::make_unique<DesignerWindow>(program);
  EXPECT_TRUE(window_->load());
  window_->show();
  settle();
  window_->activate();
  settle();
  return *window_;
}

void WindowFixture::settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace coverlet::designer::testing
