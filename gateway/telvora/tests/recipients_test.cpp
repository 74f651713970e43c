// The recipient rules without windows: the e-mail shape, tokens, and the
// reconciling of a field's text with its entries and their positions.
#include <gtest/gtest.h>

#include <telvora/Pages.h>
#include <telvora/Recipients.h>

namespace {

using telvora::RecipientEntry;
using telvora::RecipientList;

RecipientEntry resolvedIFax(const char* alias) {
  CVornAddr a;
  a.SetIFaxAddr((std::string(alias) + "@x.example").c_str(), alias);
  return RecipientEntry::FromAddress(a, true);
}

std::vector<std::string> texts(const RecipientList& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(telvora::GetRecipientDisplayText(e));
  return out;
}

TEST(Recipients, EmailShape) {
  struct Case {
    const char* text;
    bool email;
  } cases[] = {
      {"joe@example.com", true},  {"joe.smith@example", true}, {"joe@example.", false},
      {".joe@example.com", false}, {"joe@example", false},     {"joe.example.com", false},
      {"a.b@c", true},             {"@.x", true},             {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(telvora::LooksLikeEmailAddress(c.text), c.email) << c.text;
}

TEST(Recipients, TokensAtSemicolonsTrimmedAndNonEmpty) {
  EXPECT_EQ(telvora::TokeniseRecipients(" Smith ;;\tJones; ; a b "),
            (std::vector<std::string>{"Smith", "Jones", "a b"}));
  EXPECT_TRUE(telvora::TokeniseRecipients("  ; ").empty());
}

TEST(Recipients, ReconcileKeepsMatchingEntriesAndPlacesThem) {
  RecipientList list;
  telvora::ReconcileRecipients(list, "");
  EXPECT_TRUE(list.empty());

  list = {resolvedIFax("A"), resolvedIFax("B"), resolvedIFax("C")};
  // A and C: B goes, both stay resolved.
  RecipientList ac = list;
  telvora::ReconcileRecipients(ac, "a; C");
  ASSERT_EQ(texts(ac), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(ac[0].resolved, 1);
  EXPECT_EQ(ac[1].resolved, 1);
  EXPECT_EQ(ac[1].first, 3);
  EXPECT_EQ(ac[1].last, 3);

  // B and C: the entry at position 1 is removed, so B is new and unresolved.
  RecipientList bc = list;
  telvora::ReconcileRecipients(bc, "B;C");
  ASSERT_EQ(texts(bc), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(bc[0].resolved, 0);
  EXPECT_EQ(bc[0].kind, ADDRTYPE_IFAX);
  EXPECT_EQ(bc[0].addr->GetVornAddrEmailString(), "B");
  EXPECT_EQ(bc[1].resolved, 1);

  // More names than entries: appended; lengths of the kept text count.
  RecipientList more = {resolvedIFax("Smith")};
  telvora::ReconcileRecipients(more, "smith;  Jones ;x@y.example");
  ASSERT_EQ(texts(more), (std::vector<std::string>{"Smith", "Jones", "x@y.example"}));
  EXPECT_EQ(more[0].resolved, 1);
  EXPECT_EQ(more[1].resolved, 0);
  EXPECT_EQ(more[1].first, 7);
  EXPECT_EQ(more[1].last, 11);
  EXPECT_EQ(more[2].first, 14);
  EXPECT_EQ(telvora::FindEntryAt(more, 12), -1);  // the separator
  EXPECT_EQ(telvora::FindEntryAt(more, 11), 1);
}

TEST(Recipients, EntriesCopyTheirValuesDeeply) {
  telvora::AutoDialRecipient record{"Sales", "005", "relay#*005@gw.example", "HQ", {"Ann"}, {}};
  RecipientEntry a = RecipientEntry::FromAutoDial(record);
  RecipientEntry b = a;
  b.autoDial->name = "Other";
  EXPECT_EQ(telvora::GetRecipientDisplayText(a), "Sales");
  EXPECT_EQ(a.kind, telvora::kKindAutoDial);
  a.Free();
  EXPECT_FALSE(a.HasValue());
  EXPECT_EQ(a.kind, ADDRTYPE_IFAX);
  EXPECT_EQ(a.first, -1);
  EXPECT_EQ(telvora::GetRecipientDisplayText(a), "");
}

TEST(AttachmentList, SplitRules) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V names;
  } cases[] = {
      {"a.tif,  \"b.tif\" ,c.tif", {"a.tif", "b.tif", "c.tif"}},
      {"\"C:\\x y\\a.doc\" \"C:\\b.doc\"", {"C:\\x y\\a.doc", "C:\\b.doc"}},
      {"C:\\one,two.doc", {"C:\\one", "two.doc"}},
      {"C:\\plain name.doc", {"C:\\plain name.doc"}},
      {" a.tif", {}},
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(telvora::SplitAttachmentList(c.text), c.names) << c.text;
}

}  // namespace
