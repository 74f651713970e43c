#include <gtest/gtest.h>
#include <plat/cmdline.h>

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

TEST(CommandLine, SplitsWithTheWin32QuotingRules) {
  const SplitCase cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\\\\b c", {"a\\\\b", "c"}},  // backslashes not before a quote stay
      {"\"a\\\"b\"", {"a\"b"}},       // \" is a literal quote
      {"\"a\\\\\" b", {"a\\", "b"}},  // \\" is one backslash, then the quote ends
      {"\"a\"\"b\"", {"a\"b"}},       // "" inside quotes is a quote
      {"/S \"C:\\Temp\\st.ini\"", {"/S", "C:\\Temp\\st.ini"}},
      {"\"\"", {""}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(plat::cmdline::split(c.line), c.args);
  }
}

TEST(CommandLine, ProgramNameTakesNoBackslashProcessing) {
  auto args = plat::cmdline::split("\"C:\\Program Files\\x\\\" -n", true);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "C:\\Program Files\\x\\");
  EXPECT_EQ(args[1], "-n");
}

TEST(CommandLine, QuoteAndJoinRoundTrip) {
  std::vector<std::string> args = {"plain", "with space", "tail\\", "q\"uote", "", "end\\\\", "a\\\"b"};
  EXPECT_EQ(plat::cmdline::split(plat::cmdline::join(args)), args);
  EXPECT_EQ(plat::cmdline::quote("x"), "x");
  EXPECT_EQ(plat::cmdline::quote("a b\\"), "\"a b\\\\\"");
}

}  // namespace
