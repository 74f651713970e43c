// Recipients from the mail address book: the Simple MAPI path through the
// platform's mail library with its address dialog answered, and the
// session object path against a stand-in of its address entries.
#include <dispatcher/mail_recipients.h>

#include <testkit/mapi_test_support.h>

#include <gtest/gtest.h>

#include <map>

namespace dispatcher {
namespace {

using Strings = std::vector<std::string>;

struct Said : MailPrompts {
  Strings said;
  void noMailSystem() override { said.push_back("no mail"); }
  void numberInvalid() override { said.push_back("invalid"); }
  void duplicate(const std::string& name, const std::string& number) override {
    said.push_back("duplicate " + name + " " + number);
  }
};

Strings rowsOf(const TwinRows& rows) {
  Strings out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(rows.shown(i, 0) + "|" + rows.shown(i, 1) + "|" + rows.shown(i, 2));
  return out;
}

class SimpleMapiTest : public mapitest::MailServerTest {
 protected:
  // Picks `typed` in the address dialog (or cancels it) and imports.
  MailImport pick(const std::string& typed, bool accept = true) {
    mapitest::DialogAnswer book("MapiAddressDialog", [&](QDialog& d) { mapitest::typeInto(d, "field0", typed); },
                                accept);
    const MailImport r = importMapiRecipients(list, platformMailLayer(), "Addresses", said);
    EXPECT_TRUE(book.seen());
    return r;
  }
  TwinRows list{3, 3};
  Said said;
};

TEST_F(SimpleMapiTest, PicksBecomeRowsByTheTextAfterTheAtSign) {
  // (The mail library takes no address without an at sign; textAfterAt gives "" for one.)
  EXPECT_EQ(pick("Ann <fax@03-1234>; Bob <bob@0 6-5 s>"), MailImport::Added);
  EXPECT_EQ(rowsOf(list), (Strings{"03-1234|Ann|", "06-5s|Bob|"}));
  // Cancel adds nothing; a number that cannot be dialled and a duplicate end the import.
  EXPECT_EQ(pick("Carl <c@07>", false), MailImport::Cancelled);
  EXPECT_EQ(pick("Dan <d@08>; Eve <e@09x>; Fay <f@10>"), MailImport::Refused);
  EXPECT_EQ(pick("Gus <g@11>; Gus <g@11>"), MailImport::Refused);
  EXPECT_EQ(rowsOf(list), (Strings{"03-1234|Ann|", "06-5s|Bob|", "08|Dan|", "11|Gus|"}));
  EXPECT_EQ(said.said, (Strings{"invalid", "duplicate Gus 11"}));
}

// The session object's stand-in: address entries by their properties.
struct Entry : AddressEntry {
  std::map<uint32_t, std::string> fields;
  std::optional<std::string> field(uint32_t tag) const override {
    const auto it = fields.find(tag);
    return it == fields.end() ? std::nullopt : std::optional(it->second);
  }
};

struct StandInSession : MailSession {
  std::vector<std::map<uint32_t, std::string>> picks;
  bool cancel = false;
  int* logoffs = nullptr;
  std::string applicationName() const override { return "Mail"; }
  bool logon() override { return true; }
  std::optional<std::vector<std::unique_ptr<AddressEntry>>> addressBook(const std::string& title) override {
    EXPECT_EQ(title, "Addresses");
    if (cancel) return std::nullopt;
    std::vector<std::unique_ptr<AddressEntry>> out;
    for (const auto& p : picks) {
      auto e = std::make_unique<Entry>();
      e->fields = p;
      out.push_back(std::move(e));
    }
    return out;
  }
  void logoff() override { ++*logoffs; }
};

TEST(SessionRecipients, FaxNumbersAreTakenAsStoredInTheirOrder) {
  int logoffs = 0;
  std::vector<std::map<uint32_t, std::string>> picks = {
      {{kPrDisplayName, "Ann"}, {kPrCompanyName, "A Co"}, {kPrPrimaryFax, "03 (1)"}, {kPrHomeFax, "9"}},
      {{kPrDisplayName, "Bob"}, {kPrHomeFax, "04-2"}},  // home fax only
      {{kPrDisplayName, "Cy"}, {kPrBusinessFax, "04-2"}},  // the same number: ends the import
      {{kPrDisplayName, "Di"}, {kPrPrimaryFax, "05"}},
  };
  bool cancel = false;
  MailLayer layer;
  layer.createSession = [&](int& error) -> std::unique_ptr<MailSession> {
    error = 0;
    auto s = std::make_unique<StandInSession>();
    s->picks = picks;
    s->cancel = cancel;
    s->logoffs = &logoffs;
    return s;
  };
  TwinRows list(3, 3);
  Said said;
  EXPECT_EQ(importMapiRecipients(list, layer, "Addresses", said), MailImport::Refused);
  EXPECT_EQ(rowsOf(list), (Strings{"03 (1)|Ann|A Co", "04-2|Bob|"}));
  EXPECT_EQ(said.said, Strings{"duplicate Cy 04-2"});
  EXPECT_EQ(logoffs, 1);  // also after the refused pick
  cancel = true;
  EXPECT_EQ(importMapiRecipients(list, layer, "Addresses", said), MailImport::Cancelled);
  EXPECT_EQ(list.size(), 2u);

  // No session object: Message53; another failure to create it: nothing said.
  for (int error : {kCannotCreateObject, 5}) {
    MailLayer none;
    none.createSession = [error](int& e) -> std::unique_ptr<MailSession> {
      e = error;
      return nullptr;
    };
    Said quiet;
    EXPECT_EQ(importMapiRecipients(list, none, "Addresses", quiet), MailImport::NoSystem);
    EXPECT_EQ(quiet.said, error == kCannotCreateObject ? Strings{"no mail"} : Strings{});
  }
  EXPECT_EQ(textAfterAt("a@b@c"), "b@c");
  EXPECT_EQ(textAfterAt("abc@"), "");
  EXPECT_EQ(textAfterAt("abc"), "");
}

}  // namespace
}  // namespace dispatcher
