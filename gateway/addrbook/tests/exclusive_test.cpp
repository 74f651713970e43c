// Books are opened with no sharing: while another process holds one, every
// file function fails with its message, and works again once it lets go.
#include <chrono>
#include <functional>

#include <plat/file.h>
#include <plat/registry.h>

#include <testkit/addrbook_fixture.h>
#include <testkit/tools.h>

namespace booktest {
using Exclusive = BookTest;

// The holder program, holding `path` open for reading with a share mode
// until its input ends.
class HolderProcess {
 public:
  HolderProcess(const std::string& path, const char* share) {
    EXPECT_TRUE(holder_.start({BOOK_HOLDER, path, share}));
    held_ = holder_.readLine(std::chrono::seconds(20)) == "held";
  }
  bool held() const { return held_; }
  void release() {
    holder_.closeInput();
    holder_.wait(std::chrono::seconds(20));
  }

 private:
  testkit::ToolProcess holder_;
  bool held_ = false;
};

TEST_F(Exclusive, EveryFileFunctionFailsWhileAnotherProcessHoldsTheBook) {
  const std::string book = path("held.tfb");
  const std::string csv = path("held.csv");
  CVornAddrArray entries{g3("Held")};
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(book.c_str(), entries), 1);
  ASSERT_EQ(CVornAddrBook::ExportAddrBookToCSV(entries, csv.c_str()), 1);
  const Bytes bookBefore = readFile(book);
  const std::string csvBefore = readText(csv);
  plat::registry::Key key;
  plat::registry::Key::create(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, key);
  key.setString(vornaddrbook::kPersonalFileValue, book);

  {
    // Even a holder that lets others read keeps these functions out: they
    // share nothing themselves.
    HolderProcess holder(book, "read");
    ASSERT_TRUE(holder.held());
    HolderProcess csvHolder(csv, "read");
    ASSERT_TRUE(csvHolder.held());
    CVornAddrArray back;
    CVornAddr more = g3("More");
    EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(1, book.c_str()), 0);
    EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(0, book.c_str()), 0);
    EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(book.c_str(), back), 0);
    EXPECT_EQ(CVornAddrBook::WriteAddrBookFile(book.c_str(), {g3("Other")}), 0);
    EXPECT_EQ(CVornAddrBook::AddToAddressBook(&more), 0);
    EXPECT_EQ(CVornAddrBook::ExportAddrBookToCSV(entries, csv.c_str()), 0);
    EXPECT_EQ(CVornAddrBook::ImportCSVAddrBook(back, csv.c_str()), 0);
    const std::string cannotBook = "Cannot open address book \"" + book + "\"";
    const std::string cannotCsv = "Cannot open address book \"" + csv + "\"";
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{cannotBook, cannotBook, "Cannot open address book", cannotCsv, cannotCsv}));
    EXPECT_EQ(readFile(book), bookBefore);
    EXPECT_EQ(readText(csv), csvBefore);
  }

  // Let go, everything works again.
  CVornAddrArray back;
  EXPECT_EQ(CVornAddrBook::IsValidVornAddrBookFile(1, book.c_str()), 1);
  EXPECT_EQ(CVornAddrBook::ReadVornAddrBookFile(book.c_str(), back), 1);
  EXPECT_EQ(CVornAddrBook::ImportCSVAddrBook(back, csv.c_str()), 1);
  CVornAddr more = g3("More");
  EXPECT_EQ(CVornAddrBook::AddToAddressBook(&more), 1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Exclusive, EveryFunctionLetsGoOfItsFile) {
  // After each call, on success and on failure alike, another process can
  // hold the file with no sharing at all.
  const std::string book = path("free.tfb");
  const std::string csv = path("free.csv");
  const std::string foreign = path("foreign.tfb");
  writeFile(foreign, std::string_view("not a book"));
  writeFile(path("bad.csv"), std::string_view("x,,,,,G3\r\n"));
  plat::registry::Key key;
  plat::registry::Key::create(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, key);
  key.setString(vornaddrbook::kPersonalFileValue, book);
  CVornAddrArray back;
  CVornAddr more = g3("More");
  struct {
    const char* what;
    std::function<int()> call;
    std::string file;
  } const calls[] = {
      {"make", [&] { return CVornAddrBook::IsValidVornAddrBookFile(0, book.c_str()); }, book},
      {"write", [&] { return CVornAddrBook::WriteAddrBookFile(book.c_str(), {g3("A")}); }, book},
      {"append", [&] { return CVornAddrBook::AddToAddressBook(&more); }, book},
      {"read", [&] { return CVornAddrBook::ReadVornAddrBookFile(book.c_str(), back); }, book},
      {"check", [&] { return CVornAddrBook::IsValidVornAddrBookFile(1, book.c_str()); }, book},
      {"read foreign", [&] { return 1 - CVornAddrBook::ReadVornAddrBookFile(foreign.c_str(), back); }, foreign},
      {"export", [&] { return CVornAddrBook::ExportAddrBookToCSV({g3("A")}, csv.c_str()); }, csv},
      {"import", [&] { return CVornAddrBook::ImportCSVAddrBook(back, csv.c_str()); }, csv},
      {"import bad", [&] { return 1 - CVornAddrBook::ImportCSVAddrBook(back, path("bad.csv").c_str()); },
       path("bad.csv")},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 1);
    HolderProcess other(c.file, "none");
    EXPECT_TRUE(other.held());
  }
  EXPECT_EQ(boxes().size(), 2u);  // the foreign book and the bad line
}

}  // namespace booktest
