// The Options menu: the font of text frames, the line style of lines and
// rectangles, the date format of date frames; and the background bitmap.
// The fonts and styles chosen also become those of the templates, so that
// frames made afterwards take them.
#include <coverlet/designer/date_format_dialog.h>
#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/line_style_dialog.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <plat/ui/dialogs.h>

#include <QString>

namespace coverlet::designer {

namespace {

// The font dialog shows points as the sheet has them: a frame's size on
// the canvas is twice that at 1:1, the same at 1/2, half at 1/4.
plat::ui::FontChoice dialogFont(const FrameFont& f, float zoomFactor) {
  plat::ui::FontChoice c;
  c.face = f.name;
  c.pointTenths = roundHalfEven(double(f.size) / (2.0 * zoomFactor) * 10.0);
  c.weight = f.bold ? 700 : 400;
  c.italic = f.italic;
  c.underline = f.underline;
  c.strikeOut = f.strikeout;
  return c;
}

FrameFont canvasFont(const plat::ui::FontChoice& c, float zoomFactor) {
  FrameFont f;
  f.name = c.face;
  double points = c.pointTenths / 10.0;
  if (points > 100 || points <= 0) points = 99;
  f.size = float(points * 2.0 * zoomFactor);
  f.bold = c.weight >= 600;
  f.italic = c.italic;
  f.underline = c.underline;
  f.strikeout = c.strikeOut;
  return f;
}

// A solid line's drawn width in the dialog's units (4 page dots each).
int16_t dialogWidth(const Item& it, int zoomQuarters) {
  if (it.borderStyle != kLineSolid) return 1;
  return int16_t(roundHalfEven(double(it.borderWidth) / double(std::max(1, zoomQuarters))));
}

}  // namespace

void DesignerWindow::optionCommand(int item) {
  switch (item) {
    case 0: fontCommand(); break;
    case 1: lineStyleCommand(); break;
    case 3: dateFormatCommand(); break;
    default: break;  // item 2 only opens the alignment submenu
  }
  refresh();
}

void DesignerWindow::fontCommand() {
  SheetModel& m = model_;
  const std::optional<ControlRef> focused = m.activeControl;
  Item* frame = focused && isTextBox(focused->kind) ? m.find(focused->kind, focused->index) : nullptr;
  const FrameFont& start = frame ? frame->font : m.at(Kind::Text1, 0).font;
  const auto chosen = plat::ui::chooseFont(this, dialogFont(start, m.zoomFactor), {8, 99, true});
  if (chosen) {
    const FrameFont font = canvasFont(*chosen, m.zoomFactor);
    if (frame) {
      m.sheetSaved = false;
      frame->font = font;
    }
    for (Kind k : {Kind::Text1, Kind::Text2, Kind::Text3, Kind::Text4}) m.at(k, 0).font = font;
    if (Item& comment = m.at(Kind::Text5, 0); !comment.visible) comment.font = font;
  }
  m.shape1Visible = true;
}

void DesignerWindow::lineStyleCommand() {
  SheetModel& m = model_;
  const int n = m.selectedGraphic;
  Item* line = n >= 0 && n <= 99 ? m.find(Kind::Line1, n + kFirstSheetElement) : nullptr;
  Item* rect = n >= 200 && n <= 999 ? m.find(Kind::Shape3, n - 100) : nullptr;
  Item& shapeTemplate = m.at(Kind::Shape3, 0);
  Item& lineTemplate = m.at(Kind::Line1, 0);
  const Item& from = line ? *line : rect ? *rect : shapeTemplate;
  LineStyleChoice choice;
  choice.shape = line ? int16_t(-1) : int16_t(from.shape);
  choice.lineStyle = int16_t(from.borderStyle);
  choice.borderWidth = dialogWidth(from, m.zoomQuarters);
  choice.fill = m.chosenFill;
  LineStyleDialog(program_.labels, this).choose(choice);
  m.chosenFill = choice.fill;
  if (choice.lineStyle == -1) return;
  const int width = choice.lineStyle != kLineSolid ? 1 : choice.borderWidth * m.zoomQuarters;
  const auto restyle = [&](Item& it, bool rectangle) {
    it.borderStyle = choice.lineStyle;
    it.borderWidth = width;
    if (!rectangle) return;
    it.shape = choice.shape;
    it.fillStyle = m.chosenFill == -1 ? kFillSolid : kFillNone;
  };
  if (line) {
    m.sheetSaved = false;
    restyle(*line, false);
    restyle(lineTemplate, false);
  } else if (rect) {
    m.sheetSaved = false;
    restyle(*rect, true);
    restyle(shapeTemplate, true);
  } else {
    restyle(shapeTemplate, true);
    restyle(lineTemplate, false);
  }
}

void DesignerWindow::dateFormatCommand() {
  SheetModel& m = model_;
  const std::optional<ControlRef> focused = m.activeControl;
  Item* frame = focused && focused->kind == Kind::Text3 ? m.find(Kind::Text3, focused->index) : nullptr;
  if (frame) m.dateFormatNo = plat::profile::parseInt(frame->linkItem).value_or(m.dateFormatNo);
  DateFormatDialog(program_.labels, program_.databasePath, program_.countryCode,
                   [this](int no) { return formatDate(no); }, this)
      .choose(m.dateFormatNo);
  Item& target = frame ? *frame : m.at(Kind::Text3, 0);
  if (frame) m.sheetSaved = false;
  target.linkItem = std::to_string(m.dateFormatNo);
  target.text = formatDate(m.dateFormatNo);
}

void DesignerWindow::backgroundCommand(int item) {
  SheetModel& m = model_;
  if (item == 1) {
    m.backgroundPicture.reset();
    if (!plat::text::trim(m.backgroundPath).empty()) {
      m.backgroundPath.clear();
      m.sheetSaved = false;
    }
    m.drawGrid();
    return;
  }
  if (item != 0) return;
  const Labels& l = program_.labels;
  plat::ui::FileDialog d;
  d.caption = l.get(90);
  d.filter = bitmapFilter();
  // A background in the program folder opens there with its bare name;
  // any other is proposed whole.
  const std::string current = m.backgroundPath.empty() ? std::string() : imagePath(m.backgroundPath, program_.programFolder);
  const size_t slash = current.rfind('/');
  const auto folded = [](const std::string& s) {
    std::string t = s;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    return QString::fromStdString(t).toCaseFolded();
  };
  if (slash != std::string::npos && folded(current.substr(0, slash)) == folded(program_.programFolder)) {
    d.folder = current.substr(0, slash);
    d.fileName = current.substr(slash + 1);
  } else {
    d.fileName = m.backgroundPath;
  }
  const std::optional<std::string> chosen = plat::ui::openFileName(this, d);
  if (!chosen) return;
  if (chosen->size() < kPicturePathLimit) {
    const std::string path = imagePath(*chosen, program_.programFolder);
    if (Picture picture = pictureOrWarn(path)) {
      m.backgroundPicture = std::move(picture);
      m.backgroundPath = path;
      m.sheetSaved = false;
    }
  }
  m.drawGrid();
}

}  // namespace coverlet::designer
