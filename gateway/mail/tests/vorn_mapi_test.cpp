// The gateway mail service: address forms, the resolve list from the
// personal and global books, the gateway address of telephone-fax numbers
// from a real gateway database server with the default-gateway fallback
// and its boxes, and the fax and manager mails through a real mail server.
#include <gtest/gtest.h>

#include <plat/mapi_profile.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmapi/VornMapi.h>

#include <thread>

#include <testkit/storeclient_fixture.h>
#include <testkit/mapi_test_support.h>
#include <testkit/suite_root.h>

namespace {

namespace pm = plat::mapi;
namespace reg = plat::registry;
namespace box = plat::ui;
using plat::ui::script::Script;

// Calling this creates the key if it is absent, and BeginResolve answers differently once the key
// exists, so a test of the missing key must run before the first call.
reg::Key bookKey() {
  reg::Key key;
  reg::Key::create(reg::Hive::LocalMachine, vornaddrbook::kBookKey, key);
  return key;
}

// The alias comes first here but second in SetIFaxAddr; swapping the two strings would still
// compile.
CVornAddr ifax(const char* alias, const char* email) {
  CVornAddr a;
  a.SetIFaxAddr(email, alias);
  return a;
}

// The alias comes first here, while SetG3Addr takes it after the three number parts.
CVornAddr g3(const char* alias, const char* country, const char* area, const char* number) {
  CVornAddr a;
  a.SetG3Addr(country, area, number, alias, "");
  return a;
}

TEST(VornMapiAddresses, AddressFormsByKind) {
  testkit::TempRoot root;
  CVornMapi service;
  // The number is padded with zeros to at least three digits, so 7 becomes 007, while 1234 keeps
  // its four digits and is not cut.
  EXPECT_EQ(service.BuildDestADEmailAddr(7, "relay", "gw.example"), "relay#*007@gw.example");
  EXPECT_EQ(service.BuildDestADEmailAddr(1234, "relay", "gw.example"), "relay#*1234@gw.example");
  // The old text shows that the result is replaced and not appended to.
  std::string out = "old";
  EXPECT_EQ(service.BuildDestIFaxAddr("fax", "office.example", out), 1);
  EXPECT_EQ(out, "fax@office.example");

  CVornAddr machine = ifax("Office", "fax@office.example");
  EXPECT_EQ(service.BuildDestAddr(machine), 1);
  EXPECT_EQ(machine.GetVornAddrEmailString(), "fax@office.example");
  CVornAddr list;
  // A distribution list is accepted as a whole and keeps its member; it gets no gateway question
  // here because its one member is an internet fax machine.
  list.SetPDLAddr("Team", CVornAddrPtrArray{&machine});
  EXPECT_EQ(service.BuildDestAddr(list), 1);
  EXPECT_EQ(list.GetPDLMemberCount(), 1);
  // The cast makes an address of a kind for which BuildDestAddr has no form, which is answered
  // with 0 instead of a half-built address.
  CVornAddr none(static_cast<eADDRTYPE>(2));
  EXPECT_EQ(service.BuildDestAddr(none), 0);
}

TEST(VornMapiResolve, PersonalThenGlobalBookWithAliasesMatchedWithoutCase) {
  testkit::TempRoot root;
  CVornMapi service;
  // This has to come before bookKey(), which would create the key whose absence is tested.
  EXPECT_EQ(service.BeginResolve(), 0);  // no key
  std::string typed = "Office";
  CVornAddr result = ifax("untouched", "u@u.example");
  // With no resolve list loaded the lookup fails quietly, so callers need not check BeginResolve
  // first to avoid a false match.
  EXPECT_EQ(service.ResolveAlias(typed, result), 0);

  reg::Key key = bookKey();
  // No personal book named: the default book is made and named.
  EXPECT_EQ(service.BeginResolve(), 1);
  // The service writes the default file name back to the registry, so a later BeginResolve finds a
  // named book.
  std::string named;
  key.queryString(vornaddrbook::kPersonalFileValue, named);
  EXPECT_EQ(named, vornaddrbook::defaultPersonalBookFile());
  EXPECT_TRUE(plat::path::exists(named));

  const std::string personal = root.at("personal.tfb"), global = root.at("global.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(
      personal.c_str(), {ifax("Office", "fax@office.example"), ifax("Home", "fax@home.example")}));
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(global.c_str(), {ifax("Branch", "fax@branch.example")}));
  // The blanks around the path must be trimmed, or the book would not be found under this name.
  key.setString(vornaddrbook::kPersonalFileValue, "  " + personal + " ");
  key.setString(vornaddrbook::kGlobalFileValue, global);
  // A second BeginResolve without an EndResolve between loads the newly named books.
  ASSERT_EQ(service.BeginResolve(), 1);
  typed = "OFFICE";
  ASSERT_EQ(service.ResolveAlias(typed, result), 1);
  EXPECT_EQ(result.GetVornAddrEmailString(), "fax@office.example");
  typed = "branch";
  ASSERT_EQ(service.ResolveAlias(typed, result), 1);
  // The alias comes back as the book spells it, not as it was typed.
  EXPECT_EQ(result.GetVornAddrAlias(), "Branch");
  typed = "Nobody";
  EXPECT_EQ(service.ResolveAlias(typed, result), 0);
  // A failed lookup leaves the result of the one before, so the return value has to be checked
  // before the result is used.
  EXPECT_EQ(result.GetVornAddrAlias(), "Branch");
  // EndResolve drops the list: "Office", found a moment ago, is no longer resolved.
  service.EndResolve();
  typed = "Office";
  EXPECT_EQ(service.ResolveAlias(typed, result), 0);

  // An unreadable personal book does not fall back to the default, and
  // the global book is then not read.
  key.setString(vornaddrbook::kPersonalFileValue, root.at("missing.tfb"));
  // The expected box must be queued before the call that raises it; the count of unanswered
  // entries at the end then proves that it appeared.
  Script script;
  script.messageBox(box::id::Ok, "Cannot open address book");
  EXPECT_EQ(service.BeginResolve(), 0);
  // "Branch" stands in the global book alone, so this miss shows that the global book was not
  // loaded either.
  typed = "Branch";
  EXPECT_EQ(service.ResolveAlias(typed, result), 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

// Telephone-fax numbers against a real gateway database server.
class VornMapiGatewayTest : public storeclient::testing::ServerFixture {
 protected:
  // The base fixture comes first because it provides the server and the database that the rest
  // fills. The one record serves country 49, area 89, the same codes as the sender's own, so
  // numbers there are local and those of country 33 have no gateway.
  void SetUp() override {
    ServerFixture::SetUp();
    reg::Key::create(reg::Hive::LocalMachine, storeclient::kGatewayKey, gateway_);
    gateway_.setDword("UseGatewayDatabase", 51);
    gateway_.setString("Server", "127.0.0.1");
    gateway_.setString("Gateway Database", "C:\\gw\\test.gwd");
    gateway_.setString("CountryCode", "49");
    gateway_.setString("AreaCode", "89");
    auto munich = gatedb::fixture::makeRecord(1, "munich", "munich.example", "49", "89");
    // These two texts become parts of the built address: text6 stands before the '#' and text1
    // directly before the number.
    gatedb::fixture::putText(munich.text1, sizeof munich.text1, "0");
    gatedb::fixture::putText(munich.text6, sizeof munich.text6, "relay");
    ASSERT_TRUE(gatedb::fixture::writeDatabase(db(), {munich}));
  }
  // Kept out of SetUp so that tests can first go through the case where this information is
  // missing. The values share a key with the database settings, and the service picks them up on
  // its next build.
  void setDefaultGateway() {
    gateway_.setString("Default Gateway Name", "Main");
    gateway_.setString("Default Gateway Password", "pw");
    gateway_.setString("Default Gateway Domain", "default.example");
    gateway_.setString("Default Gateway Country Code", "49");
    gateway_.setString("Default Gateway Area Code", "89");
    gateway_.setString("Default Gateway Local Dial", "0");
    gateway_.setString("Default Gateway Distance Dial", "9");
    gateway_.setString("InternatCode", "00");
    gateway_.setString("LongDistCode", "0");
    gateway_.setString("PIN", "");
    gateway_.setDword("PINLocation", 0);
  }
  reg::Key gateway_;
  CVornMapi service_;
};

// The recipient's name is part of the text, so a script entry with it fits just addresses with the
// alias "Paris".
constexpr const char* kNoGatewayForParis =
    "No Gateway is available for the recipient 'Paris' in the selected database.\n"
    "Do you like to use the Default Gateway to continue ?";

TEST_F(VornMapiGatewayTest, AServedNumberGetsItsGatewayAddress) {
  CVornAddr munich = g3("Munich", "49", "89", "123");
  ASSERT_EQ(service_.BuildDestAddr(munich), 1);
  // The pieces are "relay" from text6, '#', "0" from text1, the number 123, then the domain of the
  // record; country and area are left out for a local number.
  EXPECT_EQ(munich.GetVornAddrEmailString(), "relay#0123@munich.example");
  EXPECT_EQ(munich.GetVornAddrAlias(), "Munich");

  // Resolved by its alias from the personal book.
  const std::string personal = root_.at("personal.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), {g3("Munich Office", "49", "89", "77")}));
  bookKey().setString(vornaddrbook::kPersonalFileValue, personal);
  ASSERT_EQ(service_.BeginResolve(), 1);
  std::string typed = "munich office";
  CVornAddr result;
  ASSERT_EQ(service_.ResolveAlias(typed, result), 1);
  EXPECT_EQ(result.GetVornAddrEmailString(), "relay#077@munich.example");
}

// The steps build on each other: the missing default information is tested before
// setDefaultGateway, and the broken port and deleted database name come last because they are not
// restored.
TEST_F(VornMapiGatewayTest, TheDefaultGatewayFallbackAsksAndRetries) {
  Script script;
  std::string result = "old";
  // No gateway serves Paris; the user declines the default gateway.
  script.messageBox(box::id::No, kNoGatewayForParis);
  EXPECT_EQ(service_.BuildDestOrdinaryAddr("Paris", "33", "1", "789", result), 0);
  // A declined question clears the result, so no stale address from an earlier recipient can be
  // mailed.
  EXPECT_EQ(result, "");
  CVornAddr paris = g3("Paris", "33", "1", "789");
  script.messageBox(box::id::No, kNoGatewayForParis);
  EXPECT_EQ(service_.BuildDestAddr(paris), 0);
  EXPECT_EQ(paris.GetVornAddrEmailString(), "");

  // Yes, but there is no default gateway information: the warning follows
  // and the retry's code is the answer.
  script.messageBox(box::id::Yes, kNoGatewayForParis);
  script.messageBox(box::id::Ok, "Default gateway information is not available.");
  FaxDestinationAddress destination("33", "1", "789", "", "Paris");
  // Code 8 leads to the question about the recipient. After Yes the address is tried again with
  // the default gateway, and the code of that second try is returned in place of the 8.
  EXPECT_EQ(service_.CheckErrorAndTryDefaultGWOption(8, "Paris", &destination, result),
            static_cast<int>(FaxDestinationAddress::kNoDefaultGateway));

  // Yes with default gateway information: its address.
  setDefaultGateway();
  script.messageBox(box::id::Yes, kNoGatewayForParis);
  ASSERT_EQ(service_.BuildDestOrdinaryAddr("Paris", "33", "1", "789", result), 1);
  // The comparison starts at the '@' because the domain alone tells the default gateway from the
  // one in the database.
  EXPECT_EQ(result.substr(result.find('@')), "@default.example");

  // Code 1 warns alone; codes without a box come back as they are.
  script.messageBox(box::id::Ok, "Default gateway information is not available.");
  // Code 1 already stands for the missing default gateway information, so there is nothing left to
  // offer: a warning, no retry, and the same code back.
  EXPECT_EQ(service_.CheckErrorAndTryDefaultGWOption(1, "x", &destination, result), 1);
  EXPECT_EQ(service_.CheckErrorAndTryDefaultGWOption(5, "x", &destination, result), 5);

  // No connection to the server, and no database selected.
  reg::Key client;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, storeclient::kClientKey, client), reg::Result::Ok);
  // Port 1 leads the client away from the test server, which makes the connection fail while the
  // database name is still set.
  client.setDword("RequestPort", 1);
  script.messageBox(box::id::No, "unable to establish connection with the Telvora Gateway Server.\nWould you like");
  EXPECT_EQ(service_.BuildDestOrdinaryAddr("Munich", "49", "89", "1", result), 0);
  // The port is still wrong here, yet the question is about the database: a missing name is
  // noticed before a connection is tried.
  gateway_.deleteValue("Gateway Database");
  script.messageBox(box::id::No, "No gateway database is selected.\nDo you want to use default gateway information ?");
  EXPECT_EQ(service_.BuildDestOrdinaryAddr("Munich", "49", "89", "1", result), 0);

  EXPECT_EQ(script.unanswered(), 0u);
  // The low four bits of the style hold the button set and the icon lies above them. Questions
  // must have Yes and No with the question icon, plain notices OK with the warning icon.
  for (const auto& asked : script.asked()) {
    EXPECT_EQ(asked.caption, "Gateway Database");
    const bool question = (asked.style & 0xF) == box::mb::YesNo;
    EXPECT_EQ(asked.style, question ? box::mb::YesNo | box::mb::IconQuestion : box::mb::Ok | box::mb::IconWarning);
  }
}

