// Page geometry: paper, grid, zoom with the rescale of every frame, the
// ruler unit, the hit test and the cursor display.
#include <coverlet/designer/sheet_model.h>

#include <cmath>

namespace coverlet::designer {

// ---- paper, grid, zoom, rulers ----

void SheetModel::paperCommand(int code) {
  // An unknown code keeps the paper, but the grid and layout are still redone and the sheet still
  // counts as changed.
  if (code >= 0 && code < kPaperCount) {
    paperChecked = code;
    const PageSize p = paperPage(code);
    paperWidth = p.width;
    paperHeight = p.height;
  }
  drawGrid();
  layout();
  bandTop = float(paperHeight) * zoomFactor;
  sheetSaved = false;
}

void SheetModel::gridCommand(int item) {
  static const int pitches[] = {20, 40, 80};
  if (item >= 0 && item <= 2) {
    gridChecked = item;
    gridPitchDots = pitches[item];
    gridPitchPixels = zoomFactor * float(gridPitchDots);
  } else if (item == 3) {
    // With the grid off the pitch is one pixel. gridPitchDots keeps its last value, from which
    // zoomCommand works out the pitch again.
    gridChecked = 3;
    gridPitchPixels = 1.0f;
  }
  drawGrid();
}

void SheetModel::zoomCommand(int item) {
  static const float factors[] = {1.0f, 0.5f, 0.25f};
  // Set even for an unknown item. The two factors are then equal and rescaleFrames scales by 1.
  prevZoomFactor = zoomFactor;
  if (item >= 0 && item <= 2) {
    zoomChecked = item;
    zoomFactor = factors[item];
    zoomQuarters = int(4 * zoomFactor);
  }
  const bool gridOff = !gridShown();
  gridPitchPixels = float(gridPitchDots) * zoomFactor;
  coverInFront = true;
  rescaleFrames();
  // The pitch was just recomputed as if the grid were on, so an absent grid has to be switched off
  // again.
  if (gridOff) gridCommand(3);
  coverInFront = false;
}

void SheetModel::rulerCommand(int item) {
  if (item == 0 || item == 1) rulerChecked = item;
}

FrameFont scaleFont(const FrameFont& font, float zoomFactor, float prevZoomFactor) {
  FrameFont f = font;
  const double s = double(font.size) * double(zoomFactor) / double(prevZoomFactor);
  // Sizes above 100 become 99, while exactly 100 stays. 10 points going from full to half zoom
  // become 5.
  f.size = s > 100 ? 99.0f : float(s);
  return f;
}

int scaledBorderWidth(int width, int style, float zoomFactor, float prevZoomFactor) {
  const float w = float(width) * zoomFactor / prevZoomFactor;
  // The result never drops below 1, so a border stays visible: width 1 at half zoom would be 0.5.
  // Styles that do not keep their width get 1 as well.
  if (w < 1 || !keepsWidth(style)) return 1;
  return roundHalfEven(w);
}

void SheetModel::rescaleFrames() {
  shape1Visible = shape4Visible = line2Visible = false;
  setHScroll(0);
  setVScroll(0);
  lastHScroll = lastVScroll = 0;
  const float z = zoomFactor, p = prevZoomFactor;
  // When zooming in, the layout runs first; when zooming out, it runs at the end, after the frames
  // have shrunk.
  if (p < z) layout();  // the page grows before the frames move
  const auto scale = [z, p](float& v) { v = v * z / p; };
  // Loops over a copy, so a change to order_ in the meantime cannot upset the iteration.
  for (const ControlRef& c : std::vector<ControlRef>(order_)) {
    Item& it = at(c.kind, c.index);
    switch (c.kind) {
      case Kind::Line1:
        scale(it.y1), scale(it.y2), scale(it.x1), scale(it.x2);
        it.borderWidth = scaledBorderWidth(it.borderWidth, it.borderStyle, z, p);
        break;
      case Kind::Shape3:
        scale(it.top), scale(it.left), scale(it.width), scale(it.height);
        it.borderWidth = scaledBorderWidth(it.borderWidth, it.borderStyle, z, p);
        break;
      default:  // text boxes (their font too) and image frames
        if (isTextBox(c.kind)) it.font = scaleFont(it.font, z, p);
        scale(it.top), scale(it.left), scale(it.width), scale(it.height);
        break;
    }
  }
  scale(vRulerLength);
  scale(hRulerLength);
  scale(bandTop);
  // At full zoom bandTop can equal the paper height, which would leave 0; the height is kept at 1
  // or more.
  bandHeight = std::max(1.0f, float(paperHeight) - bandTop);
  if (p >= z) layout();
}

// ---- hit test ----

HitResult hitTestFrame(float w, float h, float x, float y) {
  HitResult r;
  if (x < 0 || y < 0 || x > w || y > h) return r;
  // Rows give 1, 6 or 20 and columns 2, 4 or 10, so each of the nine sums is different. A point
  // exactly 5 from an edge belongs to no band and ends as zone 0.
  int sum = 0;
  if (0 < y && y < 5) sum = 1;
  else if (h - 5 < y && y < h) sum = 20;
  else if (5 < y && y < h - 5) sum = 6;
  if (0 < x && x < 5) sum += 2;
  else if (w - 5 < x && x < w) sum += 10;
  else if (5 < x && x < w - 5) sum += 4;
  r.code = 0;
  switch (sum) {
    case 3: case 30: r.code = 8; break;
    case 11: case 22: r.code = 6; break;
    case 5: case 24: r.code = 7; break;
    case 8: case 16: r.code = 9; break;
    default: sum = 0; break;
  }
  r.edgeHit = int16_t(sum);
  // The inside starts at 4 and overlaps the bands by one pixel. In a 100 by 100 frame, the point
  // (4.5, 50) keeps edgeHit 8 but gets code 100, so it moves the frame instead of sizing it.
  if (4 < x && x < w - 4 && 4 < y && y < h - 4) r.code = 100;
  return r;
}

HitResult hitTestFrameTwips(float w, float h, float& x, float& y, float twipsPerPixelX, float twipsPerPixelY) {
  // x and y are references: the caller's twips are replaced by pixels.
  x /= twipsPerPixelX;
  y /= twipsPerPixelY;
  return hitTestFrame(w, h, x, y);
}

// ---- cursor display ----

std::string cursorPiece(float pixels, float zoomFactor) {
  // A position before the page's origin (a drag holding the mouse outside
  // the page) is shown as the negative distance, cut the same way.
  if (pixels < 0) {
    const std::string p = cursorPiece(-pixels, zoomFactor);
    // A tiny negative distance shows as "0.0" without a minus sign.
    return p == "0.0" ? p : "-" + p;
  }
  // Adding 1000 pads the number to four digits: 200 pixels at zoom 1 give 2.5, then 1025, whose
  // middle digits "02" and last digit "5" make "2.5". This holds up to 99.9.
  const double v = std::trunc(double(pixels) / 80.0 / double(zoomFactor) * 10.0 + 1000.0);
  const std::string t = std::to_string(int64_t(v));
  return std::to_string(std::stoi(t.substr(1, 2))) + "." + t.substr(t.size() - 1);
}

std::optional<std::string> cursorPositionText(float x, float y, int16_t state, float zoomFactor) {
  // States 0 and 2 give a text. Others, such as the 1 that cancels a drag, give none.
  if (state != 0 && state != 2) return std::nullopt;
  return "X : Y " + cursorPiece(x, zoomFactor) + " : " + cursorPiece(y, zoomFactor);
}

}  // namespace coverlet::designer
