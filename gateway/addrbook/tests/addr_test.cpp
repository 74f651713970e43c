#include <gtest/gtest.h>
#include <vornaddrbook/VornAddr.h>

namespace {

CVornAddr g3Addr(const char* alias, const char* local = "5551234") {
  CVornAddr a;
  a.SetG3Addr("81", "3", local, alias, "");
  return a;
}

CVornAddr ifaxAddr(const char* email, const char* alias) {
  CVornAddr a;
  a.SetIFaxAddr(email, alias);
  return a;
}

TEST(VornAddr, GettersFollowTheKindOfTheValue) {
  CVornAddr ifax = ifaxAddr("fax@example.com", "Head office");
  EXPECT_EQ(ifax.GetAddrType(), ADDRTYPE_IFAX);
  EXPECT_EQ(ifax.GetVornAddrAlias(), "Head office");
  EXPECT_EQ(ifax.GetVornAddrEmailString(), "fax@example.com");

  CVornAddr g3;
  g3.SetG3Addr("81", "3", "5551234", "Tokyo", "");
  EXPECT_EQ(g3.GetVornAddrAlias(), "Tokyo") << "the alias is the fourth string";
  EXPECT_EQ(g3.GetVornAddrEmailString(), "");
  g3.SetG3Addr("81", "3", "5551234", "Tokyo", "gw@example.com");
  EXPECT_EQ(g3.GetVornAddrEmailString(), "gw@example.com");

  PDLADDR team("Team");
  CVornAddr list;
  list.SetPDLAddr(team);
  EXPECT_EQ(list.GetVornAddrAlias(), "Team");
  EXPECT_EQ(list.GetVornAddrEmailString(), "");

  for (CVornAddr empty : {CVornAddr(), CVornAddr(ADDRTYPE_IFAX), CVornAddr(static_cast<eADDRTYPE>(2))}) {
    EXPECT_EQ(empty.GetVornAddrAlias(), "");
    EXPECT_EQ(empty.GetVornAddrEmailString(), "");
    EXPECT_FALSE(empty.HasValue());
  }

  // Each getter answers only for its own kind and leaves the argument alone otherwise.
  G3ADDR g3out("x", "x", "x", "x", "x");
  IFAXADDR ifaxOut("keep@me", "keep");
  PDLADDR listOut("keep");
  EXPECT_EQ(ifax.GetG3Addr(g3out), 0);
  EXPECT_EQ(g3out.alias, "x");
  EXPECT_EQ(g3.GetIFaxAddr(ifaxOut), 0);
  EXPECT_EQ(ifaxOut.alias, "keep");
  EXPECT_EQ(g3.GetPDLAddr(listOut), 0);
  EXPECT_EQ(listOut.name, "keep");
  EXPECT_EQ(g3.GetG3Addr(g3out), 1);
  EXPECT_EQ(g3out.localPhone, "5551234");
  EXPECT_EQ(ifax.GetIFaxAddr(ifaxOut), 1);
  EXPECT_EQ(ifaxOut.email, "fax@example.com");
  EXPECT_EQ(list.GetPDLAddr(listOut), 1);
  EXPECT_EQ(listOut.name, "Team");

  // No comparison takes place.
  EXPECT_EQ(g3 == ifax, 1);
}

TEST(VornAddr, NullTextsGiveEmptyStrings) {
  G3ADDR g3(nullptr, "3", nullptr, "A", nullptr);
  EXPECT_EQ(g3.countryCode, "");
  EXPECT_EQ(g3.areaCode, "3");
  IFAXADDR ifax(nullptr, nullptr);
  EXPECT_EQ(ifax.email, "");
  CVornAddr a;
  a.SetPDLAddr(nullptr, {});
  EXPECT_EQ(a.GetAddrType(), ADDRTYPE_PDL);
  EXPECT_EQ(a.GetVornAddrAlias(), "");
}

TEST(VornAddr, SetPDLAddrCopiesTheMembersThatHoldValues) {
  CVornAddr first = g3Addr("First");
  CVornAddr noValue(ADDRTYPE_G3);
  CVornAddr third = ifaxAddr("third@example.com", "Third");
  CVornAddr strange(static_cast<eADDRTYPE>(2));
  CVornAddr list;
  list.SetPDLAddr("Team", {&first, &noValue, nullptr, &strange, &third});
  ASSERT_EQ(list.GetPDLMemberCount(), 2);

  CVornAddr m;
  ASSERT_EQ(list.GetPDLMemberAddr(0, m), 1);
  EXPECT_EQ(m.GetAddrType(), ADDRTYPE_G3);
  EXPECT_EQ(m.GetVornAddrAlias(), "First");
  ASSERT_EQ(list.GetPDLMemberAddr(1, m), 1);
  EXPECT_EQ(m.GetAddrType(), ADDRTYPE_IFAX);
  EXPECT_EQ(m.GetVornAddrEmailString(), "third@example.com");

  // Outside the list, or on an address that is no list: 0, argument as it was.
  EXPECT_EQ(list.GetPDLMemberAddr(2, m), 0);
  EXPECT_EQ(list.GetPDLMemberAddr(-1, m), 0);
  EXPECT_EQ(first.GetPDLMemberAddr(0, m), 0);
  EXPECT_EQ(m.GetVornAddrAlias(), "Third");
  EXPECT_EQ(first.GetPDLMemberCount(), 0);
  EXPECT_EQ(third.GetPDLMemberCount(), 0);

  // The members are copies: the sources may change or go.
  first.SetIFaxAddr("changed@example.com", "Changed");
  ASSERT_EQ(list.GetPDLMemberAddr(0, m), 1);
  EXPECT_EQ(m.GetVornAddrAlias(), "First");

  // A list that takes itself as its member list reads its old value first.
  list.SetPDLAddr("Again", {&list});
  EXPECT_EQ(list.GetPDLMemberCount(), 1);
  ASSERT_EQ(list.GetPDLMemberAddr(0, list), 1) << "a member into the list itself";
  EXPECT_EQ(list.GetAddrType(), ADDRTYPE_PDL);
  EXPECT_EQ(list.GetVornAddrAlias(), "Team");
}

TEST(VornAddr, NestedListsCopyDeeplyAndDeleteByKind) {
  PDLADDR inner("Inner");
  G3ADDR g3("1", "212", "5550100", "New York", "");
  inner.AddMember(&g3);
  IFAXADDR ifax("a@b.c", "ABC");
  inner.AddMember(&ifax);
  inner.AddMember(static_cast<const G3ADDR*>(nullptr));
  EXPECT_EQ(inner.GetMemberCount(), 2);

  PDLADDR outer("Outer");
  outer.AddMember(&inner);
  outer.AddMember(&outer);  // a copy of itself as it was: one nested list
  ASSERT_EQ(outer.GetMemberCount(), 2);
  EXPECT_EQ(outer.GetMemberType(0), ADDRTYPE_PDL);
  EXPECT_EQ(outer.GetMemberType(5), static_cast<eADDRTYPE>(-1));
  ASSERT_NE(outer.GetPDLMember(1), nullptr);
  EXPECT_EQ(outer.GetPDLMember(1)->GetMemberCount(), 1);

  auto copy = std::make_unique<CVornAddr>();
  copy->SetPDLAddr(outer);
  CVornAddr second(*copy);
  CVornAddr third;
  third = second;
  const CVornAddr& thirdItself = third;
  third = thirdItself;
  copy.reset();  // deleting a copy leaves the others whole
  CVornAddr member;
  ASSERT_EQ(third.GetPDLMemberAddr(0, member), 1);
  EXPECT_EQ(member.GetVornAddrAlias(), "Inner");
  ASSERT_EQ(member.GetPDLMemberCount(), 2);
  CVornAddr leaf;
  ASSERT_EQ(member.GetPDLMemberAddr(1, leaf), 1);
  EXPECT_EQ(leaf.GetVornAddrEmailString(), "a@b.c");
  EXPECT_NE(second.PDLValue(), third.PDLValue());

  // Assigning a list replaces its members; a list assigned to itself stays.
  PDLADDR target("Target");
  target.AddMember(&g3);
  target = inner;
  EXPECT_EQ(target.name, "Inner");
  EXPECT_EQ(target.GetMemberCount(), 2);
  const PDLADDR& targetItself = target;
  target = targetItself;
  EXPECT_EQ(target.GetMemberCount(), 2);
  target.ClearMemberArray();
  EXPECT_EQ(target.GetMemberCount(), 0);
  EXPECT_EQ(target.name, "Inner");

  // A member list from which the copy skips a missing value.
  PDLADDR broken("Broken");
  broken.memberTypes = {ADDRTYPE_G3, ADDRTYPE_IFAX};
  broken.members = {nullptr, new IFAXADDR("x@y", "XY")};
  PDLADDR fixed(broken);
  ASSERT_EQ(fixed.GetMemberCount(), 1);
  EXPECT_EQ(fixed.GetMemberType(0), ADDRTYPE_IFAX);

  // Setting another kind on a list frees the list and its members (the
  // sanitizer build finds a leak or a double free here).
  third.SetG3Addr(g3);
  EXPECT_EQ(third.GetPDLMemberCount(), 0);
  third.ClearAddr();
  EXPECT_EQ(third.GetAddrType(), ADDRTYPE_G3);
  EXPECT_FALSE(third.HasValue());
}

TEST(VornAddr, MovesLeaveTheSourceWithoutAValue) {
  CVornAddrArray book;
  for (int i = 0; i < 100; ++i) book.push_back(g3Addr(("E" + std::to_string(i)).c_str()));
  EXPECT_EQ(book[99].GetVornAddrAlias(), "E99");
  CVornAddr taken(std::move(book[0]));
  EXPECT_EQ(taken.GetVornAddrAlias(), "E0");
  EXPECT_FALSE(book[0].HasValue());
  book[1] = std::move(taken);
  EXPECT_EQ(book[1].GetVornAddrAlias(), "E0");
}

}  // namespace
