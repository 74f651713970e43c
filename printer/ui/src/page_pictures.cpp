// The pages' pictures by their resource numbers, each from the icon themes
// by the name of what it shows.
#include <plat/ui/theme_icons.h>

#include <QIcon>

#include <map>

#include "qtxrzmui_internal.h"

namespace qtxui {

namespace {

const char* pictureName(int resourceId) {
  static const std::map<int, const char*> names = {
      {1036, "printer"},  // the decoration of the Handling, Quality and Options pages
      {1037, "printer"},  // the Paper/Layout page's
      {1044, "printer-portrait"},
      {1054, "printer-landscape"},
      {1065, "printer-one-up-portrait"},
      {1088, "printer-one-up-landscape"},
      {1076, "printer-two-up-portrait"},
      {1063, "printer-two-up-landscape"},
      {1087, "printer-four-up-portrait"},
      {1064, "printer-four-up-landscape"},
      {1089, "printer-stack"},
      {1090, "printer-collate"},
      {1091, "printer-order-ascending"},
      {1092, "printer-order-descending"},
      {1061, "printer-flip-long-edge"},
      {1062, "printer-flip-short-edge"},
      {1059, "printer-binding-margin"},
      {1060, "printer-binding-none"},
      {1055, "printer-resolution-high"},
      {1056, "printer-resolution-low"},
  };
  const auto it = names.find(resourceId);
  return it == names.end() ? "printer-paper" : it->second;
}

}  // namespace

QIcon picture(int resourceId) { return plat::ui::themeIcon(pictureName(resourceId)); }

}  // namespace qtxui
