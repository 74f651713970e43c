#pragma once
// Test support for the library's dialogs: pages to save, the option dialog
// driven once it shows, and its controls by number.
#include <testkit/scribe_support.h>

#include <plat/ui/modal_dialog.h>

#include <QDialog>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace scribetest {

// Configuration lines: section, key, value.
using Settings = std::vector<std::tuple<std::string, std::string, std::string>>;
Settings joined(Settings a, const Settings& b);
// Every switch of `all` in `section` off, then those of `on` on.
Settings only(const std::string& section, std::initializer_list<const char*> all,
              std::initializer_list<const char*> on);
// The compression switches of [Tiff].
extern const std::initializer_list<const char*> kTiffSwitches;

// `count` page records of `bpp` bits per pixel, with the image type that
// depth has (1 black-and-white, 4 16-level grey, 8 256-level grey, 24 colour).
std::vector<ScribeOpenParam> pagesOf(uint32_t count, uint32_t bpp);

// Runs `drive` on the next modal dialog once it shows; a dialog that is
// still open afterwards is a failure and is cancelled.  `shown` counts the
// dialogs driven.
void whenShown(std::function<void(QDialog&)> drive, int* shown = nullptr);
// Fails and cancels any modal dialog left open, after the pending events ran.
void expectNoDialog();

// The control numbered `id` of `d` (a failure when it has none).
template <class W = QWidget>
W* control(QDialog& d, int id) {
  W* w = d.findChild<W*>(QString::number(id), Qt::FindDirectChildrenOnly);
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

// Clicks the control numbered `id`.
void click(QDialog& d, int id);

// A suite root with the real back-ends and a Qt application.
class DialogTest : public ScribeTest {
 protected:
  void SetUp() override;
  // Ends the library and starts again from the shipped configuration.
  void restart();

 private:
  void realBackends();
};

}  // namespace scribetest
