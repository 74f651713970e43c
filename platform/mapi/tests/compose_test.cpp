// MAPISendDocuments through MAPI32.so, with a recording script as the mail
// composer: one "--attach <file>" pair a file, exactly as given (no shell
// sees a name), and the composer's outcome as the Simple MAPI result.
#include <gtest/gtest.h>

#include <plat/library.h>
#include <plat/mapi.h>
#include <plat/mapi_profile.h>
#include <plat/registry.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <testkit/fixture.h>
#include <testkit/suite_root.h>

namespace {

namespace pm = plat::mapi;

// Every test sends through the loaded library and judges it by two things: the result code and the
// lines the script left in record_.
class ComposeDocuments : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    send_ = lib_.function<pm::LPMAPISENDDOCUMENTS>("MAPISendDocuments");
    ASSERT_TRUE(send_);
    record_ = rootPath("composer.args");
    // Exit code 0 is the default; a test that wants another outcome sets its own composer
    // afterwards.
    setComposer(writeComposer(0));
  }

  // A composer that writes each argument on a line of its own and exits
  // with `code`.
  std::string writeComposer(int code) {
    // The script file is replaced at each call, but the script appends to the record, so several
    // runs in one test add up there.
    std::string script = rootPath("composer.sh");
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record_ << "'; done\n"
                          << "printf 'END\\n' >> '" << record_ << "'\nexit " << code << "\n";
    ::chmod(script.c_str(), 0755);
    return script;
  }
  static void setComposer(const std::string& program) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::CurrentUser, pm::kMailKey, key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Composer", program), plat::registry::Result::Ok);
  }
  // A record that was never written reads as an empty list. A composer started without arguments
  // still leaves END, so the two cases can be told apart.
  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string file(const std::string& name) {
    std::string path = rootPath(name);
    std::ofstream(path) << "page";
    return path;
  }
  // The function takes writable C strings, hence the copies with their own terminating null; an
  // empty list is passed as "" and not as a null pointer.
  pm::ULONG send(const std::string& paths, const char* delimiter = ";") {
    std::vector<char> p(paths.begin(), paths.end());
    p.push_back(0);
    std::vector<char> d(delimiter, delimiter + std::strlen(delimiter) + 1);
    return send_(0, d.data(), p.data(), nullptr, 0);
  }

  std::string record_;

 private:
  plat::Library lib_ = plat::Library::load("MAPI32.DLL");
  pm::LPMAPISENDDOCUMENTS send_ = nullptr;
};

TEST_F(ComposeDocuments, EachFileIsOneAttachmentPassedAsItStands) {
  std::string a = file("Report 1.tif");
  // A shell that expanded this name would run touch and create the file pwned, in its working
  // directory, so the relative path is looked up too.
  std::string b = file("$(touch pwned) `id`.tif");
  ASSERT_EQ(send(a + ";" + b), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"--attach", a, "--attach", b, "END"}));
  EXPECT_FALSE(std::filesystem::exists(rootPath("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ComposeDocuments, AnEmptyListOpensAMailWithoutAttachments) {
  ASSERT_EQ(send(""), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"END"}));
}

TEST_F(ComposeDocuments, TheDelimiterIsTheCallersAndEmptyItemsAreSkipped) {
  // The semicolon belongs to the name and must survive because the caller passes "|".
  std::string a = file("a;b.tif");
  std::string b = file("c.tif");
  // Splitting gives a, an empty item, b and another empty item; two attachments remain.
  ASSERT_EQ(send(a + "||" + b + "|", "|"), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"--attach", a, "--attach", b, "END"}));
}

TEST_F(ComposeDocuments, AMissingFileStartsNoComposer) {
  // The first file exists, so an empty record shows that the whole list is checked before the
  // composer starts.
  std::string a = file("a.tif");
  EXPECT_EQ(send(a + ";" + rootPath("gone.tif")), pm::MAPI_E_ATTACHMENT_NOT_FOUND);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(ComposeDocuments, TheComposersOutcomeIsTheResult) {
  struct Case {
    int exitCode;
    pm::ULONG result;
  };
  // Exit codes 2 and 5 have results of their own; 3 and 4 both end as the general failure.
  for (Case c : {Case{2, pm::MAPI_E_ATTACHMENT_NOT_FOUND}, Case{5, pm::MAPI_E_ATTACHMENT_OPEN_FAILURE},
                 Case{3, pm::MAPI_E_FAILURE}, Case{4, pm::MAPI_E_FAILURE}}) {
    setComposer(writeComposer(c.exitCode));
    EXPECT_EQ(send(file("a.tif")), c.result) << c.exitCode;
  }
  // A composer that cannot be started gives that same general failure.
  setComposer(rootPath("no-such-composer"));
  EXPECT_EQ(send(file("a.tif")), pm::MAPI_E_FAILURE);
}

}  // namespace