// The recipients of one build share the question of a missing database or
// server: asked once, No leaves every number out and Yes takes the default
// gateway for each, its missing information told once.  The next build asks
// again; a number no gateway serves is asked about by its name each time.
TEST_F(VornMapiGatewayTest, OneBuildAsksTheQuestionOfAllItsRecipientsOnce) {
  Script script;
  // Adds up the answers for three numbers, so 3 means that all got an address and 0 that none did.
  // The Begin and End calls mark the span in which one answer is remembered; without them the
  // three numbers would not share it.
  const auto build = [&](const char* alias, const char* country) {
    int got = 0;
    std::string result;
    service_.BeginRecipientBuild();
    for (const char* number : {"1", "2", "3"}) got += service_.BuildDestOrdinaryAddr(alias, country, "1", number, result);
    service_.EndRecipientBuild();
    return got;
  };
  const char* noDatabase = "No gateway database is selected.\nDo you want to use default gateway information ?";
  const char* noDefault = "Default gateway information is not available.";
  gateway_.deleteValue("Gateway Database");
  script.messageBox(box::id::No, noDatabase);
  EXPECT_EQ(build("Munich", "49"), 0);
  EXPECT_EQ(script.asked().size(), 1u);
  // The first number brings both boxes, the question and then the warning; the other two bring
  // none, so the total goes from 1 to 3.
  script.messageBox(box::id::Yes, noDatabase).messageBox(box::id::Ok, noDefault);
  EXPECT_EQ(build("Munich", "49"), 0);
  EXPECT_EQ(script.asked().size(), 3u);
  setDefaultGateway();
  script.messageBox(box::id::Yes, noDatabase);
  // Now the default information exists, so Yes brings one box, total 4, and an address for each of
  // the three numbers.
  EXPECT_EQ(build("Munich", "49"), 3);
  EXPECT_EQ(script.asked().size(), 4u);

  // Names resolved between BeginResolve and EndResolve are one build too.
  gateway_.setString("Gateway Database", "C:\\gw\\test.gwd");
  reg::Key client;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, storeclient::kClientKey, client), reg::Result::Ok);
  // The database has its name back, so the broken port is what makes the resolving below fail.
  client.setDword("RequestPort", 1);
  const std::string personal = root_.at("personal.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), {g3("A", "49", "89", "1"), g3("B", "49", "89", "2")}));
  bookKey().setString(vornaddrbook::kPersonalFileValue, personal);
  script.messageBox(box::id::No, "unable to establish connection with the Telvora Gateway Server.");
  ASSERT_EQ(service_.BeginResolve(), 1);
  CVornAddr result;
  // "A" raises the connection question and is answered No; "B" reuses that answer, which leaves
  // the total at 5.
  for (std::string typed : {"A", "B"}) EXPECT_EQ(service_.ResolveAlias(typed, result), 0) << typed;
  service_.EndResolve();
  EXPECT_EQ(script.asked().size(), 5u);

  // A number no gateway serves names its recipient: asked for each.
  client.setDword("RequestPort", server_.requestPort);
  // The answer to this question is not shared because it concerns one recipient, so three numbers
  // need three entries and the total becomes 8.
  script.messageBox(box::id::No, kNoGatewayForParis)
      .messageBox(box::id::No, kNoGatewayForParis)
      .messageBox(box::id::No, kNoGatewayForParis);
  EXPECT_EQ(build("Paris", "33"), 0);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().size(), 8u);
}

