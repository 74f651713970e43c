#pragma once
// The sheet's frames as controls on the page picture: an edit box for
// each text frame (its events go to FrameEvents), a picture for each image
// frame, created, placed, shown and enabled from the model.
#include <coverlet/designer/frame_events.h>
#include <coverlet/designer/sheet_model.h>

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace coverlet::designer {

QFont frameFont(const FrameFont& f);
// A loaded picture as an image to draw; a null image for none.
QImage pictureImage(const Picture& picture);
// The sizing arrow a resize drag shows for a pointer code 6 to 9.
QPixmap sizingArrow(int code);

class FrameControls {
 public:
  // `changed` runs after every frame event; `pressOnImage` when a button
  // goes down on an image frame (which takes no focus).
  FrameControls(SheetModel& model, FrameEvents& events, QWidget* page, std::function<void()> changed,
                std::function<void()> pressOnImage);

  // The controls made to match the model's frames.
  void sync();
  QWidget* widget(ControlRef c) const;
  // The widget that takes the pointer over a frame.
  QWidget* pointerTarget(ControlRef c) const;
  std::optional<ControlRef> refOf(const QWidget* w) const;

 private:
  QWidget* make(ControlRef c);

  SheetModel& m_;
  FrameEvents& events_;
  QWidget* page_;
  std::function<void()> changed_, pressOnImage_;
  std::map<std::pair<int, int>, QWidget*> widgets_;
};

}  // namespace coverlet::designer
