#pragma once
// The line and shape style choice for a ruled line or a rectangle frame:
// the line style (0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot,
// 5 dash-dot-dot), the width of a solid line (1 to 9), and for a rectangle
// its outline (rectangle, oval or rounded rectangle) and whether it is
// filled.  The dialog changes no frame; the caller applies the choice.
#include <coverlet/designer/labels.h>

#include <plat/ui/dialog.h>

#include <cstdint>

namespace coverlet::designer {

// What the caller hands in and reads back.
struct LineStyleChoice {
  int16_t lineStyle = 1;    // in: the frame's; out: the chosen one, -1 after Cancel
  int16_t borderWidth = 1;  // the width apart from the zoom; 1 for every style but solid
  int16_t shape = -1;       // -1 for a line; a rectangle's shape code 0 to 5 (out: 0, 2 or 4)
  int16_t fill = 0;         // -1 filled, 0 transparent; kept from the last OK
};

class LineStyleDialog : public plat::ui::Dialog {
 public:
  enum {
    IdStyleFrame = 1100,
    IdStyle = 1110,        // IdStyle + style, 0 (hidden) to 5
    IdStyleSample = 1120,  // IdStyleSample + style, 1 to 5
    IdWidthLabel = 1130,
    IdWidth = 1131,
    IdSpin = 1132,
    IdShapeFrame = 1140,
    IdShape = 1150,  // IdShape + 0 rectangle, 1 oval, 2 rounded rectangle
    IdShapeSample = 1160,
    IdFill = 1170,
    IdFillLabel = 1171,
  };

  LineStyleDialog(const Labels& labels, QWidget* parent);

  // Shows the dialog modally over `choice` and leaves the answer in it:
  // OK the choice, Cancel lineStyle -1, the close box everything as given.
  void choose(LineStyleChoice& choice);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  int selectedStyle() const;
  // The style rule: only a solid line has a width of its own.
  void applyStyle(int style);
  void spin(int delta);
  int boxWidth() const;

  const Labels& labels_;
  LineStyleChoice* choice_ = nullptr;
  bool closeBox_ = false;
};

}  // namespace coverlet::designer
