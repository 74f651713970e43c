/*
 * Checks the in-memory address tables: how entries are inserted, classed, changed, reordered and
 * filled from text lines. Each test starts from the same small definition book, which supplies
 * default items and the rules for derived ones, and then drives the fixture's data object. Setting
 * an item also updates the items derived from it, while sums wait for an explicit update. Expected
 * values therefore often depend on the steps before them in the same test.
 */
#include "dialbook_fixture.h"

using dialbook::AddressEntry;
using dialbook_test::DialbookFixture;
using Lines = std::vector<std::string>;

namespace {

// NAME=NAME_LEN,NAME_TYPE,3 names the item for the byte count, the item for the type and the
// type's bit number. TEL leaves the first empty, so it has no count item.
const char* const kDataBook =
    "[Default]\n"
    "AD\n\tNAME=\n\tNAME_LEN=0\n\tNAME_TYPE=0\n\tTEL=\n"
    "GR\n\tA=\n\tB=\n\tS=0\n\tC=\n\tT=0\n"
    "[FigureAndType]\nAD\n\tNAME=NAME_LEN,NAME_TYPE,3\n\tTEL=,NAME_TYPE,35\n"
    "[SumVariable]\nGR\n\tS=A,B\n\tT=B,C\n";

class AddressData : public DialbookFixture {
 protected:
  void SetUp() override {
    DialbookFixture::SetUp();
    readBook(kDataBook);
  }
  // The at() calls make a wrong index throw instead of reading outside the container.
  const AddressEntry& entryOf(const char* table, int e) const {
    return data.Tables().at(data.FindTable(table)).entries.at(e);
  }
  std::string value(const char* table, int e, const char* key) const {
    std::string v;
    data.GetValue(table, e, key, v);
    return v;
  }
  // The entries' values of `key`, in table order.
  Lines column(const char* table, const char* key) const {
    Lines v;
    data.GetColumnValues(table, key, v);
    return v;
  }
};

TEST_F(AddressData, EntriesTakeTheirTablesDefaultsWhereverTheyAreInserted) {
  EXPECT_EQ(data.InsertEntry("AD", -1), -1) << "no table";
  data.AddTable("AD");
  EXPECT_EQ(data.AddTable("AD"), 0);
  // Index -1 appends, and the index returned goes straight into SetValue.
  for (const char* name : {"a", "b", "c"}) data.SetValue("AD", data.InsertEntry("AD", -1), "NAME", name, 0);
  EXPECT_EQ(data.InsertEntry("AD", -1), 3);
  EXPECT_EQ(data.InsertEntry("AD", 0), 0);
  EXPECT_EQ(column("AD", "NAME"), (Lines{"", "a", "b", "c", ""}));
  EXPECT_EQ(entryOf("AD", 0).keys, (Lines{"NAME", "NAME_LEN", "NAME_TYPE", "TEL"}));
  EXPECT_EQ(entryOf("AD", 0).values, (Lines{"", "0", "0", ""}));
  EXPECT_EQ(data.DeleteEntry("AD", 1), 1);
  EXPECT_EQ(column("AD", "NAME"), (Lines{"", "b", "c", ""}));
  // Inserting and deleting entries does not set the modified flag, nor does setting a value with
  // flag 0.
  EXPECT_EQ(data.IsModified(), 0);

  data.AddTable("NODEFAULTS");
  data.InsertEntry("NODEFAULTS", -1);
  EXPECT_EQ(data.SetValue("NODEFAULTS", 0, "NAME", "x", 1), 0) << "an entry has only its defaults' keys";
  EXPECT_EQ(data.DeleteEntry("NODEFAULTS", 0), 0);
  EXPECT_EQ(data.GetEntryCount("NODEFAULTS"), 0);
  EXPECT_EQ(data.DeleteEntry("NODEFAULTS", 0), -1);
  EXPECT_EQ(data.GetEntryCount("MISSING"), -1);
}

TEST_F(AddressData, ClassesCountAndPlaceTheirEntries) {
  data.AddTable("AD");
  // Class 1 now sits at entries 1, 2 and 4, class 2 at 0 and 3. Positions within a class count
  // from 0, so position 2 of class 1 is entry 4.
  for (const int cls : {2, 1, 1, 2, 1}) data.SetEntryClass("AD", data.InsertEntry("AD", -1), cls);
  EXPECT_EQ(data.GetClassCount("AD", 1), 3);
  EXPECT_EQ(data.FindEntryOfClass(0, 2, 1), 4);
  EXPECT_EQ(data.FindEntryOfClass(0, 3, 1), 5) << "none: the entry count";
  EXPECT_EQ(data.InsertEntryOfClass("AD", 2, 1), 2);
  EXPECT_EQ(entryOf("AD", 4).entryClass, 1);
  EXPECT_EQ(entryOf("AD", 5).entryClass, 1) << "the old third single moved up";
  // Class 2 is at entries 0 and 3, so its position 1 is entry 3; the new entry goes there and
  // pushes the old one to 4.
  EXPECT_EQ(data.InsertEntryOfClass("AD", 1, 2), 1);
  EXPECT_EQ(entryOf("AD", 3).entryClass, 2);
  data.SetValueOfClass("AD", 1, "NAME", "second group", 0, 2);
  EXPECT_EQ(value("AD", 3, "NAME"), "second group");
  EXPECT_EQ(data.DeleteEntryOfClass("AD", 1, 2), 1);
  EXPECT_EQ(data.GetClassCount("AD", 2), 2);
  // The result is the position asked for, 9, although only two entries of the class precede the
  // new one.
  EXPECT_EQ(data.InsertEntryOfClass("AD", 9, 2), 9);
  EXPECT_EQ(entryOf("AD", data.GetEntryCount("AD") - 1).entryClass, 2) << "past the class: at the end";
}

TEST_F(AddressData, AnEqualValueChangesNothingANewOneItsFlagAndTheModifiedFlag) {
  data.AddTable("AD");
  data.InsertEntry("AD", -1);
  // Setting an equal value still returns 1, but its flag is not recorded.
  EXPECT_EQ(data.SetValue("AD", 0, "NAME", "", 1), 1);
  EXPECT_EQ(data.IsModified(), 0);
  EXPECT_EQ(entryOf("AD", 0).changeFlags, (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(data.SetValue("AD", 0, "NAME", "abc", 7), 1);
  // The derived items take the flag too, even NAME_TYPE, whose value stays "0".
  EXPECT_EQ(entryOf("AD", 0).changeFlags, (std::vector<uint32_t>{7, 7, 7, 0}));
  // 7 also has the lowest bit set, so the flag is compared as a whole number, not as a mask.
  EXPECT_EQ(data.IsModified(), 0) << "only flag 1 marks a user change";
  EXPECT_EQ(data.SetValue("AD", 0, "NAME", "abcd", 1), 1);
  EXPECT_EQ(data.IsModified(), 1);
  EXPECT_EQ(data.SetValue("AD", 0, "NOKEY", "x", 1), 0);
  EXPECT_EQ(data.SetValue("AD", 1, "NAME", "x", 1), 0);
  EXPECT_EQ(data.SetValue("NONE", 0, "NAME", "x", 1), 0);
  // Values that would break the address line never enter.
  for (const char* bad : {"a\tb", "a\nb", "a\r"}) EXPECT_EQ(data.SetValue("AD", 0, "NAME", bad, 1), 0);
  EXPECT_EQ(value("AD", 0, "NAME"), "abcd");
}

TEST_F(AddressData, FigureAndTypeItemsFollowTheirSource) {
  data.AddTable("AD");
  data.InsertEntry("AD", -1);
  // The figure counts bytes in the device's encoding, not UTF-8: two kanji give 4, one letter and
  // a kanji 3. The type is 1 << 3 = 8 only when the whole name is double-byte.
  struct Case {
    const char* name;
    const char* figure;
    const char* type;
  } cases[] = {
      {"abc", "3", "0"},
      {"\xE5\xB1\xB1\xE7\x94\xB0", "4", "8"},    // two kanji
      {"a\xE5\xB1\xB1", "3", "0"},               // mixed
      {"\xEF\xBD\xB1\xEF\xBD\xB2", "2", "0"},    // half-width katakana are single-byte
      {"", "0", "0"},
  };
  for (const Case& c : cases) {
    data.SetValue("AD", 0, "NAME", c.name, 1);
    EXPECT_EQ(value("AD", 0, "NAME_LEN"), c.figure) << c.name;
    EXPECT_EQ(value("AD", 0, "NAME_TYPE"), c.type) << c.name;
  }
  // A type bit past 31 counts modulo 32; no figure item: none written.
  data.SetValue("AD", 0, "TEL", "\xE5\xB1\xB1", 1);
  // 35 modulo 32 is 3, hence 8 again. NAME_LEN keeps the 0 of the empty name set last.
  EXPECT_EQ(value("AD", 0, "NAME_TYPE"), "8");
  EXPECT_EQ(value("AD", 0, "NAME_LEN"), "0");
}

TEST_F(AddressData, SumsCountTheirNonEmptyMembers) {
  data.AddTable("GR");
  data.InsertEntry("GR", -1);
  struct Case {
    const char* a;
    const char* b;
    const char* c;
    const char* s;
    const char* t;
  } cases[] = {{"x", "y", "", "2", "0"}, {"x", "", "", "1", "0"}, {"", "", "z", "0", "1"}};
  for (const Case& c : cases) {
    data.SetValue("GR", 0, "A", c.a, 0);
    data.SetValue("GR", 0, "B", c.b, 0);
    data.SetValue("GR", 0, "C", c.c, 0);
    // Cleared here so that the flag checked below can come only from UpdateSums; each row changes
    // at least one sum.
    data.ClearModified();
    data.UpdateSums("GR");
    // B is listed under both sums, yet in the first row it is filled and T stays 0.
    EXPECT_EQ(value("GR", 0, "S"), c.s) << "B counts for S only";
    EXPECT_EQ(value("GR", 0, "T"), c.t);
    EXPECT_EQ(data.IsModified(), 1);
  }
  data.ClearModified();
  data.UpdateSums("GR");
  EXPECT_EQ(data.IsModified(), 0) << "no sum changed";
}

TEST_F(AddressData, ReorderMovesWholeEntries) {
  data.AddTable("AD");
  for (const char* name : {"a", "b", "c", "d"}) {
    const int e = data.InsertEntry("AD", -1);
    data.SetValue("AD", e, "NAME", name, 0);
    data.SetEntryClass("AD", e, name[0] == 'b' || name[0] == 'd' ? 2 : 1);
  }
  // The list holds old positions counted from 1 in their new order: 3, 1, 4, 2 turns a, b, c, d
  // into c, a, d, b.
  EXPECT_EQ(data.Reorder("AD", {3, 1, 4, 2}), 1);
  EXPECT_EQ(column("AD", "NAME"), (Lines{"c", "a", "d", "b"}));
  EXPECT_EQ(entryOf("AD", 2).entryClass, 2);
  EXPECT_EQ(entryOf("AD", 0).values[1], "1") << "derived items move with their entry";
  // The positions count within class 2, now d, b. They become b, d and move ahead of the other
  // entries, which keep their order.
  EXPECT_EQ(data.ReorderClass("AD", {2, 1}, 2), 1);
  EXPECT_EQ(column("AD", "NAME"), (Lines{"b", "d", "c", "a"}));
  // Refused in turn: too few positions, a duplicate, one below 1 and one past the count.
  for (const std::vector<int>& bad : {std::vector<int>{1, 2, 3}, {1, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 5}})
    EXPECT_EQ(data.Reorder("AD", bad), 0);
  EXPECT_EQ(column("AD", "NAME"), (Lines{"b", "d", "c", "a"}));
}

TEST_F(AddressData, LinesSetItemsTrimmedAndKeepItemsTheDefinitionLacks) {
  data.AddTable("AD");
  data.InsertEntry("AD", -1);
  // The later NAME wins, so the length is 4. Unlike SetValue, a line may add keys; BARE gets an
  // empty value, and the part with no key is dropped.
  EXPECT_EQ(data.SetLine("AD", 0, "NAME= Ann \t TEL = 123\tEXTRA=kept\tNAME=Anna\tBARE\t=novalue", 0), 1);
  EXPECT_EQ(entryOf("AD", 0).keys, (Lines{"NAME", "NAME_LEN", "NAME_TYPE", "TEL", "EXTRA", "BARE"}));
  EXPECT_EQ(entryOf("AD", 0).values, (Lines{"Anna", "4", "0", "123", "kept", ""}));
  EXPECT_EQ(data.FindEntry("AD", "EXTRA", "kept"), 0);
  // -2 means the table has no such value, -1 that there is no such table.
  EXPECT_EQ(data.FindEntry("AD", "EXTRA", "lost"), -2);
  EXPECT_EQ(data.FindEntry("NONE", "EXTRA", "kept"), -1);
  // A line cannot bring a key that would break the lines it goes back into.
  data.SetLine("AD", 0, "BAD\rKEY=1\tNAME=x\ry", 0);
  EXPECT_EQ(entryOf("AD", 0).keys.size(), 6u);
  EXPECT_EQ(value("AD", 0, "NAME"), "Anna");
}

TEST_F(AddressData, DefaultsThatCouldNotTravelInALineStayOut) {
  readBook("[Default]\nBAD\n\tNAME=a\tb\n\tSPLIT\tKEY=1\n\tTEL=1\n");
  data.AddTable("BAD");
  data.InsertEntry("BAD", -1);
  // A tab in a default's value empties the value but keeps the key; a tab in the key drops the
  // item.
  EXPECT_EQ(entryOf("BAD", 0).keys, (Lines{"NAME", "TEL"}));
  EXPECT_EQ(entryOf("BAD", 0).values, (Lines{"", "1"}));
}

}  // namespace
