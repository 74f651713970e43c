/*
 * Checks the translation of virtual key codes to typed characters under given modifier states, and
 * the fixed keyboard state that tests can put in place of the real one. The table test passes each
 * state by argument, so it neither reads nor sets the shared state that the second test fixes and
 * then releases.
 */
#include <plat/ui/keyboard.h>

#include <gtest/gtest.h>

#include <testkit/qt_app.h>

namespace {

using plat::ui::KeyboardState;

TEST(Keyboard, TranslatesKeysAsTheUsLayoutTypesThem) {
  // Fields run Ctrl, Shift, Caps Lock. With both of the last two, 'A' types "a", as Shift undoes
  // Caps Lock on letters.
  const KeyboardState none, shift{false, true, false}, caps{false, false, true}, both{false, true, true},
      ctrl{true, false, false};
  struct Case {
    int vk;
    KeyboardState state;
    const char* typed;
  } cases[] = {
      {'A', none, "a"},    {'A', shift, "A"},  {'A', caps, "A"},   {'A', both, "a"},  {'A', ctrl, "\x01"},
      {'1', none, "1"},    {'1', shift, "!"},  {'1', caps, "1"},   {'1', ctrl, ""},   {0x60 + 7, shift, "7"},
      {0xBD, none, "-"},   {0xBD, shift, "_"}, {0x20, none, " "},  {0x08, none, "\b"},
      {0x70 /* F1 */, none, ""}, {0x25 /* left */, none, ""}, {0x10 /* Shift itself */, shift, ""},
  };
  for (const Case& c : cases) {
    // Starts non-empty, so a key that types nothing must clear the string as well as return 0.
    std::string out = "x";
    EXPECT_EQ(plat::ui::toAscii(c.vk, c.state, out), std::string(c.typed).empty() ? 0 : 1);
    EXPECT_EQ(out, c.typed) << "vk " << c.vk;
  }
}

TEST(Keyboard, AFixedStateStandsUntilReleased) {
  testkit::qtApp();
  plat::ui::setKeyboardStateForTesting(KeyboardState{true, false, true});
  EXPECT_TRUE(plat::ui::keyboardState().ctrl);
  EXPECT_TRUE(plat::ui::keyboardState().capsLock);
  plat::ui::setKeyboardStateForTesting(std::nullopt);
  // The offscreen test platform has no X server: no lock is on.
  EXPECT_FALSE(plat::ui::keyboardState().capsLock);
}

}  // namespace
