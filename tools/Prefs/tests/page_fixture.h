#pragma once
// A shown test dialog in the page's font at a screen scale, the model's
// definitions, the value store and the page, for tests that build setting
// items and pages with real widgets and work them with real input.
#include <plat/ui/dialog.h>
#include <plat/ui/script.h>
#include <prefs/setting_item.h>
#include <prefs/setting_page.h>
#include <prefs/setting_store.h>

#include <testkit/wait.h>

#include <QApplication>
#include <QFont>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "prefs_fixture.h"

namespace prefs {
inline void PrintTo(const ItemRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace prefs

namespace prefs_test {

// The page's font at a scale: 9 points at 96 dpi (S = 80) and at 120 dpi (S = 100).
inline int fontPixels(int scale) { return scale == 80 ? 12 : 15; }

class PageFixture : public PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    common.ReadLines({"[MainWindow]", "Title=\"Editor\"", "[NormalMessage]", "MfpModify=\"Send the changes?\""});
  }
  void TearDown() override {
    page.reset();
    dialog.reset();
    PrefsFixture::TearDown();
  }
  // The dialog at scale S, shown, and the page over its client area.
  void open(int scale) {
    page.reset();
    dialog = std::make_unique<plat::ui::Dialog>();
    dialog->setWindowTitle("Settings");
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(fontPixels(scale));
    font.setHintingPreference(QFont::PreferFullHinting);
    dialog->setFont(font);
    dialog->resize(area.right, area.bottom);
    dialog->Create();
    // Focus changes reach the controls of the active window only.
    dialog->activateWindow();
    EXPECT_TRUE(testkit::waitUntil([this] {
      QApplication::processEvents();
      return dialog->isActiveWindow();
    }));
    page = std::make_unique<prefs::CSettingPage>(common, setting, store, scale);
    context = &page->Context();
    driver = plat::ui::script::findDialog("Settings");
  }
  // The definition: `lines` after an [ItemConfiguration] of job "Job".
  void define(std::vector<std::string> lines) { setting.ReadLines(lines); }

  QWidget* control(int id) const { return plat::ui::dlgItem(dialog.get(), id); }
  prefs::ItemRect rect(int id) const { return prefs::RectOf(control(id)); }

  prefs::ItemRect area{0, 0, 600, 400};
  prefs::CSettingValueStore store{setting};
  std::unique_ptr<plat::ui::Dialog> dialog;
  std::unique_ptr<prefs::CSettingPage> page;
  const prefs::ItemContext* context = nullptr;
  plat::ui::script::DialogDriver driver;
};

}  // namespace prefs_test