// The three lists are To, CC and BCC in that order. Numbers are turned into gateway addresses
// after the dialog closes, and a number that fails is dropped from its list without failing the
// whole call.
TEST_F(VornMapiGatewayTest, RecipientsChosenInTheAddressBookGetTheirGatewayAddresses) {
  const std::string personal = root_.at("personal.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), {ifax("Office", "fax@office.example")}));
  bookKey().setString(vornaddrbook::kPersonalFileValue, personal);
  CVornAddrArray lists[3];
  lists[0].push_back(ifax("Earlier", "earlier@x.example"));
  {
    mapitest::DialogAnswer cancel("", nullptr, false);
    // Cancel is answered with 2, not 0, so a caller that tests for non-zero would take a cancelled
    // dialog for a choice.
    EXPECT_EQ(service_.OpenRegularAddrBook(lists), 2);
    EXPECT_TRUE(cancel.seen());
  }
  // A cancelled dialog leaves the entry from before in place.
  EXPECT_EQ(lists[0].size(), 1u);
  Script script;
  // The number no gateway serves is left out, and told.
  script.messageBox(box::id::No, kNoGatewayForParis)
      .messageBox(box::id::Ok, "Failed to resolve following addresses:\nParis");
  // The cast to a reference throws if another dialog than the address book opens, so a wrong
  // dialog cannot pass unnoticed.
  mapitest::DialogAnswer pick("", [](QDialog& d) {
    auto& book = dynamic_cast<CVornAddrBook&>(d);
    book.AddIFaxAddrToTOList("fax@office.example", "Office");
    book.AddG3AddrToCCList("49", "89", "123", "Munich");
    book.AddG3AddrToBCCList("33", "1", "789", "Paris");
  });
  ASSERT_EQ(service_.OpenRegularAddrBook(lists), 1);
  ASSERT_TRUE(pick.seen());
  // Appended; the number no gateway serves is left out.
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][1].GetVornAddrEmailString(), "fax@office.example");
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_EQ(lists[1][0].GetVornAddrEmailString(), "relay#0123@munich.example");
  EXPECT_TRUE(lists[2].empty());
  EXPECT_EQ(script.unanswered(), 0u);
}

