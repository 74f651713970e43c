/*
 * Runs the viewer inside a test, over a program folder that SetUp fills under the test's root and
 * names in NORVALENT_PROGRAM_DIR. start makes the application in this process and runProgram
 * starts one as a process of its own, both with that variable set, while setCfg edits the folder's
 * cfg files. The document methods save seeded pictures page by page, so that colourPageRgb can
 * work out what a colour page was made from. TearDown ends the application before the variable
 * gets its earlier value back.
 */
#include "viewer_program_support.h"

#include <gtest/gtest.h>
#include <plat/ui/script.h>

#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <zelcmn/document.h>
#include <zelmain/thumb_ctrl.h>
#include <testkit/editor_run.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <QCoreApplication>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelmaintest {

namespace fs = std::filesystem;

void ViewerProgram::SetUp() {
  SuiteRootTest::SetUp();
  testkit::qtApp();
  const char* old = std::getenv("NORVALENT_PROGRAM_DIR");
  // The value is copied at once, because the setenv below may invalidate the pointer getenv
  // returned. An unset variable stays distinct from an empty one, so TearDown knows whether to set
  // or unset it.
  oldProgram_ = old ? std::optional<std::string>(old) : std::nullopt;
  const std::string bin = plat::path::programFolder();
  bin_ = bin;
  program_ = rootPath("program");
  fs::create_directory(program_);
  for (const auto& e : fs::directory_iterator(bin))
    if (e.path().extension() == ".so" || e.path().filename() == "Scribe.cfg" || e.path().filename() == "Adjunct.cfg")
      fs::create_symlink(e.path(), program_ + "/" + e.path().filename().string());
  const char* cfg = std::getenv("ZELMAIN_CFG_DIR");
  ASSERT_NE(cfg, nullptr);
  // Copies rather than links: setCfg truncates and rewrites a file in place, which through a link
  // would change the one in ZELMAIN_CFG_DIR.
  for (const char* name : {"ZelSet.cfg", "LumoEdit.cfg", "LumoView.cfg", "LumoCheck.cfg", "LumoScan.cfg"})
    fs::copy_file(std::string(cfg) + "/" + name, program_ + "/" + name);
  ::setenv("NORVALENT_PROGRAM_DIR", program_.c_str(), 1);
}

void ViewerProgram::TearDown() {
  stop();
  if (oldProgram_) ::setenv("NORVALENT_PROGRAM_DIR", oldProgram_->c_str(), 1);
  else ::unsetenv("NORVALENT_PROGRAM_DIR");
  SuiteRootTest::TearDown();
}

// Rewrites the whole file with CR LF line ends. The first line of the section that starts with the
// key and "=" is replaced, and later ones in that section are dropped. An empty value leaves
// "key=" in the file.
void ViewerProgram::setCfg(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value) {
  const std::string path = program_ + "/" + file;
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str(), out, line, current;
  std::istringstream lines(text);
  bool done = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // The section ends here without the key, so it goes in just before the next header: k=2 set
      // in A turns "[A] x=1 [B]" into "[A] x=1 k=2 [B]".
      if (current == section && !done) out += key + "=" + value + "\r\n", done = true;
      current = line.substr(1, line.find(']') - 1);
    } else if (current == section && line.rfind(key + "=", 0) == 0) {
      if (!done) out += key + "=" + value + "\r\n";
      done = true;
      continue;
    }
    out += line + "\r\n";
  }
  // Still not written: either the file ended inside the section, and the key line is enough, or
  // its header has to come first.
  if (!done) out += (current == section ? "" : "[" + section + "]\r\n") + key + "=" + value + "\r\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

std::string ViewerProgram::faxDocument(const std::string& name, int pages) {
  const std::string path = rootPath(name);
  for (int i = 0; i < pages; ++i) {
    const testkit::Page p = testkit::textPage(testkit::kA4Fine, uint32_t(7 + i));
    plat::imagekit::Bitmap b;
    const std::vector<uint8_t> dib = testkit::packedDib(p, 204, 196);
    EXPECT_EQ(b.assign(dib), plat::imagekit::Status::Ok);
    plat::imagekit::SaveOptions o;
    o.coding = plat::imagekit::Coding::TiffT6;
    EXPECT_EQ(plat::imagekit::save(path, b, o, plat::imagekit::PageMode::Insert, uint32_t(i + 1)),
              plat::imagekit::Status::Ok);
  }
  return path;
}

std::string ViewerProgram::sampleFax(const std::string& name) {
  const std::string path = rootPath(name);
  const testkit::ToolRun r = testkit::runTool({bin_ + "/SampleFax", path});
  EXPECT_TRUE(r.ok()) << r.err;
  return path;
}

std::string ViewerProgram::colourDocument(const std::string& name, int pages, int width, int height) {
  const std::string path = rootPath(name);
  for (int i = 0; i < pages; ++i) {
    const testkit::Page p = testkit::colourPage(width, height, uint32_t(3 + i));
    plat::imagekit::Bitmap b;
    EXPECT_EQ(b.assign(testkit::packedDib(p, 300, 300)), plat::imagekit::Status::Ok);
    plat::imagekit::SaveOptions o;
    // JPEG coding loses detail, so pixels read back may differ from colourPageRgb;
    // numberedDocument suits an exact comparison.
    o.coding = plat::imagekit::Coding::TiffJpeg444;
    EXPECT_EQ(plat::imagekit::save(path, b, o, plat::imagekit::PageMode::Insert, uint32_t(i + 1)),
              plat::imagekit::Status::Ok);
  }
  return path;
}

