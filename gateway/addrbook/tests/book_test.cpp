/*
 * Drives the binary address book code through its public calls and compares the results with
 * bytes, entries and message boxes worked out by hand. Most tests build a book from the fixture's
 * raw records or write one from entries, then read it back into an array and look at both sides.
 * Registry values steer the personal book's path and the code page, and a value set in a test
 * stays in force for that test's later steps, so the order of the steps matters. Boxes are taken
 * in the order shown, and taking them forgets them, so an unexpected box surfaces at the next
 * check.
 */
#include <plat/path.h>
#include <plat/registry.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>

#include <testkit/addrbook_fixture.h>

namespace booktest {
using Book = BookTest;

// Creates the key before setting the value, so a test need not care whether the book key exists
// yet. A failed ASSERT here returns from this helper alone: the calling test is marked failed but
// goes on with the old setting.
void setBookValue(const char* name, const std::string& value) {
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.setString(name, value), plat::registry::Result::Ok);
}

// The first argument decides whether the check may write: 1 is read-only, 0 lets it turn a missing
// or empty file into an empty book. The read-only calls come first, because the writing ones
// change the very file being checked.
TEST_F(Book, ValidityCheckMakesEmptyBooksOnlyWhenAllowed) {
  const std::string p = path("a.tfb");
  EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(1, p.c_str()), 0) << "missing, read-only";
  EXPECT_FALSE(plat::path::exists(p));
  writeFile(p, "");
  EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(1, p.c_str()), 0) << "empty, read-only";
  // Still zero bytes: the read-only call has to report the empty file without giving it a header.
  EXPECT_EQ(readFile(p).size(), 0u);
  EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(0, p.c_str()), 1);
  // The book made is the 8-byte header alone, version 2 with a count of 0.
  EXPECT_EQ(readFile(p), header(2, 0));
  const std::string made = path("made.tfb");
  EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(0, made.c_str()), 1);
  EXPECT_EQ(readFile(made), header(2, 0));

  // Validity rests on the version, 1 or 2, and not on the count: a header naming 5 records with
  // none behind it passes, and so does a count of -1. Bytes '#' and 'N' padded with zeros read as
  // version 0x4E23, or 20003, which is how the start of a CSV export is turned down.
  struct {
    Bytes bytes;
    int valid;
  } const cases[] = {
      {header(1, 5), 1},    {header(2, -1), 1},     {header(3, 0), 0},
      {header(0, 0), 0},    {Bytes{2, 0, 0, 0}, 1},  // a short header reads with zeros
      {Bytes{'#', 'N'}, 0},
  };
  for (const auto& c : cases) {
    writeFile(p, c.bytes);
    EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(1, p.c_str()), c.valid);
    // Allowing writes must not change the verdict once the file has any content, so both modes are
    // held to the same answer.
    EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(0, p.c_str()), c.valid);
    EXPECT_EQ(readFile(p), c.bytes) << "a file with content is never changed";
  }
  EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(0, nullptr), 0);
  // The check reports through its return value alone; a refused file or a null path shows no box.
  EXPECT_TRUE(boxes().empty());
}

