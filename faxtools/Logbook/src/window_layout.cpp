// The journal window's layout and the per-user placement store.
#include <logbook/window_layout.h>

#include <plat/registry.h>
#include <plat/text.h>

#include <cmath>
#include <cstdlib>

namespace logbook {

WindowLayout sizeControls(double x, int width, int innerHeight, const FixedSizes& f) {
  if (x < kSplitterMinimum) x = kSplitterMinimum;
  if (width - kSplitterMinimum < x) x = width - kSplitterMinimum;
  WindowLayout l;
  l.splitter = int(x);
  l.toolFrame.left = f.frameLeft;
  l.toolFrame.width = l.splitter;
  l.splitterMark.left = l.splitter;
  l.splitterMark.width = 150;
  l.list.left = l.splitter + 40;
  l.list.width = width - (l.toolFrame.width + 140);
  l.title = {f.frameLeft, 0, width - 100, f.titleHeight};
  l.toolFrame.top = f.titleHeight + 20 - 90;
  l.list.top = l.toolFrame.top + 90;
  l.toolFrame.height = innerHeight - (f.titleHeight - 90) - f.statusBarHeight;
  l.list.height = l.toolFrame.height - f.closeButtonHeight - 150;
  l.closeButton = {width - 1700, l.list.height + f.titleHeight + 50, 1455, f.closeButtonHeight};
  l.countLine = {l.toolFrame.width + 300, l.closeButton.top + 50, width - l.toolFrame.width - 2100, 255};
  l.splitterMark.top = l.toolFrame.top;
  l.splitterMark.height = l.toolFrame.height;
  return l;
}

namespace {

std::string settingsKey(std::string_view program, std::string_view section) {
  return "Software\\Norvalent\\Program Settings\\" + std::string(program) + "\\" + std::string(section);
}

}  // namespace

std::optional<std::string> userSetting(std::string_view program, std::string_view section, std::string_view key) {
  plat::registry::Key k;
  std::string v;
  if (plat::registry::Key::open(plat::registry::Hive::CurrentUser, settingsKey(program, section), k) !=
          plat::registry::Result::Ok ||
      k.queryString(key, v) != plat::registry::Result::Ok)
    return std::nullopt;
  return v;
}

bool saveUserSetting(std::string_view program, std::string_view section, std::string_view key, std::string_view value) {
  plat::registry::Key k;
  return plat::registry::Key::create(plat::registry::Hive::CurrentUser, settingsKey(program, section), k) ==
             plat::registry::Result::Ok &&
         k.setString(key, value) == plat::registry::Result::Ok;
}

int placementNumber(const std::optional<std::string>& text, int def) {
  if (!text) return def;
  const std::string t(plat::text::trim(*text));
  if (t.empty()) return def;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v) || std::fabs(v) > 1e7) return def;
  return int(std::lround(v));
}

}  // namespace logbook