std::string ViewerProgram::numberedDocument(const std::string& name, int pages, int height) {
  const std::string path = rootPath(name);
  // Counting from 1 lets page number, seed and width agree: page 3 is 103 pixels wide and holds
  // colourPageRgb(103, height, 3).
  for (int i = 1; i <= pages; ++i) {
    plat::imagekit::Bitmap b;
    EXPECT_EQ(b.assign(testkit::packedDib(testkit::colourPage(100 + i, height, uint32_t(i)), 100, 100)),
              plat::imagekit::Status::Ok);
    plat::imagekit::SaveOptions o;
    o.coding = plat::imagekit::Coding::TiffLossless;
    EXPECT_EQ(plat::imagekit::save(path, b, o, plat::imagekit::PageMode::Insert, uint32_t(i)),
              plat::imagekit::Status::Ok);
  }
  return path;
}

bool ViewerProgram::start(const std::vector<std::string>& args) {
  stop();
  app_ = std::make_unique<CZelMainApp>();
  if (!app_->InitInstance(args)) return false;
  QCoreApplication::processEvents();
  return true;
}

// Returns at once without an application, so start and TearDown need not check first. The frame is
// closed only while visible, as a test may have closed it already.
void ViewerProgram::stop() {
  if (!app_) return;
  if (app_->MainFrame() && app_->MainFrame()->isVisible()) app_->MainFrame()->close();
  app_->ExitInstance();
  app_.reset();
}

ViewerProgram::LoggedOut ViewerProgram::closeAtALogout() {
  testkit::SignalledProgram program;
  program.application.markMainWindow(&frame());
  plat::ui::script::Script s;
  // The capture spans just the close, so told holds only what was written to standard error during
  // it.
  testing::internal::CaptureStderr();
  testkit::logOutWhileItAsks(s, frame(), [&] { frame().close(); });
  LoggedOut out;
  out.told = testing::internal::GetCapturedStderr();
  program.application.markMainWindow(nullptr);
  out.asked = s.asked().size();
  return out;
}

void ViewerProgram::runProgram(plat::process::Process& process, const std::string& name,
                               const std::vector<std::string>& args, const std::string& platform,
                               const std::string& displayEntry) {
  // The three variables are taken out of the inherited environment before new values are added, so
  // none occurs twice; without a displayEntry the process gets no DISPLAY at all.
  std::vector<std::string> env;
  for (std::string& v : plat::process::currentEnvironment())
    if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0)
      env.push_back(std::move(v));
  env.push_back("QT_QPA_PLATFORM=" + platform);
  if (!displayEntry.empty()) env.push_back(displayEntry);
  env.push_back("NORVALENT_PROGRAM_DIR=" + program_);
  plat::process::StartOptions options;
  options.environment = env;
  std::vector<std::string> argv{bin_ + "/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  ASSERT_EQ(plat::process::Process::start(argv, options, process), plat::ipc::Result::Ok);
}

uint32_t ViewerProgram::registryNumber(const std::string& name, const std::string& key) {
  plat::registry::Key k;
  uint32_t v = 0;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Viewer\\" + key, k) ==
      plat::registry::Result::Ok)
    k.queryDword(name, v);
  return v;
}

void ViewerProgram::setRegistryNumber(const std::string& name, uint32_t value, const std::string& key) {
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Viewer\\" + key, k),
            plat::registry::Result::Ok);
  k.setDword(name, value);
}

Pnm readPpm(const std::string& bytes) {
  Pnm p;
  std::istringstream in(bytes);
  std::string magic;
  int max = 0;
  in >> magic >> p.width >> p.height >> max;
  // Takes the one white space byte after the maximum value. Skipping more would eat raster bytes
  // that happen to look like white space.
  in.get();
  if (magic != "P6" || p.width <= 0 || p.height <= 0) return {};
  p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
  return p;
}

std::vector<uint8_t> colourPageRgb(int width, int height, uint32_t seed) {
  const testkit::Page p = testkit::colourPage(width, height, seed);
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The page keeps blue first; the swap gives the red, green, blue order of readPpm's raster.
      const uint8_t* px = p.row(y) + size_t(x) * 3;
      rgb.insert(rgb.end(), {px[2], px[1], px[0]});
    }
  return rgb;
}

// Keys come in file order with duplicates kept, and lines without "=" are passed over. The key
// ends at the first "=", so "k=a=b" under [A] gives "A/k".
std::vector<std::string> cfgKeys(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> keys;
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
    } else if (const size_t eq = line.find('='); eq != std::string::npos) {
      keys.push_back(section + "/" + line.substr(0, eq));
    }
  }
  return keys;
}

void selectThumbnails(zelmain::CMainFrame& frame, std::vector<uint32_t> pages) {
  ZelThumbInfo sel{};
  ZelILCreateIdxInfo(&sel.selection);
  // Each item goes on top, so the highest page is added first: {3, 1, 2} is sorted, added as 3, 2,
  // 1, and reads 1, 2, 3 from the top.
  std::sort(pages.begin(), pages.end());
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    ZelILAddIdxItemToTop(sel.selection, reinterpret_cast<void*>(uintptr_t(*it)));
  sel.flags = zelthumb::Selection;
  ZelThumbCtrlSetInfo(frame.Thumbnails(), &sel);
}

}  // namespace zelmaintest
