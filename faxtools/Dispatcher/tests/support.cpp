// Shared set-up of the fax sender's tests.
#include "support.h"

#include <faxtools/fax_database.h>

#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/ui/popup_menu.h>

#include <QApplication>
#include <QMenu>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <filesystem>

namespace dispatcher::testing {

namespace fs = std::filesystem;

// The object is built on the first call and shared by the whole test program, so the missing keys
// of all tests gather in one list that the check below reads at the end.
Labels& shippedLabels() {
  static Labels labels(plat::path::join(buildProgramFolder(), kLanguageIni), 1252);
  return labels;
}

namespace {

// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the environment, so nothing here deletes it, and its TearDown comes after the last test.
class ShippedTextsCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    for (const std::string& key : shippedLabels().missing()) ADD_FAILURE() << "Language.ini lacks " << key;
  }
};
const auto* const kShippedTextsCheck = ::testing::AddGlobalTestEnvironment(new ShippedTextsCheck);

// Dropping the whole tree first keeps values of an earlier test from surviving. A failed ASSERT
// leaves only this function; the caller runs on.
void writeValues(const char* path, const Values& values) {
  plat::registry::deleteTree(plat::registry::Hive::LocalMachine, path);
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, path, key), plat::registry::Result::Ok);
  for (const auto& [name, v] : values) {
    // "#2000" is stored as the number 2000, "Local" as text. A "#" without digits after it makes
    // std::stoul throw.
    if (!v.empty() && v[0] == '#') key.setDword(name, static_cast<uint32_t>(std::stoul(v.substr(1))));
    else key.setString(name, v);
  }
}

}  // namespace

Keys defaultDedid() {
  return {{"Initialization/fax_subkey", kFaxKey}, {"Initialization/mfp_subkey", kMfpKey},
          {"Initialization/CountryCode", "1"},    {"Initialization/FreeSpace0", "1"},
          {"device_com/retry", "2"},              {"device_com/interval", "50"}};
}

Values defaultFaxValues(const std::string& root) {
  return {{"SOFTWARE NAME", root + "/tools"},
          {"TIFFFILE NAME", root + "/spool/FaxDoc.tif"},
          {"Mfp Data Path", root + "/mfpdata"},
          {"PRINTER DRIVER NAME", "Norvalent Fax"},
          {"OBJECT NAME", "Norvalent.FaxDocument"},
          {"TIFFFILE TIME OUT", "#2000"},
          {"Connected Form", "Local"}};
}

// Paths only: install() makes a folder of each of these values.
Values defaultMfpValues(const std::string& root) {
  return {{"Out Data Path", root + "/out"}, {"Directory Path", root + "/device"}};
}

bool BookEditor::start(const std::string& database) {
  return process_.start({helperPath("dispatcher_book_editor"), database});
}

// The line break ends a statement, so the statement itself must hold none. Without a reply line in
// 20 seconds the result is "no answer".
std::string BookEditor::run(const std::string& statement) {
  process_.write(statement + "\n");
  return process_.readLine(std::chrono::seconds(20)).value_or("no answer");
}

// The input is closed before the wait, since its end is what tells the process to finish. The
// destructor calls this again after an explicit stop.
void BookEditor::stop() {
  process_.closeInput();
  process_.wait(std::chrono::seconds(10));
}

BookEditor::~BookEditor() { stop(); }

void install(const std::string& folder, const Keys& dedid, const Values& fax, const Values& mfp) {
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  const std::string cfg = plat::path::join(folder, kDedidCfg);
  // Keys are written one at a time into the file, so an old file would keep keys that `dedid`
  // leaves out.
  if (plat::path::exists(cfg)) fs::remove(cfg);
  for (const auto& [at, v] : dedid) {
    // Split at the first slash: "device_com/retry" becomes section "device_com" and key "retry".
    const size_t slash = at.find('/');
    if (!v.empty()) plat::profile::writeString(at.substr(0, slash).c_str(), at.substr(slash + 1).c_str(), v.c_str(), cfg);
  }
  writeValues(kFaxKey, fax);
  writeValues(kMfpKey, mfp);
  for (const char* folderValue : {"SOFTWARE NAME", "Mfp Data Path"})
    if (auto it = fax.find(folderValue); it != fax.end()) plat::path::ensureFolder(it->second);
  // This value names a file, so its parent is made: for root + "/spool/FaxDoc.tif" that is root +
  // "/spool".
  if (auto it = fax.find("TIFFFILE NAME"); it != fax.end()) plat::path::ensureFolder(plat::path::folderOf(it->second));
  for (const auto& [name, v] : mfp) plat::path::ensureFolder(v);
}

