// The older address-book format: which files are old books, and the
// entries their records give.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include "old_book.h"
#include "old_book_support.h"

namespace {

using oldbooktest::oldBook;

// Turns an entry into one line so that a case's whole result compares as strings. The G3 form is
// tried first, then Internet fax; an entry that gives neither reads "other".
std::string describe(const CVornAddr& e) {
  G3ADDR g3;
  IFAXADDR ifax;
  if (e.GetG3Addr(g3))
    return "G3 " + g3.alias + "|" + g3.countryCode + "|" + g3.areaCode + "|" + g3.localPhone + "|" + g3.destAddress;
  if (e.GetIFaxAddr(ifax)) return "IFAX " + ifax.alias + "|" + ifax.email;
  return "other";
}

// The whole list is compared, so a dropped, extra or reordered entry fails. Count and data bound
// each other: a count of 5 over one record gives one entry, and so does a count of 1 over two
// records. The byte 0xE9 in a name must come out as the UTF-8 pair C3 A9.
TEST(OldBook, RecordsBecomeEntries) {
  // That is 67 characters, so decoding has to stop at the record's edge instead of looking for a
  // zero byte.
  const std::string longDomain(336 - 269, 'd');  // runs to the record's end, no terminator
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> entries;
  } cases[] = {
      {"a fax and an Internet-fax record",
       oldBook(2, {{0, "Head Office", "81", "3", "55512345"}, {7, "scanner", "branch.example", "", ""}}),
       {"G3 Head Office|81|3|55512345|", "IFAX scanner|scanner@branch.example"}},
      {"a domain running to the record's end",
       oldBook(1, {{1, "fax", longDomain, "", ""}}),
       {"IFAX fax|fax@" + longDomain}},
      {"fields filled to their width",
       oldBook(1, {{0, std::string(260, 'n'), std::string(20, '1'), std::string(20, '2'), std::string(27, '3')}}),
       {"G3 " + std::string(260, 'n') + "|" + std::string(20, '1') + "|" + std::string(20, '2') + "|" +
        std::string(27, '3') + "|"}},
      {"the end of the file ends the records", oldBook(5, {{0, "One", "1", "2", "3"}}, 100), {"G3 One|1|2|3|"}},
      {"the header's count ends the records",
       oldBook(1, {{0, "One", "1", "2", "3"}, {0, "Two", "1", "2", "3"}}),
       {"G3 One|1|2|3|"}},
      {"a negative count", oldBook(-1, {{0, "One", "1", "2", "3"}}), {}},
      {"only a header", std::vector<uint8_t>(32, 0), {}},
      {"an 8-bit name", oldBook(1, {{0, "Caf\xE9", "", "", ""}}), {"G3 Caf\xC3\xA9||||"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    for (const CVornAddr& e : bookkeeper::decodeOldBook(c.bytes)) got.push_back(describe(e));
    EXPECT_EQ(got, c.entries);
  }
}

class OldBookFiles : public testkit::SuiteRootTest {};

// Three zero bytes are too few to count as the marker. The version-1 and version-2 texts are built
// with an explicit length of 8, since the plain literal would end at its first zero byte.
TEST_F(OldBookFiles, OnlyAFileStartingWithZeroIsOld) {
  struct Case {
    const char* what;
    std::string bytes;
    bool old;
  } cases[] = {
      {"marker 0", std::string(4, '\0') + "rest", true},
      {"a version-1 book", std::string("\x01\0\0\0\0\0\0\0", 8), false},
      {"a version-2 book", std::string("\x02\0\0\0\0\0\0\0", 8), false},
      {"three bytes", std::string(3, '\0'), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = rootPath("book.tfb");
    // All cases reuse one path, so a failed write must stop the test: the next check would read
    // the previous case's bytes.
    ASSERT_TRUE(testkit::writeFile(file, c.bytes));
    EXPECT_EQ(bookkeeper::isOldBook(file), c.old);
  }
  // A file that does not exist is answered with false, like one that is not an old book.
  EXPECT_FALSE(bookkeeper::isOldBook(rootPath("missing.tfb")));
}

}  // namespace
