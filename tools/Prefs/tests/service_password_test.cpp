// The service password's stored forms: the older Base64 text, the salted
// hash (checked against the system's mkpasswd), and values in neither form.
#include <prefs/service_password.h>

#include <gtest/gtest.h>
#include <testkit/tools.h>

#include <string>

namespace {

using prefs::CMfpBase64;
using prefs::CServicePassword;

TEST(Base64, DecodesTheStandardAlphabetAndRefusesTheRest) {
  struct Case {
    const char* text;
    int count;
    const char* bytes;
  };
  const Case cases[] = {
      {"", 0, ""},          {"TUZQ", 3, "MFP"},  {"TUY=", 2, "MF"}, {"TQ==", 1, "M"},
      {"Kz8+Lw==", 4, "+?>/"}, {"TUZ", -1, ""},  {"TU=Q", -1, ""},  {"T*ZQ", -1, ""},
      {"====", -1, ""},     {"TQ==TUZQ", -1, ""},
  };
  for (const Case& c : cases) {
    std::string out = "left over";
    EXPECT_EQ(CMfpBase64::Decode(c.text, out), c.count) << c.text;
    if (c.count >= 0) EXPECT_EQ(out, std::string(c.bytes, c.count)) << c.text;
    else EXPECT_EQ(out, "") << c.text;
  }
}

TEST(ServicePassword, EachFormOpensForItsPasswordOnly) {
  struct Case {
    const char* what;
    CServicePassword reference;
    const char* right;  // null: no password opens it
  };
  const Case cases[] = {
      {"the default", CServicePassword::Default("MFP"), "MFP"},
      {"the older form", CServicePassword::Stored("TEVHQUNZ"), "LEGACY"},
      {"no default", CServicePassword::Default(""), nullptr},
      {"neither form", CServicePassword::Stored("not a password!"), nullptr},
      {"a broken hash", CServicePassword::Stored("$y$j9T$broken"), nullptr},
  };
  for (const Case& c : cases) {
    for (const char* typed : {"", "MFP", "mfp", "LEGACY", "LEGAC", "LEGACYX"})
      EXPECT_EQ(c.reference.Verify(typed), c.right && std::string(typed) == c.right) << c.what << ": " << typed;
  }
}

// mkpasswd's yescrypt hash of `password` (a salt of its own); empty when
// the tool is not there.
std::string Mkpasswd(const std::string& password) {
  const testkit::ToolRun run = testkit::runTool({"mkpasswd", "-m", "yescrypt", password});
  if (!run.ok()) return {};
  std::string out = run.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(ServicePassword, TheHashIsSaltedYescryptAsMkpasswdMakesIt) {
  const std::string hash = CServicePassword::Hash("Service 1"), again = CServicePassword::Hash("Service 1");
  ASSERT_TRUE(hash.starts_with("$y$j9T$")) << hash;
  EXPECT_NE(hash, again);
  EXPECT_TRUE(CServicePassword::Stored(hash).Verify("Service 1"));
  EXPECT_FALSE(CServicePassword::Stored(hash).Verify("Service 2"));
  EXPECT_FALSE(CServicePassword::Stored(hash).Verify(""));

  // The stored form is the one the system's tool makes: its hash opens for
  // its password only.
  const std::string tool = Mkpasswd("Service 1");
  if (tool.empty()) GTEST_SKIP() << "mkpasswd (package whois) is not installed";
  EXPECT_TRUE(tool.starts_with("$y$j9T$")) << tool;
  EXPECT_EQ(tool.size(), hash.size());
  EXPECT_TRUE(CServicePassword::Stored(tool).Verify("Service 1"));
  EXPECT_FALSE(CServicePassword::Stored(tool).Verify("Service"));
}

}  // namespace
