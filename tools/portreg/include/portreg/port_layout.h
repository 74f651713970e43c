#pragma once
// The set-up dialog's layout, computed from the metrics of the screen's
// default font: the character unit, the line height and the widths of the
// texts the dialog shows.
#include <portreg/port_definition.h>

#include <functional>
#include <string>
#include <vector>

namespace portreg {

struct FontMeasure {
  int averageCharWidth = 0;
  int ascent = 0;
  int descent = 0;
  // The system's minimum window tracking height.
  int minTrackHeight = 0;
  // A text's width with tabs expanded.
  std::function<int(const std::string&)> textWidth;
  // The screen's width for windows (0: no limit), and a text's height
  // wrapped at a width, tabs expanded: an information text wider than the
  // screen wraps.
  int availableWidth = 0;
  std::function<int(const std::string&, int width)> wrappedHeight;
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

struct PortLayout {
  int unit = 0;        // u
  int lineHeight = 0;  // h
  int width = 0;       // the dialog's
  int height = 0;      // the dialog's, with the minimum tracking height
  bool showInformation = false;
  Box information;
  Box ok;
  Box cancel;
  struct Row {
    int list;  // ListIndex
    Box label;
    Box combo;
    int droppedHeight;
  };
  std::vector<Row> rows;
};

PortLayout layoutPortDialog(const PortSetupDefinition& def, const FontMeasure& font);

}  // namespace portreg