// A list is stored as its own record followed directly by one record for each member. The header
// counts the top-level entries, here 3, while the file holds 5 records, so a reader has to use the
// list's member count to know where the next entry starts.
TEST_F(Book, WritesRecordsByteForByte) {
  CVornAddrArray entries;
  entries.push_back(g3("Osaka office", "81", "6", "61234567"));
  entries.push_back(ifax("fax.desk@example.co.jp", "Desk"));
  entries.push_back(list("Team", {g3("M1", "1", "212", "5550100"), ifax("m2@example.com", "M2")}));
  const std::string p = path("book.tfb");
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), entries), 1);

  // Built by hand from the record helpers, not by the writer, so a mistake shared by writing and
  // reading back cannot hide.
  Bytes expected = header(2, 3);
  appendRaw(expected, g3Record("81", "6", "61234567", "Osaka office"));
  appendRaw(expected, ifaxRecord("Desk", "fax.desk", "example.co.jp"));
  ABRECORD_V2 team = record(ADDRTYPE_PDL);
  putText(team.szAlias, "Team");
  team.nMemberCount = 2;
  appendRaw(expected, team);
  appendRaw(expected, g3Record("1", "212", "5550100", "M1"));
  appendRaw(expected, ifaxRecord("M2", "m2", "example.com"));
  EXPECT_EQ(readFile(p), expected);
  // 8 + 5 * 508 = 2548 bytes: header, two plain entries, the list and its two members, with no
  // padding between them.
  EXPECT_EQ(expected.size(), 8u + 5 * 508);
  // The expected bytes come from the same struct as the code under test and would move along with
  // a changed layout. These literal offsets pin the file format itself, so reordering or resizing
  // a field fails here.
  EXPECT_EQ(expected[8 + 68], 'O') << "alias at offset 68";
  EXPECT_EQ(expected[8 + 508 + 149], 'f') << "user name at offset 149";
  EXPECT_EQ(expected[8 + 508 + 230], 'e') << "domain at offset 230";
  EXPECT_EQ(expected[8 + 2 * 508 + 488], 2) << "member count at offset 488";

  CVornAddrArray back;
  // An entry already in the array has to be gone after a successful read: the size below is 3, not
  // 4.
  back.push_back(g3("stale"));
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 3u);
  G3ADDR v;
  ASSERT_EQ(back[0].GetG3Addr(v), 1);
  EXPECT_EQ(v.countryCode, "81");
  EXPECT_EQ(v.areaCode, "6");
  EXPECT_EQ(v.localPhone, "61234567");
  EXPECT_EQ(v.alias, "Osaka office");
  EXPECT_EQ(v.destAddress, "");
  EXPECT_EQ(back[1].GetVornAddrAlias(), "Desk");
  EXPECT_EQ(back[1].GetVornAddrEmailString(), "fax.desk@example.co.jp");
  EXPECT_EQ(back[2].GetVornAddrAlias(), "Team");
  ASSERT_EQ(back[2].GetPDLMemberCount(), 2);
  CVornAddr m;
  // Member indexes start at 0, so this is the second member, M2.
  back[2].GetPDLMemberAddr(1, m);
  EXPECT_EQ(m.GetVornAddrEmailString(), "m2@example.com");
  EXPECT_TRUE(boxes().empty());
}

// If a count included an entry that wrote no record, the reader would take a later record for the
// missing one, and all that follows would shift.
TEST_F(Book, CountsAndRecordsStayInStep) {
  // Entries without a value, of a kind that holds none, and list members
  // that are lists give no record and are not counted.
  CVornAddrArray entries;
  entries.push_back(CVornAddr(ADDRTYPE_G3));
  entries.push_back(g3("Kept"));
  entries.push_back(CVornAddr(ADDRTYPE_IFAX));
  // A kind that is none of G3, internet fax or list has no record form, so the writer passes over
  // it.
  entries.push_back(CVornAddr(static_cast<eADDRTYPE>(2)));
  entries.push_back(CVornAddr(ADDRTYPE_PDL));  // an empty list without a name
  entries.push_back(list("Outer", {g3("Inner member"), list("Nested", {g3("Deep")})}));
  const std::string p = path("book.tfb");
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), entries), 1);
  Bytes bytes = readFile(p);
  // Four records remain: Kept, the unnamed list, Outer and its inner member. Nested goes together
  // with Deep, whose record would otherwise sit where the next entry is expected.
  EXPECT_EQ(bytes.size(), 8u + 4 * 508);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), header(2, 3));
  int32_t members = 0;
  // Outer is the third record, so its member count lies at 8 + 2 * 508 + 488 = 1512. Copying the
  // four bytes out avoids reading an int through a byte pointer. The value is 1 although the list
  // was given two members, as the nested one has no record.
  std::memcpy(&members, bytes.data() + 8 + 2 * 508 + 488, 4);
  EXPECT_EQ(members, 1);
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].GetAddrType(), ADDRTYPE_PDL);
  EXPECT_EQ(back[1].GetVornAddrAlias(), "");
  EXPECT_EQ(back[2].GetPDLMemberCount(), 1);

  // An empty array is a book without entries, and that is a success.
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), {}), 1);
  // The earlier, longer content must be gone: a rewrite replaces the file and leaves no old
  // records behind the new header.
  EXPECT_EQ(readFile(p), header(2, 0));
  back.push_back(g3("stale"));
  EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(CVornAddrBook::WriteAddrBookFile(nullptr, entries), 0);
}

