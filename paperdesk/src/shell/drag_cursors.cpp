#include <paperdesk/drag_cursors.h>
#include <plat/ui/cursors.h>

#include <string>
#include <string_view>
#include <vector>

namespace paperdesk {

QCursor dragCursor(DragCursor kind) {
  static const std::vector<std::string_view> arrow = {
      "#               ", "##              ", "#o#             ", "#oo#            ", "#ooo#           ",
      "#oooo#          ", "#ooooo#         ", "#oooooo#        ", "#ooooooo#       ", "#oooo#####      ",
      "#o#oo#          ", "##  #o#         ", "#   #o#         ", "     #o#        ", "     #o#        ",
      "      ##        "};
  std::vector<std::string> marks(arrow.begin(), arrow.end());
  const char* box[6] = {"######", "#oooo#", "#oooo#", "#oooo#", "#oooo#", "######"};
  const char* plus[6] = {"######", "#o#oo#", "####o#", "#o#oo#", "#oooo#", "######"};
  const char* link[6] = {"######", "#o##o#", "##oo##", "##oo##", "#o##o#", "######"};
  const char** pic = kind == DragCursor::Copy ? plus : kind == DragCursor::Link ? link : box;
  for (int r = 0; r < 6; ++r) {
    std::string& row = marks[size_t(10 + r)];
    const std::string p = pic[r];
    for (size_t c = 0; c < p.size() && 9 + c < row.size(); ++c) row[9 + c] = p[c];
  }
  std::vector<std::string_view> views(marks.begin(), marks.end());
  return plat::ui::pictureCursor(views, QPoint(0, 0));
}

}  // namespace paperdesk
