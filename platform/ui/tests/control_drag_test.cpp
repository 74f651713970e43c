// A control dragged inside its window: the target's enter, over and leave,
// the drop where the left button goes up, disabled controls transparent to
// the drag, the drag ended or cancelled by call, and the drag icon.
#include <gtest/gtest.h>
#include <plat/ui/control_drag.h>
#include <plat/ui/cursors.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::DragOverState;

void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// A window with a page (the target) holding the dragged box and a second
// box, and a strip beside the page that hears no drag.
class ControlDrag : public ::testing::Test {
 public:
  void SetUp() override {
    testkit::qtApp();
    owner = std::make_unique<QWidget>();
    QWidget& window = *owner;
    window.resize(400, 300);
    page = new QWidget(&window);
    page->setGeometry(0, 0, 300, 300);
    strip = new QWidget(&window);
    strip->setGeometry(300, 0, 100, 300);
    box = new QWidget(page);
    box->setGeometry(10, 10, 50, 30);
    other = new QWidget(page);
    other->setGeometry(100, 100, 50, 30);
    window.show();
    plat::ui::makeControlDropTarget(page, {
        .dragOver = [this](QWidget* s, QPoint at, DragOverState st) {
          heard.push_back(std::string("over") + char('0' + int(st)) + " " + std::to_string(at.x()) + "," +
                          std::to_string(at.y()));
          EXPECT_EQ(s, box);
          if (st == DragOverState::Leave && cancelOnLeave) plat::ui::endControlDrag(s);
        },
        .drop = [this](QWidget* s, QPoint at) {
          heard.push_back("drop " + std::to_string(at.x()) + "," + std::to_string(at.y()));
          plat::ui::endControlDrag(s);
        }});
  }
  void TearDown() override { plat::ui::endControlDrag(plat::ui::draggedControl()); }

  std::unique_ptr<QWidget> owner;
  QWidget *page = nullptr, *strip = nullptr, *box = nullptr, *other = nullptr;
  std::vector<std::string> heard;
  bool cancelOnLeave = true;
};

TEST_F(ControlDrag, TheTargetHearsEnterOverAndTheDropThroughDisabledControls) {
  mouse(*box, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  box->setEnabled(false);
  other->setEnabled(false);
  plat::ui::beginControlDrag(box);
  EXPECT_EQ(plat::ui::draggedControl(), box);
  mouse(*box, QEvent::MouseMove, {6, 5});     // over the disabled box: the page beneath it
  mouse(*page, QEvent::MouseMove, {120, 110});  // over the other disabled box
  mouse(*box, QEvent::MouseButtonRelease, {200, 10}, Qt::LeftButton);  // delivered to the pressed control
  EXPECT_EQ(heard, (std::vector<std::string>{"over0 16,15", "over2 120,110", "drop 210,20"}));
  EXPECT_EQ(plat::ui::draggedControl(), nullptr);
  // The drag over, the pointer's events reach the widgets again.
  heard.clear();
  mouse(*page, QEvent::MouseMove, {50, 50});
  EXPECT_TRUE(heard.empty());
}

TEST_F(ControlDrag, LeavingForAWidgetThatHearsNoDragsIsALeave) {
  plat::ui::beginControlDrag(box);
  mouse(*page, QEvent::MouseMove, {20, 200});
  mouse(*page, QEvent::MouseMove, {120, 110});  // the other box is enabled: no target
  EXPECT_EQ(heard, (std::vector<std::string>{"over0 20,200", "over1 120,110"}));
  ASSERT_EQ(plat::ui::draggedControl(), nullptr) << "the handler cancelled it";

  heard.clear();
  cancelOnLeave = false;
  plat::ui::beginControlDrag(box);
  mouse(*page, QEvent::MouseMove, {20, 200});
  mouse(*strip, QEvent::MouseMove, {10, 10});  // off the page
  mouse(*page, QEvent::MouseMove, {30, 200});   // and back
  mouse(*strip, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton);  // no target: no drop
  EXPECT_EQ(heard, (std::vector<std::string>{"over0 20,200", "over1 310,10", "over0 30,200"}));
  EXPECT_EQ(plat::ui::draggedControl(), nullptr);
}

TEST_F(ControlDrag, OnlyTheLeftButtonDropsAndTheIconShowsWhileTheDragRuns) {
  QPixmap icon(16, 16);
  icon.fill(Qt::black);
  plat::ui::setDragIcon(box, icon);
  EXPECT_FALSE(plat::ui::dragIcon(box).isNull());
  plat::ui::beginControlDrag(box);
  EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::BitmapCursor);
  mouse(*page, QEvent::MouseMove, {20, 200});
  mouse(*page, QEvent::MouseButtonRelease, {20, 200}, Qt::RightButton);
  EXPECT_EQ(plat::ui::draggedControl(), box);
  plat::ui::endControlDrag(other);  // not the dragged one: nothing
  EXPECT_EQ(plat::ui::draggedControl(), box);
  plat::ui::endControlDrag(box);
  EXPECT_EQ(plat::ui::draggedControl(), nullptr);
  EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::ArrowCursor);
  EXPECT_EQ(heard, (std::vector<std::string>{"over0 20,200"}));
  plat::ui::setDragIcon(box, QPixmap());
  EXPECT_TRUE(plat::ui::dragIcon(box).isNull());
}

}  // namespace
