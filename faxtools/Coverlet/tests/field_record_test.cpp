// The record that fills the field frames: its bytes, and who fills what.
#include <gtest/gtest.h>

#include <coverlet/field_record.h>

#include <cstring>

#include <plat/text.h>

namespace coverlet {
namespace {

// The view points into the record itself, so the record must outlive it.
std::string_view recordBytes(const CoverFieldRecord& r) {
  return {reinterpret_cast<const char*>(&r), sizeof r};
}

TEST(CoverFieldRecordBytes, EveryFieldAtItsPlace) {
  CoverFieldRecord r = emptyRecord();
  std::string expected(sizeof r, '\0');
  // Widths in characters, in field order. They add up to 580, so the record must be 580 times
  // kCoverFieldCharacterBytes long, with no padding between the fields.
  const size_t widths[] = {32, 64, 64, 32, 32, 64, 64, 64, 64, 64, 4, 32};
  size_t at = 0;
  for (int i = 0; i < kCoverFields; ++i) {
    // Field 0 gets "a", field 1 "b" and so on, so two fields in swapped places would show up in
    // the comparison.
    const std::string value(1, static_cast<char>('a' + i));
    setField(r, i, value);
    // The text, blanks to its width in characters, zero bytes in the rest of its room.
    expected.replace(at, widths[i], value + std::string(widths[i] - 1, ' '));
    EXPECT_EQ(fieldText(r, i), value);
    at += widths[i] * kCoverFieldCharacterBytes;
  }
  // Together with the comparison below this pins the whole layout: neither a gap nor a byte behind
  // the last field goes unnoticed.
  EXPECT_EQ(at, sizeof r);
  EXPECT_EQ(recordBytes(r), expected);
}

TEST(CoverFieldRecordBytes, ValuesCutAndPaddedByCharacters) {
  const std::string cjk10 = "日本語の会社名です株";  // 10 characters of 3 bytes
  std::string emoji32;
  // Each character takes 4 bytes, so 32 of them fill 128 bytes. The "x" put behind them in the
  // cases below is character 33 and must be dropped.
  for (int i = 0; i < 32; ++i) emoji32 += "\xF0\x9F\x98\x80";
  // Exactly 32 characters of one or two bytes, so a cut that counted bytes would come too early.
  const std::string latin32 = "Zoë Ünïcødé Ærøskøbing-Ålesundés";
  // Blanks are counted in characters as well: 20 characters in the company field of 64 leave 44
  // blanks, and 12 in the name field of 32 leave 20.
  const struct {
    int field;
    std::string value;
    std::string bytes;  // the field's width in characters
  } cases[] = {
      {kFieldName, std::string(32, 'n'), std::string(32, 'n')},
      {kFieldName, std::string(32, 'n') + "cut", std::string(32, 'n')},
      {kFieldName, latin32, latin32},
      {kFieldName, latin32 + " Fjørdstrøm", latin32},
      {kFieldName, emoji32 + "x", emoji32},
      {kFieldCompany, cjk10 + cjk10, cjk10 + cjk10 + std::string(44, ' ')},
      {kFieldName, cjk10 + "社長", cjk10 + "社長" + std::string(20, ' ')},
      {kFieldCountry, "81", "81  "},
      {kFieldCountry, "12345", "1234"},
      {kFieldTitle, "", std::string(32, ' ')},
  };
  for (const auto& c : cases) {
    CoverFieldRecord r = emptyRecord();
    setField(r, c.field, c.value);
    EXPECT_EQ(fieldBytes(r, c.field), c.bytes) << c.value;
    // The text read back is the padded bytes without their blanks, so a title set to "" reads as
    // empty although its field holds 32 blanks.
    EXPECT_EQ(fieldText(r, c.field), std::string(plat::text::trim(c.bytes))) << c.value;
  }
}

TEST(CoverFieldRecordBytes, WhatAFrameShows) {
  CoverFieldRecord r = emptyRecord();
  // Blanks in front belong to the value; those behind cannot be told from the padding and are
  // dropped.
  setField(r, kFieldName, "  Leading kept   ");
  setField(r, kFieldAddress, "   ");
  setField(r, kFieldCountry, "-1");
  setField(r, kFieldMail, "-1");
  // Written past setField to get a zero byte into the middle: five letters, the zero and four more
  // letters make the 10 bytes.
  std::memcpy(r.syozoku, "Sales\0junk", 10);
  EXPECT_EQ(fieldText(r, kFieldName), "  Leading kept");
  EXPECT_TRUE(fieldShown(r, kFieldName));
  EXPECT_FALSE(fieldShown(r, kFieldAddress));      // blanks only
  EXPECT_FALSE(fieldShown(r, kFieldCompany));      // never given: zero bytes
  EXPECT_FALSE(fieldShown(r, kFieldCountry));      // "-1" is no country
  EXPECT_TRUE(fieldShown(r, kFieldMail));          // only the country number
  EXPECT_EQ(fieldText(r, kFieldDepartment), "Sales");  // up to the first zero byte
  // Setting a field again replaces its old content, so nothing of the "-1" remains.
  setField(r, kFieldCountry, "81");
  EXPECT_EQ(fieldText(r, kFieldCountry), "81");
}

TEST(CoverFieldRecordBuild, SenderFromTheOwnEntry) {
  CoverFieldRecord none = senderRecord(nullptr);
  // Without an own entry the sender's record stays zero bytes throughout, whereas a missing
  // recipient gives blanks.
  EXPECT_EQ(recordBytes(none), std::string(sizeof none, '\0'));

  PhonebookParticulars own;
  own.name = "Own Name";
  own.gaisenfax = "03-1234-5678";
  // Set but empty, unlike the company, which is not set at all: the first is expected as blanks,
  // the second as zero bytes.
  own.keisyou = "";
  own.countryno = -1;
  CoverFieldRecord r = senderRecord(&own);
  EXPECT_EQ(fieldText(r, kFieldName), "Own Name");
  EXPECT_EQ(fieldText(r, kFieldOutsideFax), "03-1234-5678");
  EXPECT_EQ(fieldBytes(r, kFieldCompany), std::string(64, '\0'));  // Null column
  EXPECT_EQ(fieldBytes(r, kFieldCountry), std::string(4, '\0'));   // -1 is not taken
  EXPECT_EQ(fieldBytes(r, kFieldHonorific), std::string(32, ' '));  // empty, not Null
  // The same entry with a real country number fills the field, padded to its 4 characters.
  own.countryno = 81;
  EXPECT_EQ(fieldBytes(senderRecord(&own), kFieldCountry), "81  ");
}

TEST(CoverFieldRecordBuild, RecipientFromTheRecipientList) {
  // Without a row the fields hold blanks up to their width, and none of them is shown.
  CoverFieldRecord blank = recipientRecord(nullptr);
  for (int i = 0; i < kCoverFields; ++i) {
    EXPECT_EQ(fieldBytes(blank, i), std::string(kFieldPlaces[size_t(i)].width, ' ')) << i;
    EXPECT_FALSE(fieldShown(blank, i)) << i;
  }

  // The values follow the order of the members: honorific and title come before the address, and
  // the extension stands between the outside telephone and fax numbers.
  RecipientRow row{"Name", "Company", "Dept", "Sama", "Chief", "Street 1", "03-1", "123", "03-2"};
  CoverFieldRecord r = recipientRecord(&row);
  const struct {
    int field;
    const char* text;
  } taken[] = {{kFieldName, "Name"},        {kFieldCompany, "Company"},     {kFieldDepartment, "Dept"},
               {kFieldHonorific, "Sama"},   {kFieldTitle, "Chief"},         {kFieldAddress, "Street 1"},
               {kFieldOutsideTel, "03-1"},  {kFieldExtensionTel, "123"},    {kFieldOutsideFax, "03-2"}};
  for (const auto& t : taken) EXPECT_EQ(fieldText(r, t.field), t.text) << t.field;
  // The list carries no extension fax, mail address or country number.
  for (int field : {kFieldExtensionFax, kFieldMail, kFieldCountry})
    EXPECT_EQ(fieldBytes(r, field), std::string(kFieldPlaces[field].width, '\0')) << field;
}

}  // namespace
}  // namespace coverlet