// The two aliases differ in case alone, so "sales" matches both and the user has to choose.
// Matches are listed with the personal book first, which gives the global entry index 1.
TEST_F(VornMapiGatewayTest, SeveralMatchesOfATypedNameAreChosenInTheDialog) {
  const std::string personal = root_.at("personal.tfb"), global = root_.at("global.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), {ifax("Sales", "sales@home.example")}));
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(global.c_str(), {g3("SALES", "49", "89", "55")}));
  bookKey().setString(vornaddrbook::kPersonalFileValue, personal);
  bookKey().setString(vornaddrbook::kGlobalFileValue, global);
  ASSERT_EQ(service_.BeginResolve(), 1);
  std::string typed = "sales";
  CVornAddr result;
  {
    mapitest::DialogAnswer cancel("", nullptr, false);
    // Cancelling counts as not resolved, but the loaded list stays, so the same name can be tried
    // again without another BeginResolve.
    EXPECT_EQ(service_.ResolveAlias(typed, result), 0);
    EXPECT_TRUE(cancel.seen());
  }
  mapitest::DialogAnswer choose("", [](QDialog& d) {
    auto& dialog = dynamic_cast<CResolveNameDlg&>(d);
    // The choice is set directly, as a click in the list would do, before the dialog is answered
    // with OK.
    dialog.m_nChosenIndex = 1;  // the global book's entry
  });
  ASSERT_EQ(service_.ResolveAlias(typed, result), 1);
  EXPECT_EQ(result.GetAddrType(), ADDRTYPE_G3);
  // The chosen entry is a telephone number, so its gateway address is still built after the
  // choice: 55 becomes relay#055.
  EXPECT_EQ(result.GetVornAddrEmailString(), "relay#055@munich.example");
}

