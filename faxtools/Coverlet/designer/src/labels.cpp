// The editor's texts from its label file.
#include <coverlet/designer/labels.h>

namespace coverlet::designer {

std::string labelKey(int n) { return "name" + std::to_string(300 + n); }

std::string_view builtInLabel(int n) {
  // The label file of a root set up before these warnings keeps its copy
  // until the next set-up; without them the boxes would show bare paths.
  switch (n) {
    case 189:
      return "The fax page carries only plain Windows bitmaps (.bmp: uncompressed, or with the usual colour masks), "
             "so this picture would be left out of every fax. No image frame was made:";
    case 190:
      return "The fax page carries only plain Windows bitmaps (.bmp: uncompressed, or with the usual colour masks). "
             "These pictures of the cover sheet show here but are left out of every fax sent with it:";
    default: return {};
  }
}

std::string Labels::get(int n) const {
  std::string text = Texts::get(labelKey(n));
  return text.empty() ? std::string(builtInLabel(n)) : text;
}

}  // namespace coverlet::designer