// Writing a whole book shortens a text that is too wide and still succeeds, whereas appending one
// entry refuses it. The widths in bytes are 19 for country and area code, 23 for the local number,
// 80 for alias and user name, and 256 for the domain.
TEST_F(Book, TextsAreCutToTheirFieldsOnCharacterBoundaries) {
  const std::string user81(81, 'u'), domain256(256, 'd'), domain300(300, 'e');
  // 79 ASCII bytes and a three-byte character that the legacy code page
  // lacks: the character does not fit in 80.
  const std::string alias = std::string(79, 'a') + "\xE6\x9D\xB1";
  CVornAddrArray entries;
  entries.push_back(ifax((user81 + "@" + domain256).c_str(), alias.c_str()));
  entries.push_back(ifax(("x@" + domain300).c_str(), "long"));
  // Without an @ the whole text goes to the domain field and the user name stays empty, so it
  // reads back with an @ in front.
  entries.push_back(ifax("no-at-sign.example.com", "No at"));
  // Each of the three is longer than its field: 20 digits keep 19, 22 letters keep 19 and end at
  // S, and 27 digits keep 23.
  entries.push_back(g3("Cut", "12345678901234567890", "ABCDEFGHIJKLMNOPQRSTUV", "012345678901234567890123456"));
  entries.push_back(ifax("first@second@example.com", "Two"));
  const std::string p = path("cut.tfb");
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), entries), 1);
  Bytes bytes = readFile(p);
  // The alias is 82 bytes long. A plain cut at 80 would keep the first byte of the three-byte
  // character; stepping back to its start leaves 79 letters and a zero.
  EXPECT_EQ(bytes[8 + 68 + 79], 0) << "the cut character leaves no half behind";
  // The domain starts at 230 and is 256 bytes wide, so 486 is the first byte behind it and must
  // not be written to.
  EXPECT_EQ(bytes[8 + 486], 0);
  EXPECT_EQ(bytes[8 + 485], 'd') << "a full domain has no terminator inside its field";

  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), std::string(79, 'a'));
  // Getting exactly 256 letters back shows that the reader stops at the field's width, since there
  // is no zero in the field to stop at.
  EXPECT_EQ(back[0].GetVornAddrEmailString(), std::string(80, 'u') + "@" + domain256);
  EXPECT_EQ(back[1].GetVornAddrEmailString(), "x@" + std::string(256, 'e'));
  EXPECT_EQ(back[2].GetVornAddrEmailString(), "@no-at-sign.example.com");
  G3ADDR v;
  ASSERT_EQ(back[3].GetG3Addr(v), 1);
  EXPECT_EQ(v.countryCode, "1234567890123456789");
  EXPECT_EQ(v.areaCode, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(v.localPhone, "01234567890123456789012");
  EXPECT_EQ(back[4].GetVornAddrEmailString(), "first@second@example.com") << "split at the first @";
}

// A version-1 record ends at byte 488, just where version 2 keeps the member count. A list from
// such a book therefore has no members to read, and its name is not taken over either. A fax
// number keeps its alias, while an internet fax gets its address as alias.
TEST_F(Book, VersionOneRecordsReadByTheirOwnRules) {
  Bytes v1 = header(1, 4);
  appendV1(v1, g3Record("44", "20", "79460000", "London"));
  appendV1(v1, ifaxRecord("Old alias", "old", "example.org"));
  ABRECORD_V2 oldList = record(ADDRTYPE_PDL);
  putText(oldList.szAlias, "Old list");
  // The list record is cut at 488 bytes like the others, so nothing of the version-2 tail enters
  // the file.
  appendV1(v1, oldList);
  // Stands behind the list on purpose: a reader stepping 508 bytes, or taking members for the
  // list, would miss it.
  appendV1(v1, ifaxRecord("", "after", "example.org"));
  const std::string p = path("v1.tfb");
  writeFile(p, v1);
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), "London");
  EXPECT_EQ(back[1].GetVornAddrAlias(), "old@example.org") << "the alias is the address";
  EXPECT_EQ(back[1].GetVornAddrEmailString(), "old@example.org");
  EXPECT_EQ(back[2].GetAddrType(), ADDRTYPE_PDL);
  EXPECT_EQ(back[2].GetVornAddrAlias(), "");
  EXPECT_EQ(back[2].GetPDLMemberCount(), 0);
  EXPECT_EQ(back[3].GetVornAddrEmailString(), "after@example.org") << "records are 488 bytes apart";
}