TEST_F(VornMapiGatewayTest, TheManagerPicksOneInternetFaxMachine) {
  const std::string personal = root_.at("personal.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), {ifax("Relay", "gw@relay.example")}));
  bookKey().setString(vornaddrbook::kPersonalFileValue, personal);
  // Both strings start with old text to show that they are emptied when nothing is picked, so a
  // caller cannot go on with a former machine.
  std::string alias = "old", email = "old";
  {
    mapitest::DialogAnswer none("", nullptr);  // OK with nothing picked
    EXPECT_EQ(service_.GetIFAXAddrForManager(alias, email), 0);
  }
  EXPECT_EQ(alias, "");
  EXPECT_EQ(email, "");
  mapitest::DialogAnswer pick(
      "", [](QDialog& d) { dynamic_cast<CVornAddrBook&>(d).AddIFaxAddrToTOList("gw@relay.example", "Relay"); });
  ASSERT_EQ(service_.GetIFAXAddrForManager(alias, email), 1);
  EXPECT_EQ(alias, "Relay");
  // The address comes back without the "SMTP:" prefix that SendManagerEmail puts into its own
  // address argument.
  EXPECT_EQ(email, "gw@relay.example");
}

TEST_F(VornMapiGatewayTest, PropertiesShowTheAddressInItsDialog) {
  // A null address has to return at once; no dialog answer is waiting at this point.
  service_.ShowVornAddrProperty(nullptr);
  CVornAddr office = ifax("Office", "fax@office.example");
  {
    // The pointer form of the cast yields null for another dialog, so a mismatch is a failed
    // expectation and not an exception inside the dialog.
    mapitest::DialogAnswer shown("", [](QDialog& d) { EXPECT_NE(dynamic_cast<CAddrPropertyDlg*>(&d), nullptr); });
    service_.ShowVornAddrProperty(&office);
    EXPECT_TRUE(shown.seen());
  }
  CVornAddr list;
  list.SetPDLAddr("Team", CVornAddrPtrArray{&office});
  // A distribution list has a dialog class of its own, so the kind of the address decides which
  // one opens.
  mapitest::DialogAnswer shown("", [](QDialog& d) { EXPECT_NE(dynamic_cast<CTelvoraDistListDlg*>(&d), nullptr); });
  service_.ShowVornAddrProperty(&list);
  EXPECT_TRUE(shown.seen());
}

// The service is held by pointer so that it is made after the base SetUp and markInstalled have
// run; as a plain member it would be constructed before both and could find no mail library.
class VornMapiMailTest : public mapitest::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    ASSERT_TRUE(pm::markInstalled());
    service_ = std::make_unique<CVornMapi>();
  }
  std::unique_ptr<CVornMapi> service_;
};

