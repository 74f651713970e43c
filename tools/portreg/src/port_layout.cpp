#include <portreg/port_layout.h>

#include <algorithm>

namespace portreg {

PortLayout layoutPortDialog(const PortSetupDefinition& def, const FontMeasure& font) {
  PortLayout out;
  // The unit: the smaller of the average width and a running average of the
  // capitals' widths.
  int letters = font.textWidth("A");
  for (char c = 'A'; c <= 'Z'; ++c) letters = (letters + font.textWidth(std::string(1, c))) / 2;
  const int u = std::min(font.averageCharWidth, letters);
  const int h = font.ascent + 2 * font.descent;
  out.unit = u;
  out.lineHeight = h;

  const int wi = def.information.empty() ? 0 : font.textWidth(def.information);
  const int wb = std::max(font.textWidth(def.okText), font.textWidth(def.cancelText)) + 3 * u;
  int wl = 0, wc = 0, n = 0;
  bool anyEntry = false;
  for (const ChoiceList& list : def.lists) {
    if (!list.shown) continue;
    ++n;
    wl = std::max(wl, font.textWidth(list.label));
    for (int e = 0; e < list.count; ++e) {
      wc = std::max(wc, font.textWidth(list.texts[e]));
      anyEntry = true;
    }
  }
  if (anyEntry) wc += 6 * u;
  out.showInformation = wi > 0;
  const int i = out.showInformation ? 1 : 0;

  // A character between the labels and their lists, so that the widest
  // label does not touch its list; the window wider by as much.
  const int gap = u;
  const int controls = wc + 2 * u + wl + gap + wb;
  out.width = 5 * u + std::max(wi, controls);
  // An information text that would make the dialog wider than the screen
  // (its buttons at the right edge off it) wraps at the screen's width, a
  // character each side left for the window's frame; what stands below its
  // first line moves down by the lines it gains.
  int infoWidth = wi, below = 0;
  const int limit = font.availableWidth - 2 * u;
  if (font.availableWidth > 0 && font.wrappedHeight && wi > controls && out.width > limit) {
    out.width = std::max(limit, 5 * u + controls);
    infoWidth = out.width - 5 * u;
    below = std::max(0, font.wrappedHeight(def.information, infoWidth) - h);
  }
  out.height = font.minTrackHeight + std::max(h / 2 + 4 * h, (h * n) / 4 + h / 4 + h * (n + i + 1)) + below;

  int y = h / 2;
  if (out.showInformation) {
    out.information = {2 * u, y, infoWidth, h + below};
    y += h + h / 2 + below;
  }
  const int bx = out.width - 3 * u - wb;
  out.ok = {bx, h + h / 2 + below, wb, h + 4};
  out.cancel = {bx, 3 * h + 4 + below, wb, h + 4};
  for (int l = 0; l < kListCount; ++l) {
    if (!def.lists[l].shown) continue;
    out.rows.push_back({l, {3 * u, y, wl, h}, {3 * u + wl + gap, y, wc, h}, 5 * h});
    y += h + h / 4;
  }
  return out;
}

}  // namespace portreg