TEST_F(Book, DamagedBooksReadWhatIsThereAndNoMore) {
  const std::string p = path("damaged.tfb");
  CVornAddrArray back;
  const std::vector<std::string> damaged{"The address book \"" + p + "\" is damaged: only part of it could be read."};
  // A book that ends before what its counts name is read as far as it goes,
  // and the user is told so.
  auto readBack = [&](const Bytes& bytes, bool cut = false) {
    writeFile(p, bytes);
    back.clear();
    // A damaged book is still a successful read, 1; the box is the sole sign that entries may be
    // missing.
    EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
    // Taking the boxes here also forgets them, so each call judges its own read.
    EXPECT_EQ(boxes(), cut ? damaged : std::vector<std::string>{});
  };

  // A count beyond the file gives no phantom entries.
  Bytes b = header(2, 1000000);
  // One record stands where the header promises a million. The reader has to stop at the end of
  // the file instead of adding zeroed entries up to the count.
  appendRaw(b, g3Record("1", "2", "3", "Only"));
  readBack(b, true);
  ASSERT_EQ(back.size(), 1u);

  // A record cut short keeps what it has, the rest reading as zeros.
  b = header(2, 2);
  appendRaw(b, g3Record("1", "2", "3", "Whole"));
  ABRECORD_V2 cut = ifaxRecord("Cut short", "user", "example.com");
  // The domain begins at byte 230, so 240 bytes hold its first 10 characters: "example.com" comes
  // back as "example.co".
  b.insert(b.end(), reinterpret_cast<uint8_t*>(&cut), reinterpret_cast<uint8_t*>(&cut) + 240);
  readBack(b, true);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].GetVornAddrAlias(), "Cut short");
  EXPECT_EQ(back[1].GetVornAddrEmailString(), "user@example.co");

  // A huge member count is bounded by the records there; other kinds are
  // consumed and dropped, in entries and members alike.
  b = header(2, 3);
  ABRECORD_V2 big = record(ADDRTYPE_PDL);
  putText(big.szAlias, "Big");
  // The largest count must not be used to reserve memory or to work out a file position. The three
  // records that follow are all taken as members: the G3 one is kept, kinds 2 and -7 are dropped,
  // and then the file ends with two top-level entries still due.
  big.nMemberCount = INT32_MAX;
  appendRaw(b, big);
  appendRaw(b, g3Record("1", "2", "3", "Member"));
  appendRaw(b, record(2));
  appendRaw(b, record(-7));
  readBack(b, true);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].GetPDLMemberCount(), 1);

  b = header(2, 3);
  // A dropped record still uses up one place of the count. Were it not counted, the reader would
  // look for two more records after Kept and report damage.
  appendRaw(b, record(2));
  appendRaw(b, record(99));
  appendRaw(b, ifaxRecord("Kept", "k", "example.com"));
  readBack(b);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), "Kept");

  // Negative counts read nothing; records beyond the count are not read.
  b = header(2, -5);
  appendRaw(b, g3Record("1", "2", "3", "Beyond"));
  readBack(b);
  EXPECT_TRUE(back.empty());
  b = header(2, 0);
  appendRaw(b, g3Record("1", "2", "3", "Beyond"));
  readBack(b);
  EXPECT_TRUE(back.empty());
  // Five bytes give version 2 and the low byte of the count, 9; the remaining three read as zeros.
  // Nine records are due and none is there, hence the box.
  readBack(Bytes{2, 0, 0, 0, 9}, true);  // a header cut short, naming 9 entries
  EXPECT_TRUE(back.empty());
  EXPECT_TRUE(boxes().empty());
}

