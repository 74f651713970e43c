/*
 * Checks the CSV form of the address book in both directions: entries to exact lines, and lines
 * back to entries. Export is compared as whole text, while import runs through a table of small
 * inputs, each with its result, the entries kept and the boxes shown. A list is one line carrying
 * a member count, with its members on the lines after it, so much of the import checking is about
 * which lines belong to a list and where it ends. The tests share the fixture's recorded boxes and
 * suite root with the binary book tests.
 */
#include <testkit/addrbook_fixture.h>

namespace booktest {
using Csv = BookTest;

// In names, a comma, a CR and an LF each become one space, which keeps a name in one field and on
// one line: "Smith, John" comes out with two spaces. G3 and internet fax lines end after the
// address type, and list lines add the member count as a seventh field.
TEST_F(Csv, ExportWritesTheLinesOfEveryKind) {
  CVornAddrArray entries;
  entries.push_back(g3("Smith, John", "1", "212", "555,0100"));
  entries.push_back(ifax("desk,2@example.com", "Desk, second floor"));
  entries.push_back(list("Sales, East", {g3("Member, one", "44", "20", "7946"), ifax("m@x.org", "M")}));
  entries.push_back(CVornAddr(ADDRTYPE_G3));    // no value: no line
  entries.push_back(CVornAddr(ADDRTYPE_IFAX));  // no value: no line
  entries.push_back(CVornAddr(ADDRTYPE_PDL));   // a list line without name or members
  // A list inside a list cannot be expressed in lines, so Inner goes together with Deep and the
  // count written is 1, matching the single member line that follows.
  entries.push_back(list("Nested", {list("Inner", {g3("Deep")}), g3("Flat")}));
  entries.push_back(g3("Two\r\nlines"));
  const std::string p = path("book.csv");
  ASSERT_EQ(CVornAddrBook::ExportAddrBookToCSV(entries, p.c_str()), 1);
  // Compared as one text, so the order of lines, the CRLF ends and the absence of lines for
  // entries without a value are all fixed.
  EXPECT_EQ(readText(p),
            "#Name,Email Address,Country Code,Area Code,Phone Number,Address Type,Member Count\r\n"
            "Smith  John,,1,212,555,0100,G3\r\n"
            "Desk  second floor,desk,2@example.com,,,,IFAX\r\n"
            "Sales  East,,,,,PDL,2\r\n"
            "Member  one,,44,20,7946,G3\r\n"
            "M,m@x.org,,,,IFAX\r\n"
            ",,,,,PDL,0\r\n"
            "Nested,,,,,PDL,1\r\n"
            "Flat,,81,3,55512345,G3\r\n"
            "Two  lines,,81,3,55512345,G3\r\n");
  // The entries themselves are not changed.
  EXPECT_EQ(entries[0].GetVornAddrAlias(), "Smith, John");
  EXPECT_EQ(CVornAddrBook::ExportAddrBookToCSV(entries, nullptr), 0);
}

// The list stands before the last entry on purpose: if import took one member line too many or too
// few, After would vanish into Team or the entry count would be off.
TEST_F(Csv, ExportAndImportGoRoundTrip) {
  CVornAddrArray entries;
  entries.push_back(g3("Tokyo \xE6\x9D\xB1\xE4\xBA\xAC"));
  entries.push_back(ifax("a@b.c", "ABC"));
  entries.push_back(list("Team", {g3("M1"), ifax("m2@x.org", "M2"), g3("M3")}));
  entries.push_back(g3("After"));
  const std::string p = path("round.csv");
  ASSERT_EQ(CVornAddrBook::ExportAddrBookToCSV(entries, p.c_str()), 1);
  // A successful import replaces what the array held, so this entry must not be among the four.
  CVornAddrArray back{g3("stale")};
  ASSERT_EQ(CVornAddrBook::ImportCSVAddrBook(back, p.c_str()), 1);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC");
  EXPECT_EQ(back[1].GetVornAddrEmailString(), "a@b.c");
  ASSERT_EQ(back[2].GetPDLMemberCount(), 3);
  CVornAddr m;
  back[2].GetPDLMemberAddr(1, m);
  EXPECT_EQ(m.GetVornAddrAlias(), "M2");
  G3ADDR v;
  ASSERT_EQ(back[3].GetG3Addr(v), 1);
  EXPECT_EQ(v.countryCode, "81");
  EXPECT_EQ(v.localPhone, "55512345");
  EXPECT_EQ(v.alias, "After");
  EXPECT_EQ(v.destAddress, "");
  EXPECT_TRUE(boxes().empty());
}

// One input for the import with all it should cause. The messages are in the order shown, and an
// empty list means that no box may appear. The pointers own nothing, so texts put together at run
// time must outlive the table.
struct ImportCase {
  const char* name;
  const char* text;
  int result;
  const char* entries;  // aliases, a list as "name[member member]"
  std::vector<std::string> messages;
};

// Flattens entries into one line for comparing: spaces between entries, and a list's members in
// brackets behind its name. A list L holding m1, followed by an entry m3, gives "L[m1] m3", and a
// list without members gives "L[]". Names holding spaces run together with the separators, which
// the expected texts take into account.
std::string describeEntries(const CVornAddrArray& entries) {
  std::string out;
  for (const CVornAddr& e : entries) {
    if (!out.empty()) out += ' ';
    out += e.GetVornAddrAlias();
    if (e.GetAddrType() != ADDRTYPE_PDL) continue;
    out += '[';
    for (int i = 0; i < e.GetPDLMemberCount(); ++i) {
      CVornAddr m;
      e.GetPDLMemberAddr(i, m);
      out += (i ? " " : "") + m.GetVornAddrAlias();
    }
    out += ']';
  }
  return out;
}

// A failed line at the top level ends the import, keeping the entries read before it, while a
// failed member closes just its list and reading goes on. Either way the result is 0. Line numbers
// in the messages count comment lines but not empty ones.
TEST_F(Csv, ImportChecksEachLineInOrder) {
  const std::string headed =
      "#Name,Email Address,Country Code,Area Code,Phone Number,Address Type,Member Count\r\n"
      "a,,1,2,3\r\n";
  // Each field at the most its record holds, and one byte more.
  const std::string name80(80, 'n'), user80(80, 'u'), domain256 = std::string(251, 'd') + ".org>";
  const std::string fits = name80 + ",," + std::string(19, '1') + "," + std::string(19, '2') + "," +
                           std::string(23, '3') + ",G3\r\n\"Q\" <q," + user80 + "@" + domain256 + ",,,,IFAX\r\n";
  const std::string fitsEntries = name80 + " \"Q\" <q";
  // The name on the second line has 81 bytes. The first entry stays, since the failure comes after
  // it was added.
  const std::string longName = "a,,1,2,3,G3\r\n" + name80 + "x,,1,2,3,G3\r\n";
  std::string wide;
  for (int i = 0; i < 27; ++i) wide += "\xE6\x9D\xB1";  // 27 characters, 81 bytes
  const std::string wideName = wide + ",,1,2,3,G3\r\n";
  const std::string longUser = "a," + user80 + "x@example.com,,,,IFAX\r\n";
  // The extra "d" before the 256 bytes makes the domain 257 bytes long, one too many.
  const std::string longDomain = "a,u@d" + domain256 + ",,,,IFAX\r\n";
  // The list wants two members. The second has an area code of 20 bytes where 19 fit, so the list
  // closes with m1, and the line after it is read as an entry of its own.
  const std::string longMember =
      "L,,,,,PDL,2\r\nm1,,1,2,3,G3\r\nm2,,1," + std::string(20, '2') + ",3,G3\r\nafter,,1,2,3,G3\r\n";
  const ImportCase cases[] = {
      {"missing type stops at once",
       "#h\r\nA,,1,2,3\r\nB,,1,2,3,G3\r\n",
       0,
       "",
       {"Address type field is missing at line 2 in the file"}},
      {"missing name",
       "A,,1,2,3,G3\r\n,x@y,,,,IFAX\r\nC,,1,2,3,G3\r\n",
       0,
       "A",
       {"Name field is missing at line 2 in the file"}},
      {"G3 fields in order", "A,,,,,G3\r\n", 0, "", {"Country Code field is missing at line 1 in the file"}},
      {"area code", "A,,1,,3,G3\r\n", 0, "", {"Area Code field is missing at line 1 in the file"}},
      {"phone number", "A,,1,2,,G3\r\n", 0, "", {"Phone Number field is missing at line 1 in the file"}},
      {"email address", "A,,1,2,3,IFAX\r\n", 0, "", {"Email Address field is missing at line 1 in the file"}},
      {"member count", "L,,,,,PDL,\r\n", 0, "", {"Member Count field is missing at line 1 in the file"}},
      {"types in any case", "a,,1,2,3,g3\r\nb,b@x,,,,Ifax\r\nl,,,,,pdl,1\r\nm,,1,2,3,G3\r\n", 1, "a b l[m]", {}},
      {"other types are skipped", "a,,1,2,3,FAX\r\nb,,1,2,3, G3\r\nc,,1,2,3,G3\r\n", 1, "c", {}},
      {"a failed member ends only its list",
       "L,,,,,PDL,3\r\nm1,,1,2,3,G3\r\nm2,,1,2,,G3\r\nm3,,1,2,3,G3\r\nx,,,,,G3\r\n",
       0,
       "L[m1] m3",
       {"Phone Number field is missing at line 3 in the file", "Country Code field is missing at line 5 in the file"}},
      {"comments use up member places",
       "L,,,,,PDL,2\r\n# note\r\nm1,,1,2,3,G3\r\nafter,,1,2,3,G3\r\n",
       1,
       "L[m1] after",
       {}},
      {"members of other types are dropped",
       "L,,,,,PDL,3\r\nm1,,1,2,3,FAX\r\nm2,,,,,PDL,\r\nm3,x@y,,,,IFAX\r\n",
       1,
       "L[m3]",
       {}},
      {"the file ends the list", "L,,,,,PDL,9\r\nm1,,1,2,3,G3\r\n", 1, "L[m1]", {}},
      {"counts of zero, less and text",
       "L,,,,,PDL,0\r\nM,,,,,PDL,-4\r\nN,,,,,PDL,two\r\na,,1,2,3,G3\r\n",
       1,
       "L[] M[] N[] a",
       {}},
      {"fields past the seventh are ignored", "L,,,,,PDL,1,5,6\r\nm,,1,2,3,G3,,extra\r\n", 1, "L[m]", {}},
      {"lines are trimmed, fields are not", "   a ,,1,2,3,G3  \r\n\t# c\r\n", 1, "a ", {}},
      {"empty lines are not counted",
       "\r\n\r\na,,1,2,3,G3\r\n\r\n,,1,2,3,G3\r\n",
       0,
       "a",
       {"Name field is missing at line 2 in the file"}},
      {"bare LF and no last line end", "a,,1,2,3,G3\nb,b@x,,,,IFAX", 1, "a b", {}},
      {"a blank line counts and fails",
       "a,,1,2,3,G3\r\n   \r\n",
       0,
       "a",
       {"Name field is missing at line 2 in the file"}},
      {"the header is line 1", headed.c_str(), 0, "", {"Address type field is missing at line 2 in the file"}},
      {"texts the book holds whole", fits.c_str(), 1, fitsEntries.c_str(), {}},
      {"a name cut at the book's width", longName.c_str(), 0, "a",
       {"Name field is too long at line 2 in the file (an address book holds 80 bytes of it)"}},
      {"a name in three-byte characters", wideName.c_str(), 0, "",
       {"Name field is too long at line 1 in the file (an address book holds 80 bytes of it)"}},
      {"a phone number with letters that is too long", "a,,1,2,1-800-FLOWERS-FOR-YOU-NOW,G3\r\n", 0, "",
       {"Phone Number field is too long at line 1 in the file (an address book holds 23 bytes of it)"}},
      {"a mail address before its at sign", longUser.c_str(), 0, "",
       {"Email Address field is too long at line 1 in the file (an address book holds 80 bytes before its \"@\" and "
        "256 after it)"}},
      {"a mail address after its at sign", longDomain.c_str(), 0, "",
       {"Email Address field is too long at line 1 in the file (an address book holds 80 bytes before its \"@\" and "
        "256 after it)"}},
      {"a member too long ends only its list", longMember.c_str(), 0, "L[m1] after",
       {"Area Code field is too long at line 3 in the file (an address book holds 19 bytes of it)"}},
  };
  const std::string p = path("in.csv");
  // The fixture scripts 64 OK answers for a whole test, and this table uses 18 of them; added
  // cases draw on the same supply.
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(p, std::string_view(c.text));
    CVornAddrArray back;
    EXPECT_EQ(CVornAddrBook::ImportCSVAddrBook(back, p.c_str()), c.result);
    EXPECT_EQ(describeEntries(back), c.entries);
    // Also clears the boxes for the next case, so it has to run in each round.
    EXPECT_EQ(boxes(), c.messages);
  }
}

