#pragma once
// The designer window worked through its menus, keys and pointer: the
// state of a menu command, a page click, and a picture file to choose.
#include "support.h"

#include <plat/ui/script_frame.h>

#include <QImage>

#include <memory>
#include <string>

namespace coverlet::designer::testing {

// A point of the page box that no frame of the tests' sheets covers.
inline constexpr QPointF kEmptyPage{500, 350};

class CommandTest : public WindowFixture {
 public:
  void TearDown() override;
  DesignerWindow& open(const std::string& commandLine = "");
  DesignerWindow& w() { return *w_; }
  SheetModel& m() { return w_->model(); }
  plat::ui::script::FrameDriver& driver();
  // A command of the menu bar chosen by clicks through its menus.
  void choose(int command);
  // A key to the focused control (the accelerators apply).
  void key(int virtualKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
  // The menu bar item's state after an update pass.
  bool enabled(int command);
  bool checked(int command);
  // A left click on the page at a point of its box.
  void clickPage(QPointF at);
  // A bitmap of w x h pixels written to `path`.
  static void writeBitmap(const std::string& path, int width, int height);
  Item* item(Kind k, int index) { return m().find(k, index); }

 private:
  DesignerWindow* w_ = nullptr;
  std::unique_ptr<plat::ui::script::FrameDriver> driver_;
};

}  // namespace coverlet::designer::testing