// The array's fate depends on how far the read came: a file that cannot be opened leaves it alone,
// while one that opens but has a foreign version leaves it empty.
TEST_F(Book, OpenAndVersionFailuresAreShown) {
  CVornAddrArray back;
  back.push_back(g3("stale"));
  const std::string missing = path("missing.tfb");
  EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(missing.c_str(), back), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Cannot open address book \"" + missing + "\""});
  EXPECT_EQ(lastBoxStyle(), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  EXPECT_EQ(back.size(), 1u) << "a book that does not open leaves the array alone";

  const std::string p = path("other.tfb");
  // An empty file is refused just like version 7; reading does not turn it into a book, as the
  // validity check may. The stale entry goes in the first round.
  for (const Bytes& bytes : {header(7, 1), Bytes{}}) {
    writeFile(p, bytes);
    EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"The file \"" + p + "\" is not the Telvora Address Book"});
    EXPECT_EQ(lastBoxStyle(), plat::ui::mb::Ok) << "a plain box";
    EXPECT_TRUE(back.empty());
  }

  const std::string noFolder = path("no/such/folder/book.tfb");
  // Writing does not create missing folders, and its failure to open uses the same text as
  // reading.
  EXPECT_EQ(CVornAddrBook::WriteAddrBookFile(noFolder.c_str(), {g3("A")}), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Cannot open address book \"" + noFolder + "\""});
  // A null path fails silently, as there is no name to put into a box.
  EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(nullptr, back), 0);
  EXPECT_TRUE(boxes().empty());
}

// A lowered file size limit stands in for a full disk, so the writes fail partway instead of at
// opening. Both ways of replacing a file, and the append that changes it in place, must leave the
// earlier bytes as they were.
TEST_F(Book, AFailedRewriteKeepsTheOldBook) {
  const std::string p = path("keep.tfb");
  CVornAddrArray old{g3("Old entry")};
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), old), 1);
  const Bytes before = readFile(p);

  CVornAddrArray big(2000, g3("New entry"));
  ::signal(SIGXFSZ, SIG_IGN);
  // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write call fails instead and the code under test can react. The limit found here
  // is put back afterwards, as it applies to the whole process.
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Comes to 65132 bytes, and it is the soft limit alone that changes, so it can be raised again
  // without special rights. The 2000 entries would need 1016008 bytes.
  small.rlim_cur = 8 + 128 * 508 + 100;  // room for a book of 128 entries, not for one more
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int written = CVornAddrBook::WriteAddrBookFile(p.c_str(), big);
  // The export is aimed at the book's own path, so a failure must spare what stands there, too. A
  // line for this entry takes 29 bytes, so 4000 of them need 116000, well past the limit.
  int exported = CVornAddrBook::ExportAddrBookToCSV(CVornAddrArray(4000, g3("New entry")), p.c_str());
  // An append that finds no room takes back what it wrote.
  const std::string full = path("full.tfb");
  // This book takes 65032 bytes, which leaves 100 of the 508 a further record needs. The append
  // can therefore write part of a record before it fails, and that part has to go again.
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(full.c_str(), CVornAddrArray(128, g3("Entry"))), 1);
  const Bytes fullBefore = readFile(full);
  setBookValue(vornaddrbook::kPersonalFileValue, full);
  CVornAddr more = g3("More");
  int appended = CVornAddrBook::AddToAddressBook(&more);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);

  // The three results were kept in variables so that they are judged here, with the limit and the
  // signal back to normal.
  EXPECT_EQ(written, 0);
  EXPECT_EQ(exported, 0);
  EXPECT_EQ(appended, 0);
  EXPECT_EQ(boxes(),
            (std::vector<std::string>{"Failed to write file \"" + p + "\"", "Failed to write file \"" + p + "\"",
                                      "Failed to write file \"" + full + "\""}));
  EXPECT_EQ(readFile(p), before);
  EXPECT_EQ(readFile(full), fullBefore);
  // Looks at the suite root itself, where both books stand; the iterator does not go down into
  // subfolders.
  for (const auto& e : std::filesystem::directory_iterator(root())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary stays";
  }
}