TEST_F(Csv, ImportedFieldsKeepTheirTexts) {
  const std::string p = path("in.csv");
  // The byte E9 followed by a comma is not valid UTF-8, and with no code page set it is read as
  // Windows-1252.
  writeFile(p, std::string_view("Caf\xE9,,33,1,4000,G3\r\nBox,fax@example.com,,,,IFAX\r\n"));
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ImportCSVAddrBook(back, p.c_str()), 1);
  ASSERT_EQ(back.size(), 2u);
  G3ADDR v;
  ASSERT_EQ(back[0].GetG3Addr(v), 1);
  EXPECT_EQ(v.alias, "Caf\xC3\xA9") << "a legacy text is converted";
  EXPECT_EQ(v.countryCode, "33");
  EXPECT_EQ(v.areaCode, "1");
  EXPECT_EQ(v.localPhone, "4000");
  IFAXADDR i;
  ASSERT_EQ(back[1].GetIFaxAddr(i), 1);
  EXPECT_EQ(i.alias, "Box");
  EXPECT_EQ(i.email, "fax@example.com");
}

TEST_F(Csv, ImportFailuresToOpenAreShown) {
  CVornAddrArray back{g3("stale")};
  const std::string missing = path("none.csv");
  EXPECT_EQ(CVornAddrBook::ImportCSVAddrBook(back, missing.c_str()), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Cannot open address book \"" + missing + "\""});
  // As with the binary book, a file that does not open leaves the array as it was.
  EXPECT_EQ(back.size(), 1u);
  EXPECT_EQ(CVornAddrBook::ImportCSVAddrBook(back, nullptr), 0);
  const std::string empty = path("empty.csv");
  writeFile(empty, std::string_view());
  // Empty text is a valid CSV without entries, so this succeeds and clears the array, whereas the
  // binary reader refuses an empty file. No box is shown for it, nor for the null path before.
  EXPECT_EQ(CVornAddrBook::ImportCSVAddrBook(back, empty.c_str()), 1);
  EXPECT_TRUE(back.empty());
  EXPECT_TRUE(boxes().empty());
}

}  // namespace booktest
