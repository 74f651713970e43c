// Menu lists: positions and the cursor through every change, accelerators
// from captions, searches, and lists of profile sections.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <zelcmn/errors.h>
#include <zelcmn/menu_list.h>

#include <string>
#include <vector>

#include "settings/menu_list.h"

namespace {

// Lets a list be released at the end of its scope, also when a failed ASSERT leaves the test
// early.
struct ListDeleter {
  void operator()(ZelMenuLst* l) const { ZelCfgDeleteMenuLstHandle(l); }
};
using List = std::unique_ptr<ZelMenuLst, ListDeleter>;

// EXPECT is used because gtest's ASSERT macros cannot return from a function that gives back a
// value.
List newList() {
  ZelMenuLst* l = nullptr;
  EXPECT_EQ(ZelCfgCreateMenuLstHandle(&l), 0);
  return List(l);
}

// The keys in position order, each checked against its own position.
std::vector<std::string> keys(ZelMenuLst* l) {
  int32_t count = -1;
  EXPECT_EQ(ZelCfgGetMenuItemCount(l, &count), 0);
  std::vector<std::string> out;
  // An empty list still has a first node, so the count and not a null pointer decides whether
  // there is anything to read.
  for (MenuLstNode* n = l->first; count > 0; n = n->next) {
    EXPECT_EQ(n->position, int32_t(out.size()) + 1);
    out.push_back(n->key);
    // The last node's next points to itself. A walk that waited for null would never end.
    if (n->next == n) break;
  }
  EXPECT_EQ(int32_t(out.size()), count);
  // Both ends link to themselves, and this is checked for the empty list's node too.
  EXPECT_EQ(l->first->previous, l->first);
  EXPECT_EQ(l->last->next, l->last);
  return out;
}

// New entries go to the end. The captions have no TAB or key name; a failed ASSERT leaves only
// this helper and not the calling test.
void add(ZelMenuLst* l, const std::vector<std::string>& ks) {
  for (const std::string& k : ks) ASSERT_EQ(ZelCfgAddMenuItemInfo(l, k.c_str(), ("&" + k).c_str(), "", ""), 0);
}

using Keys = std::vector<std::string>;

}  // namespace

