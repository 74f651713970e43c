#include <gtest/gtest.h>
#include <sentinel/cfg_format.h>

#include <string>

using sentinel::FormatArg;
using sentinel::FormatCfgText;

namespace {

TEST(CfgFormat, FillsOnlyTheConversionsItsArgumentsFit) {
  struct Row {
    std::string format;
    std::vector<FormatArg> args;
    std::string out;
  };
  using sv = std::string_view;
  const Row rows[] = {
      {"%d sheets", {5}, "5 sheets"},
      {"%i|%3d|%-3d|%03d|%+d|% d", {1, 2, 3, 4, 5, 6}, "1|  2|3  |004|+5| 6"},
      {"%.3d", {7}, "007"},
      {"%s on %s", {sv("Tray 1"), sv("Plain")}, "Tray 1 on Plain"},
      {"[%5s][%-5s][%.2s]", {sv("ab"), sv("cd"), sv("efgh")}, "[   ab][cd   ][ef]"},
      {"[%.1s]", {sv("\xE8\xA1\xA8x")}, "[]"},  // a precision never cuts a character
      {"100%%", {}, "100%"},
      // Hostile texts: a conversion of another type, past the arguments, or
      // one that would read more than the arguments, stays as it stands.
      {"%s", {5}, "%s"},
      {"%d", {sv("x")}, "%d"},
      {"%d %d %d", {1}, "1 %d %d"},
      {"%s%s%s%s%n%p%x%c%f", {sv("a")}, "a%s%s%s%n%p%x%c%f"},
      {"%*d", {3, 4}, "%*d"},
      {"%1$s", {sv("a")}, "%1$s"},
      {"%ld %lld %hd", {1, 2, 3}, "%ld %lld %hd"},
      {"%257d", {1}, "%257d"},  // widths beyond the bound are not filled
      {"%.99999999999999999999d", {1}, "%.99999999999999999999d"},
      {"%256d", {1}, std::string(255, ' ') + "1"},
      {"%", {1}, "%"},
      {"50%", {}, "50%"},
      {"%-", {1}, "%-"},
      {"%5", {1}, "%5"},
      {"%d%", {1}, "1%"},
      {"%%d", {1}, "%d"},
      {"%d", {-2147483647 - 1}, "-2147483648"},
      {"", {1}, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatCfgText(r.format, r.args), r.out) << r.format;
}

}  // namespace
