// The client's registry values and the typed address checks.
#include <gtest/gtest.h>

#include <telvora/AddressChecks.h>
#include <telvora/Settings.h>

#include <testkit/suite_root.h>

namespace {

namespace reg = plat::registry;

TEST(ClientSettings, TextsFitTheirBufferAndNumbersAre32Bit) {
  testkit::TempRoot root;
  reg::Key key = telvora::OpenClientKey();
  ASSERT_TRUE(key.valid());
  ASSERT_TRUE(telvora::WriteText(key, "Default Gateway Name", "Main"));
  reg::Value v;
  ASSERT_EQ(key.query("Default Gateway Name", v), reg::Result::Ok);
  EXPECT_EQ(v.type, reg::Type::String);
  EXPECT_EQ(v.data.size(), 4u);  // no terminator

  std::string out = "old";
  // The 21 passed below counts one place beyond the text: 20 characters are read, 21 are refused.
  ASSERT_TRUE(telvora::WriteText(key, "PIN", std::string(20, '1')));
  EXPECT_TRUE(telvora::ReadText(key, "PIN", 21, out));
  ASSERT_TRUE(telvora::WriteText(key, "PIN", std::string(21, '1')));
  // Set back to a known text, so the check after the refused read shows that `out` was left
  // untouched.
  out = "old";
  EXPECT_FALSE(telvora::ReadText(key, "PIN", 21, out));
  EXPECT_EQ(out, "old");
  // The same name now holds a number; a text read refuses it instead of converting it.
  key.setDword("PIN", 5);
  EXPECT_FALSE(telvora::ReadText(key, "PIN", 21, out));

  // Clearing keeps the values present: a text becomes a single zero byte, which reads back as an
  // empty text, and PINLocation becomes 0.
  telvora::ClearDefaultGatewayValues(key);
  ASSERT_EQ(key.query("Default Gateway Name", v), reg::Result::Ok);
  EXPECT_EQ(v.data, std::vector<uint8_t>{0});
  ASSERT_TRUE(telvora::ReadText(key, "Default Gateway Distance Dial", 21, out));
  EXPECT_EQ(out, "");
  // Starts at 9 so that the 0 below must come from the read.
  uint32_t n = 9;
  ASSERT_TRUE(telvora::ReadNumber(key, "PINLocation", n));
  EXPECT_EQ(n, 0u);

  // After C++ unescaping the first path begins with two backslashes and the second with one; two
  // are needed to count as UNC.
  for (auto [path, unc] : {std::pair{"\\\\srv\\share\\db.gwd", true}, {"\\srv\\db.gwd", false},
                           {"C:\\db.gwd", false}, {"", false}}) {
    EXPECT_EQ(telvora::IsUncPath(path), unc) << path;
  }
}

TEST(ClientSettings, SendOptions) {
  testkit::TempRoot root;
  // 7 is neither expected result, so the zeros below prove that a failed read still writes both
  // outputs.
  int show = 7, resolved = 7;
  EXPECT_FALSE(telvora::ReadSendOptions(show, resolved));
  EXPECT_EQ(show, 0);
  EXPECT_EQ(resolved, 0);
  reg::Key key = telvora::OpenClientKey();
  key.setDword("ShowEmailClient", 1);
  EXPECT_FALSE(telvora::ReadSendOptions(show, resolved));  // the second is missing
  EXPECT_EQ(show, 1);
  key.setDword("SendResolvedEmailAddress", 1);
  EXPECT_TRUE(telvora::ReadSendOptions(show, resolved));
  EXPECT_EQ(resolved, 1);
}

TEST(TypedAddress, ChecksInOrderWithTheirFields) {
  testkit::TempRoot root;
  using F = telvora::AddressField;
  // `in` lists alias, the kind (true for a telephone address), country, area, local number, name
  // and domain. A row with several faults shows the order of the checks: the first one lacks an
  // alias and is complete otherwise.
  struct Case {
    telvora::TypedAddress in;
    int code;
    F focus;
    bool select;
  } cases[] = {
      {{"", true, "49", "89", "1", "", ""}, 6, F::Alias, false},
      {{"A", true, "49", "89", "", "fax", "x.example"}, 8, F::Local, false},
      {{"A", true, "", "89", "1", "", ""}, 10, F::Country, false},
      {{"A", true, "49", "", "1", "", ""}, 7, F::Area, false},
      {{"A", false, "", "", "", "", "x.example"}, 9, F::Name, false},
      {{"A", false, "", "", "", "f ax", "x.example"}, 11, F::Name, true},
      {{"A", false, "", "", "", "fax", ""}, 5, F::Domain, false},
      {{"A", false, "", "", "", "fax", "x .example"}, 11, F::Domain, true},
      {{"A", false, "", "", "", "fax", ".example"}, 12, F::Domain, true},
      {{"A", false, "", "", "", "fax", "example."}, 12, F::Domain, true},
      {{"A", false, "", "", "", "fax", "example"}, 12, F::Domain, true},
      {{"A", false, "", "", "", "fax", "a.b"}, 0, F::None, false},
  };
  // No client codes are stored yet, so the rows with an empty country or area end in 10 and 7.
  for (Case& c : cases) {
    CVornAddr out;
    const telvora::AddressCheck r = telvora::BuildTypedAddress(c.in, out);
    EXPECT_EQ(r.code, c.code) << c.in.alias << "/" << c.in.name << "/" << c.in.domain;
    EXPECT_EQ(r.focus, c.focus) << c.code;
    EXPECT_EQ(r.selectAll, c.select) << c.code;
  }

  // Empty codes take the client's own; a built address of each kind.
  reg::Key key = telvora::OpenClientKey();
  // Stored after the table has run: from here on an empty country or area is filled in instead of
  // refused.
  telvora::WriteText(key, "CountryCode", "49");
  telvora::WriteText(key, "AreaCode", "89");
  telvora::TypedAddress g3{"Munich", true, "", "", "123", "", ""};
  CVornAddr out;
  ASSERT_EQ(telvora::BuildTypedAddress(g3, out).code, 0);
  G3ADDR v;
  ASSERT_TRUE(out.GetG3Addr(v));
  EXPECT_EQ(v.countryCode, "49");
  EXPECT_EQ(v.areaCode, "89");
  EXPECT_EQ(v.localPhone, "123");
  EXPECT_EQ(v.alias, "Munich");
  telvora::TypedAddress ifax{"Office", false, "", "", "", "fax", "office.example"};
  // The same `out` takes the second address, so building has to replace the telephone address it
  // held.
  ASSERT_EQ(telvora::BuildTypedAddress(ifax, out).code, 0);
  EXPECT_EQ(out.GetVornAddrEmailString(), "fax@office.example");
  EXPECT_EQ(out.GetVornAddrAlias(), "Office");

  // 12 is a code from the table above; 14 is not among them and gets the general text.
  EXPECT_STREQ(telvora::AddressErrorText(12), "Invalid Domain Name was entered.");
  EXPECT_STREQ(telvora::AddressErrorText(14), "Unknown Error.");
}

TEST(TypedAddress, DatabaseSelection) {
  testkit::TempRoot root;
  EXPECT_EQ(telvora::DatabaseSelectionProblem(), "");  // nothing stored
  reg::Key key = telvora::OpenClientKey();
  key.setDword("UseGatewayDatabase", 51);
  EXPECT_EQ(telvora::DatabaseSelectionProblem(), "Please select a database server and gateway database.");
  // The path itself names srv, yet the problem remains: the server is looked for in its own value.
  telvora::WriteText(key, "Gateway Database", "\\\\srv\\gw\\test.gwd");
  EXPECT_EQ(telvora::DatabaseSelectionProblem(), "Please select a database server.");
  telvora::WriteText(key, "Server", "srv");
  EXPECT_EQ(telvora::DatabaseSelectionProblem(), "");
  // An empty database text counts as not selected, although the value exists.
  telvora::WriteText(key, "Gateway Database", "");
  EXPECT_EQ(telvora::DatabaseSelectionProblem(), "Please select a gateway database.");
  // The database text is still empty here; with 153 stored it is no longer asked for.
  key.setDword("UseGatewayDatabase", 153);
  EXPECT_EQ(telvora::DatabaseSelectionProblem(), "");
}

}  // namespace