TEST(MenuList, PositionsAndTheCursorThroughEveryChange) {
  List l = newList();
  EXPECT_EQ(keys(l.get()), Keys{});
  // Starts non-null, so the null check below shows that the output is cleared on failure.
  const char* key = "x";
  EXPECT_EQ(ZelCfgGetMenuItemInfo(l.get(), 1, &key, nullptr, nullptr, nullptr), ZEL_MENU_EMPTY);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(ZelCfgSetMenuLstPos(l.get(), -1), ZEL_MENU_EMPTY);
  EXPECT_EQ(ZelCfgDeleteMenuItemInfo(l.get(), 1), ZEL_MENU_EMPTY);

  MenuLstNode* empty = l->first;
  add(l.get(), {"A"});
  EXPECT_EQ(l->first, empty);  // the empty node takes the first entry
  EXPECT_EQ(keys(l.get()), Keys{"A"});
  ASSERT_EQ(ZelCfgDeleteMenuItemInfo(l.get(), 1), 0);
  EXPECT_EQ(keys(l.get()), Keys{});
  add(l.get(), {"A", "B", "C", "D", "E"});

  // The steps share one list, each starting from what the step before left. After a delete the
  // cursor stands on the entry that moved into the freed position, or on the new last entry if the
  // last was deleted: deleting C at 2 from {B,C,D,E} puts it on D.
  struct Step {
    const char* what;
    int32_t position;  // deleted, or 0 for a cursor move to `cursor`
    int32_t result;
    Keys after;
    const char* cursor;  // the cursor's key afterwards
  } steps[] = {
      {"move to 3", 0, 0, {"A", "B", "C", "D", "E"}, "C"},
      {"delete the first", 1, 0, {"B", "C", "D", "E"}, "B"},
      {"delete in the middle", 2, 0, {"B", "D", "E"}, "D"},
      {"delete the last", 3, 0, {"B", "D"}, "D"},
      {"delete past the end", 3, ZEL_MENU_NO_SUCH_ENTRY, {"B", "D"}, "D"},
      {"delete position 0", 0 - 100, ZEL_MENU_NO_SUCH_ENTRY, {"B", "D"}, "D"},
      {"delete the last by -1", -1, 0, {"B"}, "B"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Position 0 in the table already means a cursor move, so -100 marks the row that really
    // deletes at position 0.
    int32_t r = s.position == 0    ? ZelCfgSetMenuLstPos(l.get(), 3)
                : s.position == -100 ? ZelCfgDeleteMenuItemInfo(l.get(), 0)
                                     : ZelCfgDeleteMenuItemInfo(l.get(), s.position);
    EXPECT_EQ(r, s.result);
    EXPECT_EQ(keys(l.get()), s.after);
    EXPECT_EQ(l->cursor->key, s.cursor);
  }

  // Positions 0 and past the end give 4 and leave the cursor; -1 is the last.
  add(l.get(), {"F", "G"});
  // The list is now {B,F,G}: 2 is F, and 4 is the first position past the end.
  ASSERT_EQ(ZelCfgSetMenuLstPos(l.get(), 2), 0);
  EXPECT_EQ(ZelCfgSetMenuLstPos(l.get(), 0), ZEL_MENU_NO_SUCH_ENTRY);
  EXPECT_EQ(ZelCfgSetMenuLstPos(l.get(), 4), ZEL_MENU_NO_SUCH_ENTRY);
  EXPECT_EQ(l->cursor->key, "F");
  const char *caption = nullptr, *tooltip = nullptr, *description = nullptr;
  ASSERT_EQ(ZelCfgGetMenuItemInfo(l.get(), -1, &key, &caption, &tooltip, &description), 0);
  EXPECT_STREQ(key, "G");
  EXPECT_STREQ(caption, "&G");
  EXPECT_STREQ(tooltip, "");

  // An update replaces the texts and keeps the accelerator and identifier.
  ASSERT_EQ(ZelCfgAddMenuItemInfo(l.get(), "Print", "&Print\tCtrl+P", "", ""), 0);
  ASSERT_EQ(ZelCfgSetMenuID(l.get(), 4, 33000), 0);
  // The new caption names no key, so an accelerator worked out again from it would be lost. The
  // checks below expect Ctrl+P and 33000 to survive.
  ASSERT_EQ(ZelCfgUpdateMenuItemInfo(l.get(), 4, "Print", "Print again", "tip", "said"), 0);
  uint8_t accel = 0;
  int32_t modifier = 0;
  uint32_t id = 0;
  ASSERT_EQ(ZelCfgGetMenuAccelInfo(l.get(), 4, &accel, &modifier), 0);
  EXPECT_EQ(accel, 'P');
  EXPECT_EQ(modifier, ZEL_ACCEL_CTRL);
  ASSERT_EQ(ZelCfgGetMenuItemID(l.get(), 4, &id), 0);
  EXPECT_EQ(id, 33000u);
  // Outputs that are not wanted may be passed as null.
  ASSERT_EQ(ZelCfgGetMenuItemInfo(l.get(), 4, nullptr, &caption, &tooltip, &description), 0);
  EXPECT_STREQ(caption, "Print again");
  EXPECT_STREQ(description, "said");

  // Starts at 7 to show that the count is set to 0 even without a list.
  int32_t count = 7;
  EXPECT_EQ(ZelCfgGetMenuItemCount(nullptr, &count), ZEL_MENU_NO_LIST);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ZelCfgAddMenuItemInfo(nullptr, "k", "c", "", ""), ZEL_MENU_NO_LIST);
  EXPECT_EQ(ZelCfgSetMenuLstPos(nullptr, 1), ZEL_MENU_NO_LIST);
  ZelCfgDeleteMenuLstHandle(nullptr);
}

