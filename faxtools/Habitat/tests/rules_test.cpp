// The box rules and the undo record as tables.
#include <habitat/edit_rules.h>

#include <gtest/gtest.h>

namespace habitat {
namespace {

TEST(KeyRules, EachRuleDropsMovesOrBeepsAsTheBoxKindAsks) {
  struct Case {
    KeyRule rule;
    char32_t key;
    size_t bytes;
    int max;
    KeyOutcome want;
  };
  const KeyOutcome pass{}, next{false, true, false}, drop{false, false, false}, beep{false, false, true};
  const Case cases[] = {
      {KeyRule::LimitedText, 'a', 3, 64, pass},
      {KeyRule::LimitedText, kEnter, 3, 64, next},
      {KeyRule::LimitedText, kEnter, 64, 64, drop},  // a full box keeps the focus
      {KeyRule::LimitedText, 'a', 64, 64, drop},
      {KeyRule::LimitedText, kBackspace, 64, 64, pass},
      {KeyRule::LimitedPrefix, kEnter, 5, 5, next},  // a full prefix still moves on
      {KeyRule::LimitedPrefix, '1', 5, 5, drop},
      {KeyRule::LimitedPrefix, '1', 4, 5, pass},
      {KeyRule::EnterOnly, kEnter, 99, 5, next},
      {KeyRule::EnterOnly, 'x', 99, 5, pass},
      {KeyRule::Digits, '7', 3, 4, pass},
      {KeyRule::Digits, 'x', 3, 4, beep},
      {KeyRule::Digits, 'x', 4, 4, drop},  // full: silent
      {KeyRule::Digits, kEnter, 0, 4, next},
      {KeyRule::Pin, '*', 0, 36, pass},
      {KeyRule::Pin, '#', 0, 36, pass},
      {KeyRule::Pin, '-', 0, 36, pass},
      {KeyRule::Pin, 'a', 0, 36, beep},
      {KeyRule::Pin, kEnter, 0, 36, beep},
      {KeyRule::Pin, '1', 36, 36, drop},
      {KeyRule::Pin, kBackspace, 36, 36, pass},
      {KeyRule::LastPath, kEnter, 0, 0, next},
      {KeyRule::LastPath, 'x', 0, 0, pass},
  };
  for (const Case& c : cases) {
    const KeyOutcome o = keyPress(c.rule, c.key, c.bytes, c.max);
    EXPECT_EQ(o.pass, c.want.pass) << int(c.rule) << " key " << uint32_t(c.key) << " bytes " << c.bytes;
    EXPECT_EQ(o.nextBox, c.want.nextBox) << int(c.rule) << " key " << uint32_t(c.key);
    EXPECT_EQ(o.beep, c.want.beep) << int(c.rule) << " key " << uint32_t(c.key);
  }
}

TEST(DialRule, AtMostOneSNeverFirstAndExactLetters) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},       {"0312s45", true}, {"s0312", false}, {"03s12s4", false}, {"12t", false},
      {"12S", false},   {"9T,1/2#*-", true}, {"0 12", true}, {"1s", true},      {"12a", false}};
  for (const auto& [text, ok] : cases) EXPECT_EQ(isDialText(QString::fromLatin1(text)), ok) << text;
}

TEST(DialRule, PastesKeepTheRule) {
  struct Case {
    const char* box;
    const char* paste;
    int at;
    bool ok;
  };
  const Case cases[] = {{"", "03-1234", 0, true}, {"", "s12", 0, false}, {"12", "s3", 2, true},
                        {"1s2", "s3", 3, false},  {"12", "ab", 1, false}, {"12", "T9", 1, true}};
  for (const Case& c : cases)
    EXPECT_EQ(dialPasteAccepted(QString::fromLatin1(c.box), QString::fromLatin1(c.paste), c.at), c.ok)
        << c.box << " + " << c.paste;
  EXPECT_TRUE(digitsOnly(QStringLiteral("0081")));
  EXPECT_FALSE(digitsOnly(QStringLiteral("81a")));
}

TEST(UndoRecord, EachKindTakesItsEditBack) {
  // Typing "123" into an empty box just focused: the run starts after the first character.
  UndoRecord r;
  r.freshFocus = true;
  r.recordTyping(7, 1);
  EXPECT_FALSE(r.offered());  // one character offers nothing
  r.recordTyping(7, 2);
  r.recordTyping(7, 3);
  ASSERT_TRUE(r.offered());
  int caret = -1;
  EXPECT_EQ(r.undo("123", "", caret), "");
  EXPECT_FALSE(r.offered());
  EXPECT_TRUE(r.freshFocus);

  // A selected word deleted comes back at its place.
  r = {};
  r.recordDeletion(1, "Acme Trading Ltd", 5, 5, 8, false);
  EXPECT_EQ(r.kind, UndoRecord::Deletion);
  EXPECT_EQ(r.undo("Acme Ltd", "", caret), "Acme Trading Ltd");
  // Backspace at the start, and Delete past the end, record nothing.
  r = {};
  r.recordDeletion(1, "abc", 0, 0, 0, true);
  EXPECT_FALSE(r.offered());
  r.recordDeletion(1, "abc", 3, 3, 0, false);
  EXPECT_FALSE(r.offered());

  // A cut comes back from the clipboard; a paste goes.
  r = {};
  r.box = 6;
  r.kind = UndoRecord::Cut;
  r.position = 5;
  r.text = "Main ";
  EXPECT_EQ(r.undo("1 Hi Street", "", caret), "1 Hi Street");  // nothing on the clipboard
  r.box = 6;
  r.kind = UndoRecord::Cut;
  r.position = 5;
  r.text = "Main ";
  EXPECT_EQ(r.undo("1 Hi Street", "Main ", caret), "1 Hi Main Street");
  r.box = 9;
  r.kind = UndoRecord::Paste;
  r.position = 0;
  r.length = 7;
  EXPECT_EQ(r.undo("03-1234", "", caret), "");
}

TEST(UndoRecord, OffsetsThatNoLongerFitChangeNothing) {
  UndoRecord r;
  r.freshFocus = true;
  r.recordTyping(7, 5);
  r.recordTyping(7, 2);  // the caret went back before the run
  EXPECT_EQ(r.length, 0);
  EXPECT_FALSE(r.offered());
  // A record whose counts would be negative for the box's text now.
  r.box = 7;
  r.kind = UndoRecord::Typing;
  r.position = 6;
  r.length = 4;
  int caret = 0;
  EXPECT_EQ(r.undo("12", "", caret), "12");
  r.box = 7;
  r.kind = UndoRecord::Paste;
  r.position = 1;
  r.length = 9;
  EXPECT_EQ(r.undo("12", "", caret), "12");
  EXPECT_EQ(r.box, -1);
}

}  // namespace
}  // namespace habitat