// The checks run in a fixed order: alias, then address, then subject. An empty address is accepted
// if the alias is itself an e-mail address, which is why the third case gets past the address
// check and is stopped at the subject.
TEST_F(VornMapiMailTest, ManagerMailChecksInOrderThenSendsToTheGateway) {
  Script script;
  struct Case {
    const char* alias;
    const char* address;
    const char* subject;
    const char* box;
  } refused[] = {
      {"", "gw@relay.example", "s", "No Alias/Email Address for the Gateway is found"},
      {"Relay", "", "s", "No Email Address for the Gateway is found"},
      {"gw@relay.example", "", "", " No subject is found"},
  };
  for (const Case& c : refused) {
    // The service takes its arguments by reference and can write to them, so each case gets fresh
    // strings.
    std::string alias = c.alias, address = c.address, subject = c.subject, body = "b";
    script.messageBox(box::id::Ok, c.box);
    EXPECT_EQ(service_->SendManagerEmail(alias, address, subject, body), 0) << c.box;
  }
  std::string alias = "gw@relay.example", address, subject = "REMOTE CONFIG", body = "script line 1\n";
  ASSERT_EQ(service_->SendManagerEmail(alias, address, subject, body), 1);
  // The address taken from the alias is written back to the caller's string with the "SMTP:"
  // prefix.
  EXPECT_EQ(address, "SMTP:gw@relay.example");
  auto stored = server_.messages();
  ASSERT_EQ(stored.size(), 1u);
  testkit::MailMessage m = testkit::readMail(stored[0]);
  EXPECT_EQ(m.to, "gw@relay.example");
  EXPECT_EQ(m.rcptTo, std::vector<std::string>{"gw@relay.example"});
  EXPECT_EQ(m.subject, "REMOTE CONFIG");
  EXPECT_EQ(m.body, "script line 1\n");

  // A refused gateway address: the mail library's text in a box.
  alias = "Relay";
  // The address has to be set again because the send before it rewrote the string.
  address = "refused@relay.example";
  script.messageBox(box::id::Ok,
                    " MAPI Error : The mail server refused the recipient <refused@relay.example>: 550 5.1.1 Recipient "
                    "refused ");
  EXPECT_EQ(service_->SendManagerEmail(alias, address, subject, body), 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

// Names and addresses are parallel arrays, index 0 for To, 1 for CC and 2 for BCC; entry n of a
// name list belongs to entry n of the address list.
TEST_F(VornMapiMailTest, FaxMailWithEveryClassAndThePagesAttached) {
  testkit::writeFile(files_.at("fax0001.tif"), "PAGE-1");
  testkit::writeFile(files_.at("fax0002.tif"), "PAGE-2");
  CStringArray names[3] = {{"Munich", "Berlin"}, {"Copy"}, {"Archive"}};
  CStringArray addresses[3] = {
      {"relay#0123@munich.example", "relay2#456@berlin.example"}, {"copy@office.example"}, {"archive@office.example"}};
  CStringArray pages = {files_.at("fax0001.tif"), files_.at("fax0002.tif")};
  std::string subject = "Fax", body = "Please find the fax attached.", extra = "cover text";
  // The last argument chooses how recipients are shown: 0 puts the names before the addresses, 1
  // shows the addresses alone.
  ASSERT_EQ(service_->SendFax(0, names, addresses, subject, body, extra, pages, 0, 0), 1);
  // Shown under their own addresses.
  ASSERT_EQ(service_->SendFax(0, names, addresses, subject, body, extra, pages, 0, 1), 1);
  auto stored = server_.messages();
  ASSERT_EQ(stored.size(), 2u);
  testkit::MailMessage byName = testkit::readMail(stored[0]);
  EXPECT_EQ(byName.to, "Munich <relay#0123@munich.example>, Berlin <relay2#456@berlin.example>");
  EXPECT_EQ(byName.cc, "Copy <copy@office.example>");
  // The blind recipient must not appear in the headers but still gets the mail: the envelope has
  // four recipients, two To, one CC and one BCC.
  EXPECT_FALSE(byName.hasBcc);
  EXPECT_EQ(byName.rcptTo.size(), 4u);
  // The exact match also shows that the extra text "cover text" does not get into the body.
  EXPECT_EQ(byName.body, "Please find the fax attached.");
  ASSERT_EQ(byName.attachments.size(), 2u);
  // The attachment is named by the last part of its path, so the sender's folders do not show in
  // the mail.
  EXPECT_EQ(byName.attachments[1].fileName, "fax0002.tif");
  EXPECT_EQ(byName.attachments[1].data, "PAGE-2");
  testkit::MailMessage byAddress = testkit::readMail(stored[1]);
  EXPECT_EQ(byAddress.to, "relay#0123@munich.example, relay2#456@berlin.example");

  // A fax that does not go out is reported, and answered as not sent.
  Script script;
  script.messageBox(box::id::Ok, " MAPI Error : Attachment Not Found ");
  // This file was not written, so the send fails at the attachment and no mail reaches the server.
  CStringArray missing = {files_.at("gone.tif")};
  EXPECT_EQ(service_->SendFax(0, names, addresses, subject, body, extra, missing, 0, 0), 0);
  EXPECT_EQ(script.unanswered(), 0u);
  // The next fax goes out, also from the send client's worker thread.
  int sent = -1;
  // The service was made on the test's thread and is used here from another one. The join must
  // come before the result is read, and the start value -1 tells a call that did not finish from a
  // refused fax.
  std::thread worker([&] { sent = service_->SendFax(0, names, addresses, subject, body, extra, pages, 0, 0); });
  worker.join();
  EXPECT_EQ(sent, 1);
  // Two mails from before plus this one; the fax with the missing page left nothing on the server.
  EXPECT_EQ(server_.messages().size(), 3u);
}

TEST_F(VornMapiMailTest, AddressesAddedToThePersonalBook) {
  const std::string personal = root_.at("personal.tfb");
  // The book is named in the registry but no file is written first, so adding the address has to
  // create it.
  bookKey().setString(vornaddrbook::kPersonalFileValue, personal);
  EXPECT_EQ(service_->AddAddrToVornAddrBook(nullptr), 0);
  CVornAddr office = ifax("Office", "fax@office.example");
  // Success is tested as any non-zero value, unlike the calls above that answer exactly 1.
  EXPECT_NE(service_->AddAddrToVornAddrBook(&office), 0);
  CVornAddrArray book;
  // Reading the file back shows that the entry was saved, not merely kept in memory.
  ASSERT_TRUE(CVornAddrBook::ReadVornAddrBookFile(personal.c_str(), book));
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].GetVornAddrAlias(), "Office");
}

}  // namespace