TEST(MenuList, AcceleratorsComeFromTheCaption) {
  // After a modifier only one character counts, in upper case: "Alt+F4" gives 'F', "ctrl+p" gives
  // 'P', and "Shift+" with nothing behind it gives 0. Without a modifier, key names are looked for
  // anywhere in the caption and in any case, and give the Windows virtual-key code, such as 0x2E
  // for Del.
  struct Case {
    const char* caption;
    int32_t modifier;
    uint8_t key;
    const char* kept;
  } cases[] = {
      {"&Print...\tCtrl+P", ZEL_ACCEL_CTRL, 'P', "&Print...\tCtrl+P"},
      {"print\tctrl+p", ZEL_ACCEL_CTRL, 'P', "print\tctrl+p"},
      {"Save As\tCtrl+Shift+S", ZEL_ACCEL_CTRL, 'S', "Save As\tCtrl+Shift+S"},  // one modifier only
      {"Close\tAlt+F4", ZEL_ACCEL_ALT, 'F', "Close\tAlt+F4"},
      {"Select\tShift+", ZEL_ACCEL_SHIFT, 0, "Select\tShift+"},
      {"Delete page\tDel", ZEL_ACCEL_KEY, 0x2E, "Delete page\tDel"},
      {"First page\tHome", ZEL_ACCEL_KEY, 0x24, "First page\tHome"},
      {"Send to...", ZEL_ACCEL_KEY, 0x23, "Send to..."},  // "END" inside a word
      {"Previous\tPage Up", ZEL_ACCEL_KEY, 0x21, "Previous\tPage Up"},
      {"Next\tpage down", ZEL_ACCEL_KEY, 0x22, "Next\tpage down"},
      {"Open", ZEL_ACCEL_NONE, 0, "Open"},
      {"Zoom\tCtrl+Z\tfurther text", ZEL_ACCEL_CTRL, 'Z', "Zoom\tCtrl+Z"},  // a second TAB ends the caption
  };
  List l = newList();
  int32_t n = 0;
  for (const Case& c : cases) {
    // The call gets a buffer of its own, so the comparison with the table's text would reveal a
    // write into it.
    std::string caption = c.caption;
    // All entries share the key "k"; duplicates are accepted, and each is read back by its
    // position n.
    ASSERT_EQ(ZelCfgAddMenuItemInfo(l.get(), "k", caption.c_str(), "", ""), 0);
    EXPECT_EQ(caption, c.caption);  // the caller's text is left as it was
    ++n;
    // Neither start value is expected by a row, so the call must write both outputs.
    uint8_t key = 0xFF;
    int32_t modifier = -1;
    const char* kept = nullptr;
    ASSERT_EQ(ZelCfgGetMenuAccelInfo(l.get(), n, &key, &modifier), 0);
    ASSERT_EQ(ZelCfgGetMenuItemInfo(l.get(), n, nullptr, &kept, nullptr, nullptr), 0);
    EXPECT_EQ(modifier, c.modifier) << c.caption;
    EXPECT_EQ(key, c.key) << c.caption;
    EXPECT_STREQ(kept, c.kept);
  }
}