// Records carry no mark of their encoding. Text that is valid UTF-8 is taken as it is, and other
// text is converted from the code page in the settings, Windows-1252 when none is set.
TEST_F(Book, LegacyTextsAreConvertedFromTheSetCodePage) {
  Bytes b = header(2, 2);
  // The bytes E9 and FC, each followed by an ASCII character, cannot be UTF-8, so they are read as
  // Windows-1252 and come back as two bytes each.
  appendRaw(b, g3Record("49", "30", "1234", "Caf\xE9 M\xFCller"));
  appendRaw(b, g3Record("49", "30", "1234",
                        "Gr\xC3\xBC\xC3\x9F"
                        "e"));  // UTF-8 stays as it is
  const std::string p = path("legacy.tfb");
  writeFile(p, b);
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), "Caf\xC3\xA9 M\xC3\xBCller");
  EXPECT_EQ(back[1].GetVornAddrAlias(),
            "Gr\xC3\xBC\xC3\x9F"
            "e");

  b = header(2, 1);
  appendRaw(b, g3Record("81", "3", "1234", "\x93\x8C\x8B\x9E"));  // Tokyo in Shift-JIS
  writeFile(p, b);
  setBookValue(vornaddrbook::kLegacyCodePageValue, "932");
  EXPECT_EQ(vornaddrbook::legacyEncoding(), plat::text::Encoding::ShiftJis);
  // The code page is looked up anew, so the changed setting applies to this read without any
  // restart.
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  EXPECT_EQ(back[0].GetVornAddrAlias(), "\xE6\x9D\xB1\xE4\xBA\xAC");

  // A name that fills its field in Shift-JIS is longer in UTF-8: saved
  // again it keeps the code page, whole, and so does an appended entry.
  std::string sjis, utf8;
  // Forty characters take 80 bytes in Shift-JIS, exactly the alias width, but 120 in UTF-8. Saved
  // as UTF-8, the name would lose its last 14 characters.
  for (int i = 0; i < 40; ++i) sjis += "\x93\x8C", utf8 += "\xE6\x9D\xB1";
  b = header(2, 1);
  appendRaw(b, g3Record("81", "3", "1234", sjis));
  writeFile(p, b);
  back.clear();
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back[0].GetVornAddrAlias(), utf8);
  back.push_back(g3("Tokyo"));
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), back), 1);
  Bytes expected = header(2, 2);
  appendRaw(expected, g3Record("81", "3", "1234", sjis));
  appendRaw(expected, g3Record("81", "3", "55512345", "Tokyo"));
  EXPECT_EQ(readFile(p), expected);
  setBookValue(vornaddrbook::kPersonalFileValue, p);
  // The append checks the width in the encoding it stores. This 120-byte alias is accepted because
  // it takes 80 bytes in code page 932.
  CVornAddr more = g3(utf8.c_str());
  ASSERT_EQ(CVornAddrBook::AddToAddressBook(&more), 1);
  back.clear();
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].GetVornAddrAlias(), utf8);
}

TEST_F(Book, AppendsGoToThePersonalBook) {
  // Without a setting: the default book in the system folder, made on the way.
  const std::string def = plat::path::systemFolder() + "/TLVXNMAB.TFB";
  // Must run before any personal path is set in this test, since it checks the fallback.
  EXPECT_EQ(vornaddrbook::personalBookFile(), def);
  CVornAddr first = g3("First");
  ASSERT_EQ(CVornAddrBook::AddToAddressBook(&first), 1);
  Bytes expected = header(2, 1);
  appendRaw(expected, g3Record("81", "3", "55512345", "First"));
  // The first append makes the book, header included, and sets the count to 1.
  EXPECT_EQ(readFile(def), expected);
  CVornAddr team = list("Team", {ifax("a@b.c", "ABC")});
  ASSERT_EQ(CVornAddrBook::AddToAddressBook(&team), 1);
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(def.c_str(), back), 1);
  // The team adds two records but raises the header's count by one, as members are counted in
  // their list's record.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].GetVornAddrAlias(), "Team") << "a list is appended with its name and members";
  EXPECT_EQ(back[1].GetPDLMemberCount(), 1);

  // Nothing to append: no address, or one without a value.
  CVornAddr none(ADDRTYPE_G3);
  EXPECT_EQ(CVornAddrBook::AddToAddressBook(nullptr), 0);
  EXPECT_EQ(CVornAddrBook::AddToAddressBook(&none), 0);
  // Nor one a record would cut: the book stays as it was.
  std::string wide;
  for (int i = 0; i < 27; ++i) wide += "\xE6\x9D\xB1";  // 81 bytes
  // Each breaks one limit: an alias of 81 bytes, a phone number of 25 where 23 fit, a user name of
  // 81, a domain of 257, and a list whose second member has the wide alias. One bad member refuses
  // the whole list, so no half-written list reaches the book.
  CVornAddr tooLong[] = {g3(wide.c_str()), g3("P", "1", "2", "1-800-FLOWERS-FOR-YOU-NOW"),
                         ifax((std::string(81, 'u') + "@example.com").c_str(), "U"),
                         ifax(("u@" + std::string(257, 'd')).c_str(), "D"),
                         list("Team", {ifax("a@b.c", "ABC"), g3(wide.c_str())})};
  for (const CVornAddr& a : tooLong) EXPECT_EQ(CVornAddrBook::AddToAddressBook(&a), 0) << a.GetVornAddrAlias();
  back.clear();
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(def.c_str(), back), 1);
  EXPECT_EQ(back.size(), 2u);

  // The setting names another book.
  const std::string mine = path("mine.tfb");
  setBookValue(vornaddrbook::kPersonalFileValue, mine);
  ASSERT_EQ(CVornAddrBook::AddToAddressBook(&first), 1);
  // The same entry in a new book gives the same bytes as the first append to the default book did.
  EXPECT_EQ(readFile(mine), expected);
  // All the refusals above were silent; the caller learns of them from the 0 alone.
  EXPECT_TRUE(boxes().empty());
}