void makeProgramFolder(const std::string& folder) {
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  for (const auto& entry : fs::directory_iterator(buildProgramFolder())) {
    const std::string name = entry.path().filename().string();
    // The database with its write-ahead files (a reader of the shipped file may leave them) is copied, not linked.
    if (name == "Dedid.cfg" || name.rfind("DeDid.mdb", 0) == 0 || name == "SDset.lst" || name == "common") continue;
    const fs::path link = fs::path(folder) / name;
    // symlink_status looks at the link itself, so a dangling link counts as present too and a
    // second call on the same folder does not fail on it.
    if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(entry.path(), link);
  }
  fs::copy_file(fs::path(buildProgramFolder()) / "DeDid.mdb", fs::path(folder) / "DeDid.mdb",
                fs::copy_options::overwrite_existing);
}

// install() writes "Local" first and creates the registry key, which the open below relies on;
// only then is the mode changed to "Client". The linking step skips Dedid.cfg, so the one just
// written stays.
void installPanelFolder(const std::string& folder, const std::string& root) {
  install(folder, defaultDedid(), defaultFaxValues(root), defaultMfpValues(root));
  makeProgramFolder(folder);
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, kFaxKey, key), plat::registry::Result::Ok);
  key.setString("Connected Form", "Client");
}

coverlet::TextFrame textFrame(float top, float height) {
  coverlet::TextFrame f;
  f.top = top;
  f.left = 100;
  f.width = 1200;
  f.height = height;
  f.font.name = "DejaVu Sans";
  f.font.size = 10.5f;
  f.font.bold = true;
  return f;
}

void writeBilevelTiff(const std::string& path, uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi,
                      uint32_t pages, uint32_t mark) {
  namespace kit = plat::imagekit;
  for (uint32_t p = 0; p < pages; ++p) {
    kit::Bitmap bm;
    ASSERT_TRUE(bm.create(width, height, 1, xDpi, yDpi));
    bm.setGreyPalette();  // entry 0 black, 1 white
    // All bits set means palette entry 1 for each pixel, a white page.
    for (uint32_t y = 0; y < height; ++y) std::fill(bm.row(y), bm.row(y) + bm.stride(), 0xFF);
    // Clears one bit per pixel, highest bit leftmost: x = 10 is byte 1, mask 0x80 >> 2 = 0x20. The
    // square is cut to the page when `mark` is larger.
    for (uint32_t k = 0; k < std::min(mark, height); ++k)
      for (uint32_t x = 0; x < std::min(mark, width); ++x) bm.line(k)[x / 8] &= uint8_t(~(0x80u >> (x % 8)));
    kit::SaveOptions options;
    options.coding = kit::Coding::TiffT4OneD;
    ASSERT_EQ(kit::save(path, bm, options, p == 0 ? kit::PageMode::NewFile : kit::PageMode::Replace, p + 1),
              kit::Status::Ok);
  }
}

PopupAnswer::PopupAnswer(std::function<void(QMenu&)> answer) : answer_(std::move(answer)) {
  // Polls every 10 ms, because a menu opened with exec() blocks the test in its own event loop,
  // where the timer still fires. Other kinds of pop-up fail the cast and polling goes on.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // Stopped before the answer runs, so that events handled inside it cannot start a second
    // answer.
    timer_.stop();
    seen = true;
    answer_(*menu);
    if (menu->isVisible()) menu->close();
  });
  timer_.start(10);
}

// The keys go to the menu synchronously, so the item has been handled on return. If no action has
// the command nothing is pressed, and PopupAnswer closes the menu without a choice.
std::function<void(QMenu&)> chooseCommand(int command) {
  return [command](QMenu& m) {
    for (QAction* a : m.actions())
      if (plat::ui::commandOf(a) == command) {
        m.setActiveAction(a);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&m, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&m, &release);
        return;
      }
  };
}

}  // namespace dispatcher::testing