TEST(MenuList, SearchesByKeyAndIdentifier) {
  List l = newList();
  // "Open" and "open" are the same key to a search that ignores case, and "OpenFolder" shows that
  // a common beginning is no match.
  add(l.get(), {"Open", "OpenFolder", "Save", "open"});
  for (int32_t p = 1; p <= 4; ++p) ASSERT_EQ(ZelCfgSetMenuID(l.get(), p, uint32_t(100 + p)), 0);
  int32_t position = -1;
  // Despite its name this call takes a key; the numeric identifier is searched for by the Ex
  // variant below.
  ASSERT_EQ(ZelCfgSearchMenuItemByID(l.get(), &position, "OPEN"), 0);
  EXPECT_EQ(position, 1);  // without regard to case
  // With the cursor on entry 2, the match at 1 is passed over and the search reaches 4.
  ASSERT_EQ(ZelCfgSetMenuLstPos(l.get(), 2), 0);
  ASSERT_EQ(ZelCfgSearchKeyFromHere(l.get(), &position, "open"), 0);
  EXPECT_EQ(position, 4);  // from the cursor on
  // Finding nothing is no error here: the result is 0 and the position 0, so callers must test the
  // position. The calls by key and by identifier below return ZEL_MENU_NO_SUCH_ENTRY instead.
  ASSERT_EQ(ZelCfgSearchMenuItemByID(l.get(), &position, "Print"), 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(l->cursor->key, "open");  // the last entry looked at
  // The cursor is on entry 4 by now, yet 103 is found at 3, so this search does not start at the
  // cursor.
  ASSERT_EQ(ZelCfgSearchMenuItemByIDEx(l.get(), &position, 103), 0);
  EXPECT_EQ(position, 3);

  const char *key = nullptr, *caption = nullptr;
  ASSERT_EQ(ZelCfgGetMenuItemInfoByID(l.get(), 102, &key, &caption, nullptr, nullptr), 0);
  EXPECT_STREQ(key, "OpenFolder");
  EXPECT_EQ(ZelCfgGetMenuItemInfoByID(l.get(), 999, &key, &caption, nullptr, nullptr), ZEL_MENU_NO_SUCH_ENTRY);
  // key held "OpenFolder" from the call before; a failed lookup clears it.
  EXPECT_EQ(key, nullptr);
  ASSERT_EQ(ZelCfgGetMenuItemInfoByKey(l.get(), "save", &caption, nullptr, nullptr), 0);
  EXPECT_STREQ(caption, "&Save");
  EXPECT_EQ(ZelCfgGetMenuItemInfoByKey(l.get(), "Print", &caption, nullptr, nullptr), ZEL_MENU_NO_SUCH_ENTRY);
  uint8_t accel = 0;
  int32_t modifier = 0;
  EXPECT_EQ(ZelCfgGetMenuItemAccelByID(l.get(), 999, &accel, &modifier), ZEL_MENU_NO_SUCH_ENTRY);

  List none = newList();
  EXPECT_EQ(ZelCfgSearchMenuItemByID(none.get(), &position, "x"), ZEL_MENU_EMPTY);
  // position was 3, so an empty list sets it to 0 besides returning its code.
  EXPECT_EQ(position, 0);
  EXPECT_EQ(ZelCfgSearchMenuItemByID(nullptr, &position, "x"), ZEL_MENU_NO_LIST);
}

class ProfileList : public testkit::SuiteRootTest {};

TEST_F(ProfileList, ListsOfProfileSectionsWithTooltipsAndDescriptions) {
  const std::string cfg = rootPath("ZelSet.cfg");
  // Both are longer than what is kept: the key is cut to 99 characters and the value to 999.
  const std::string longKey(120, 'k'), longValue(1200, 'v');
  ASSERT_TRUE(testkit::writeFile(cfg,
                                 "[DialogFile]\r\n"
                                 "Caption=Open a document\r\n"
                                 "Empty=\r\n"
                                 "NoEquals\r\n"
                                 "Name=&Name\tAlt+N\r\n" +
                                     longKey + "=" + longValue +
                                     "\r\n"
                                     "/Remark=the end of the list\r\n"
                                     "After=never read\r\n"
                                     "[DialogFile_Tooltip]\r\n"
                                     "Name=The document's name\r\n"
                                     "[DialogFile_Description]\r\n"
                                     "Caption=The dialog's caption\r\n"
                                     "[OnlyEmpty]\r\n"
                                     "A=\r\n"));
  ZelMenuLst* raw = nullptr;
  ASSERT_EQ(ZelCfgCreateMenuLstHandleEx(&raw, cfg.c_str(), "DialogFile"), 0);
  List l(raw);
  // "Empty=" and the line without an equals sign give no entry, and the line starting with a slash
  // ends the list, so After is missing.
  EXPECT_EQ(keys(l.get()), (Keys{"Caption", "Name", std::string(99, 'k')}));
  const char *caption = nullptr, *tooltip = nullptr, *description = nullptr;
  // Tooltips and descriptions come from the sections with _Tooltip and _Description added to the
  // name, matched by key. Where there is none the text is empty, not null.
  ASSERT_EQ(ZelCfgGetMenuItemInfoByKey(l.get(), "Name", &caption, &tooltip, &description), 0);
  EXPECT_STREQ(caption, "&Name\tAlt+N");
  EXPECT_STREQ(tooltip, "The document's name");
  EXPECT_STREQ(description, "");
  ASSERT_EQ(ZelCfgGetMenuItemInfo(l.get(), 1, nullptr, nullptr, nullptr, &description), 0);
  EXPECT_STREQ(description, "The dialog's caption");
  ASSERT_EQ(ZelCfgGetMenuItemInfo(l.get(), 3, nullptr, &caption, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(caption), std::string(999, 'v'));

  // raw still holds the address that l owns; the failed call has to set it to null and leave l's
  // list alone.
  EXPECT_EQ(ZelCfgCreateMenuLstHandleEx(&raw, cfg.c_str(), "OnlyEmpty"), ZEL_CFG_NO_ENTRIES);
  EXPECT_EQ(raw, nullptr);
  // A missing section and a missing file give the same code as a section with only empty values,
  // so a caller cannot tell them apart.
  EXPECT_EQ(ZelCfgCreateMenuLstHandleEx(&raw, cfg.c_str(), "Missing"), ZEL_CFG_NO_ENTRIES);
  EXPECT_EQ(ZelCfgCreateMenuLstHandleEx(&raw, rootPath("missing.cfg").c_str(), "DialogFile"), ZEL_CFG_NO_ENTRIES);
}