// What happens on an append depends on the version found in the file: 1 is upgraded, 2 is
// extended, and anything else is refused without a change.
TEST_F(Book, AppendingToAnOldOrForeignFile) {
  const std::string p = path("personal.tfb");
  setBookValue(vornaddrbook::kPersonalFileValue, p);

  // A version-1 book is rewritten in version 2 with the entry at its end.
  Bytes v1 = header(1, 2);
  appendV1(v1, g3Record("44", "20", "79460000", "London"));
  appendV1(v1, ifaxRecord("ignored", "old", "example.org"));
  writeFile(p, v1);
  CVornAddr added = ifax("new@example.org", "New");
  ASSERT_EQ(CVornAddrBook::AddToAddressBook(&added), 1);
  Bytes bytes = readFile(p);
  // Both old records grew from 488 to 508 bytes. Adding a 508-byte record to the version-1 file as
  // it stood would have mixed two record sizes under one header.
  EXPECT_EQ(bytes.size(), 8u + 3 * 508);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), header(2, 3));
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), "London");
  // The upgrade goes through the version-1 reading rules, so the stored alias "ignored" is
  // replaced by the address for good.
  EXPECT_EQ(back[1].GetVornAddrAlias(), "old@example.org");
  EXPECT_EQ(back[2].GetVornAddrAlias(), "New");

  // A file that is no book stays as it is.
  writeFile(p, std::string_view("#Name,Email Address\r\n"));
  EXPECT_EQ(CVornAddrBook::AddToAddressBook(&added), 0);
  EXPECT_EQ(readText(p), "#Name,Email Address\r\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"The file \"" + p + "\" is not the Telvora Address Book"});

  // A book whose folder is missing cannot be opened.
  setBookValue(vornaddrbook::kPersonalFileValue, path("gone/personal.tfb"));
  // Unlike reading and writing by path, this box names no file.
  EXPECT_EQ(CVornAddrBook::AddToAddressBook(&added), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Cannot open address book"});
}

// An append has to bring the counts and the file's length into agreement first; otherwise the new
// record would be read as part of something else. What the old counts covered and the file still
// holds is kept, and what they did not cover is dropped.
TEST_F(Book, AppendingToADamagedBookKeepsItsRecordsInStep) {
  const std::string p = path("personal.tfb");
  setBookValue(vornaddrbook::kPersonalFileValue, p);
  auto cutRecord = [](const ABRECORD_V2& r, size_t bytes) {
    return Bytes(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + bytes);
  };
  auto joined = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The header names 2 entries but one record follows. Simply raising the count to 3 would leave
  // the book damaged after the append.
  Bytes whole = header(2, 2);
  appendRaw(whole, g3Record("1", "2", "3", "Whole"));
  // With the count merely raised from 0 to 1, a reader would find Uncounted in the first place and
  // not reach New.
  Bytes uncounted = header(2, 0);
  appendRaw(uncounted, g3Record("1", "2", "3", "Uncounted"));
  Bytes negative = header(2, -3);
  appendRaw(negative, g3Record("1", "2", "3", "Uncounted"));
  Bytes team = header(2, 1);
  ABRECORD_V2 list = record(ADDRTYPE_PDL);
  putText(list.szAlias, "Team");
  // Two members are missing. If the count stayed at 3, the appended entry would be swallowed as
  // the list's second member.
  list.nMemberCount = 3;
  appendRaw(team, list);
  appendRaw(team, g3Record("1", "2", "3", "Member"));
  struct {
    const char* shape;
    Bytes bytes;
    std::vector<std::string> aliases;  // read back after the append
  } const cases[] = {
      {"a record cut short", joined(whole, cutRecord(ifaxRecord("Cut short", "u", "example.com"), 240)),
       {"Whole", "Cut short", "New"}},
      {"a count beyond the records", whole, {"Whole", "New"}},
      {"a record no count covers", uncounted, {"New"}},
      {"a negative count", negative, {"New"}},
      {"a list short of members", team, {"Team", "New"}},
  };
  CVornAddr added = g3("New");
  for (const auto& c : cases) {
    writeFile(p, c.bytes);
    ASSERT_EQ(CVornAddrBook::AddToAddressBook(&added), 1) << c.shape;
    CVornAddrArray back;
    ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1) << c.shape;
    std::vector<std::string> aliases;
    for (const auto& a : back) aliases.push_back(a.GetVornAddrAlias());
    EXPECT_EQ(aliases, c.aliases) << c.shape;
    // Covers the append and the read alike: the repair itself is not announced, and no damage is
    // left to report.
    EXPECT_TRUE(boxes().empty()) << c.shape << ": the book is whole again";
  }
}

TEST_F(Book, SettingsNameTheBooksWithTheirDefaults) {
  vornaddrbook::BookSettings s = vornaddrbook::readBookSettings();
  EXPECT_EQ(s.personalName, "Personal Telvora Address Book");
  EXPECT_EQ(s.personalFile, plat::path::systemFolder() + "/TLVXNMAB.TFB");
  EXPECT_EQ(s.globalName, "Global Telvora Address Book");
  // The global book has a default name but no default path, so an empty path means that none is
  // set.
  EXPECT_EQ(s.globalFile, "");

  // Empty strings are stored here, which differs from having no value at all, yet both must lead
  // to the personal defaults.
  setBookValue(vornaddrbook::kPersonalNameValue, "");
  setBookValue(vornaddrbook::kPersonalFileValue, "");
  setBookValue(vornaddrbook::kGlobalNameValue, "Company book");
  setBookValue(vornaddrbook::kGlobalFileValue, "/srv/books/company.tfb");
  s = vornaddrbook::readBookSettings();
  EXPECT_EQ(s.personalName, "Personal Telvora Address Book") << "an empty value counts as absent";
  EXPECT_EQ(s.personalFile, plat::path::systemFolder() + "/TLVXNMAB.TFB");
  EXPECT_EQ(s.globalName, "Company book");
  EXPECT_EQ(s.globalFile, "/srv/books/company.tfb");
  EXPECT_EQ(vornaddrbook::legacyEncoding(), plat::text::Encoding::Windows1252);

  // The code page as a number or as its text; anything else is 1252.
  plat::registry::Key key;
  plat::registry::Key::open(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, key);
  // Stores the value as a number where the next step stores a string under the same name, so the
  // reader has to accept either registry type.
  key.setDword(vornaddrbook::kLegacyCodePageValue, 932);
  EXPECT_EQ(vornaddrbook::legacyEncoding(), plat::text::Encoding::ShiftJis);
  key.setString(vornaddrbook::kLegacyCodePageValue, "1252");
  EXPECT_EQ(vornaddrbook::legacyEncoding(), plat::text::Encoding::Windows1252);
  key.setString(vornaddrbook::kLegacyCodePageValue, "koi8");
  EXPECT_EQ(vornaddrbook::legacyEncoding(), plat::text::Encoding::Windows1252);
}

}  // namespace booktest
