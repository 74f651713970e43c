// The support queries over configured settings and fixed rules.
#include <testkit/scribe_support.h>

#include <scribe/scribe.h>

#include <memory>

namespace scribetest {
namespace {

// Turns the C-style result records into vectors that compare in one line. The records live on the
// heap and each helper call starts with a fresh one, so no entry carries over from an earlier
// query.
class ScribeQueries : public ScribeTest {
 protected:
  std::vector<uint8_t> formats() {
    auto list = std::make_unique<ScribeFormatList>();
    std::vector<uint8_t> codes;
    // A refused query gives an empty vector, so formats() alone does not tell a refusal from an
    // empty list.
    if (!ScribeGetSupportFormat(list.get())) return codes;
    for (uint32_t i = 0; i < list->dwNumFormats; ++i) codes.push_back(list->aFormat[i].byPgFileForm);
    return codes;
  }
  // The codes and names of a choice list, "code:name" each.
  std::vector<std::string> choices(uint32_t (*query)(uint8_t, ScribeChoiceList*), uint8_t format,
                                   uint32_t* result = nullptr) {
    auto list = std::make_unique<ScribeChoiceList>();
    uint32_t r = query(format, list.get());
    // The raw result separates a refused format (0) from one that is supported but has nothing to
    // choose from (1); both come back as an empty vector.
    if (result) *result = r;
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list->dwNumChoices; ++i)
      out.push_back(std::to_string(list->byCode[i]) + ":" + list->szChoiceName[i]);
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(ScribeQueries, BeforeInitNothingIsOffered) {
  EXPECT_TRUE(formats().empty());
  // Starts at 1 so that the 0 expected below must come from the query.
  uint32_t result = 1;
  EXPECT_TRUE(choices(ScribeGetSupportCompression, CFILEFRM_TIFF, &result).empty());
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(ScribeGetSupportFormat(nullptr), 0u);
  EXPECT_EQ(ScribeGetSupportCompression(CFILEFRM_TIFF, nullptr), 0u);
}

TEST_F(ScribeQueries, FormatListFollowsTheSwitches) {
  ASSERT_EQ(init(), 1u);
  auto list = std::make_unique<ScribeFormatList>();
  ASSERT_EQ(ScribeGetSupportFormat(list.get()), 1u);
  EXPECT_EQ(formats(), (std::vector<uint8_t>{2, 3, 4, 5, 6, 7, 8, 9, 1}));
  EXPECT_STREQ(list->aFormat[1].szFormatName, "TIFF (single page)");
  EXPECT_STREQ(list->aFormat[1].szExtension, "tif");
  EXPECT_EQ(list->aFormat[1].byDefaultComp, 6);
  EXPECT_EQ(list->aFormat[3].byDefaultComp, 2);   // TIFF-FX: the compression field only
  // 19 is 0x13, that is 16 for Jpeg together with 3 for M2R, in the codes of the PDF compression
  // list.
  EXPECT_EQ(list->aFormat[7].byDefaultComp, 19);  // PDF: the whole option byte
  // Both Tiff variants off still lists both, with empty names; Tiff-fx without Tiff.
  resetFrame();
  // Edits to cfg_ pile up over the resets in this test, since resetFrame clears the library's
  // state and not the text; they take effect at the next init.
  cfg_.set("Tiff", "SinglePage", "0");
  cfg_.set("Tiff", "MultiPage", "0");
  cfg_.set("Tiff-fx", "MultiPage", "0");
  ASSERT_EQ(init(), 1u);
  ASSERT_EQ(ScribeGetSupportFormat(list.get()), 1u);
  // Only 6 has gone, through the Tiff-fx switch; 3 and 4 keep their places although their names
  // are now empty.
  EXPECT_EQ(formats(), (std::vector<uint8_t>{2, 3, 4, 5, 7, 8, 9, 1}));
  EXPECT_STREQ(list->aFormat[1].szFormatName, "");
  resetFrame();
  cfg_.set("Tiff", "Support", "0");
  ASSERT_EQ(init(), 1u);
  // Switching Tiff off takes out 3 and 4 but not 5, so Tiff-fx does not depend on it. The missing
  // 6 is still the effect of the MultiPage switch set earlier.
  EXPECT_EQ(formats(), (std::vector<uint8_t>{2, 5, 7, 8, 9, 1}));
}

TEST_F(ScribeQueries, CompressionListsPutTheDefaultFirst) {
  // The configured default moves to the front and the remaining choices keep ascending code order,
  // so 6 comes before 0 and 1 here.
  cfg_.set("Tiff", "DefaultCompression", "6");
  for (const char* k : {"T4MHCompression", "T4MRCompression", "PackBitsCompression", "JpegYUV444Compression",
                        "JpegYUV422Compression", "JpegYUV411Compression"})
    cfg_.set("Tiff", k, "0");
  cfg_.set("Tiff", "MultiPage", "0");
  cfg_.set("Bitmap", "RLECompression", "0");
  cfg_.set("Jpeg", "DefaultCompression", "1");
  cfg_.set("Jpeg", "YUV422Compression", "0");
  cfg_.set("Jpeg", "YUV411Compression", "0");
  cfg_.set("Portable network graphics", "Support", "0");
  // The setting 32 is not a code of the list: the choice that leads for it is 4, ZIP.
  cfg_.set("Adobe Acrobat PDF", "DefaultCompression", "32");
  ASSERT_EQ(init(), 1u);
  uint32_t result = 0;
  EXPECT_EQ(choices(ScribeGetSupportCompression, CFILEFRM_TIFF, &result),
            (V{"6:ITU-T T.6 MMR", "0:No Compression", "1:MH"}));
  EXPECT_EQ(result, 1u);
  EXPECT_TRUE(choices(ScribeGetSupportCompression, CFILEFRM_TIFFMLTPG, &result).empty());
  EXPECT_EQ(result, 0u);
  // Without RLE there is nothing left to choose, so the list is empty while the result stays 1.
  // The multi-page TIFF query above is different: its format is switched off, hence 0.
  EXPECT_TRUE(choices(ScribeGetSupportCompression, CFILEFRM_BMP, &result).empty());
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(choices(ScribeGetSupportCompression, CFILEFRM_JPEG, &result), (V{"1:YUV 4:4:4"}));
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(choices(ScribeGetSupportCompression, CFILEFRM_PDF),
            (V{"4:ZIP", "0:No Compression", "1:ITU-T.4 MH", "2:ITU-T.4 MR", "3:ITU-T.6 M2R", "16:Jpeg"}));
  EXPECT_EQ(choices(ScribeGetSupportCompression, CFILEFRM_FxPages),
            (V{"2:MMR compression", "0:MH compression", "1:MR compression", "3:JBIG compression"}));
  choices(ScribeGetSupportCompression, CFILEFRM_PNG, &result);
  EXPECT_EQ(result, 0u);
  choices(ScribeGetSupportCompression, CFILEFRM_RQTN, &result);
  EXPECT_EQ(result, 1u);
  // 10 lies beyond the format codes 1 to 9 and is refused like a format that is switched off.
  choices(ScribeGetSupportCompression, 10, &result);
  EXPECT_EQ(result, 0u);
}

TEST_F(ScribeQueries, BitmapOrderFollowsItsDefault) {
  ASSERT_EQ(init(), 1u);
  EXPECT_EQ(choices(ScribeGetSupportCompression, CFILEFRM_BMP), (V{"0:No Compression", "1:RLE"}));
  resetFrame();
  cfg_.set("Bitmap", "DefaultCompression", "1");
  ASSERT_EQ(init(), 1u);
  EXPECT_EQ(choices(ScribeGetSupportCompression, CFILEFRM_BMP), (V{"1:RLE", "0:No Compression"}));
}

TEST_F(ScribeQueries, PaperSizesInTwoOrders) {
  cfg_.set("Tiff-fx", "DefaultPaperSize", "32");
  ASSERT_EQ(init(), 1u);
  // The default leads, the rest of its group follows and the other group comes last: with Letter
  // that is Legal, then A4, B4 and A3.
  EXPECT_EQ(choices(ScribeGetSupportPaperSize, CFILEFRM_FxPages),
            (V{"32:Letter", "64:Legal", "0:A4", "96:B4", "128:A3"}));
  EXPECT_TRUE(choices(ScribeGetSupportPaperSize, CFILEFRM_TIFF).empty());
  resetFrame();
  cfg_.set("Tiff-fx", "DefaultPaperSize", "96");
  ASSERT_EQ(init(), 1u);
  // B4 as the default turns the groups round, so A4 and A3 now come before Letter and Legal.
  EXPECT_EQ(choices(ScribeGetSupportPaperSize, CFILEFRM_FxPagesMLTPG),
            (V{"96:B4", "0:A4", "128:A3", "32:Letter", "64:Legal"}));
}

TEST_F(ScribeQueries, FixedRules) {
  // 7 is neither of the answers 0 and 1, so a value left unwritten is noticed.
  uint32_t r = 7, w = 7;
  EXPECT_EQ(ScribeGetSupportOperation(9, &r, &w), 1u);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(ScribeGetSupportOperation(1, &r, &w), 1u);
  EXPECT_EQ(r, 1u);
  r = w = 7;
  EXPECT_EQ(ScribeGetSupportOperation(10, &r, &w), 0u);
  // An unknown format fails without touching the outputs.
  EXPECT_EQ(r, 7u);
  EXPECT_EQ(ScribeGetSupportOperation(2, nullptr, &w), 0u);

  struct Quality {
    uint8_t format, compression;
    // The PDF rows show that the whole byte decides: 0x10 takes a quality factor, while 0x13,
    // which has the same bit set, does not.
    uint32_t want;
  } quality[] = {{3, 7, 1}, {4, 9, 1}, {3, 6, 0}, {7, 0, 1}, {9, 0x10, 1}, {9, 0x13, 0}, {2, 1, 0}};
  for (const auto& q : quality) EXPECT_EQ(ScribeCheckQualityFactor(q.format, q.compression), q.want);

  struct Type {
    uint32_t type;
    uint8_t format, compression;
    // For type 0 in a PDF, 16 alone is refused but 0x13 is accepted; type 6 is accepted with 16.
    uint32_t want;
  } types[] = {{6, 3, 2, 1},  {2, 5, 0, 0},    {0, 5, 2, 1}, {0, 3, 6, 1}, {2, 3, 6, 0}, {6, 3, 8, 1}, {0, 3, 8, 0},
               {0, 2, 1, 0},  {3, 2, 1, 1},    {0, 2, 0, 1}, {6, 7, 1, 1}, {0, 7, 1, 0}, {0, 9, 3, 1}, {6, 9, 16, 1},
               {0, 9, 16, 0}, {0, 9, 0x13, 1}, {5, 1, 0, 1}, {5, 8, 0, 1}, {0, 10, 0, 0}};
  for (const auto& t : types)
    EXPECT_EQ(ScribeCheckImageType(t.type, t.format, t.compression), t.want)
        << t.type << " " << int(t.format) << " " << int(t.compression);
}

TEST_F(ScribeQueries, ResolutionsOfTiffFxNeedTheirBit) {
  cfg_.set("Tiff-fx", "Standard", "0");
  ASSERT_EQ(init(), 1u);
  // Clearing Standard refuses only 204 x 98; the finer pairs below still pass under their own
  // settings.
  EXPECT_EQ(ScribeCheckResolution(0, 204, 98, CFILEFRM_FxPages), 0u);
  EXPECT_EQ(ScribeCheckResolution(0, 204, 196, CFILEFRM_FxPages), 1u);
  EXPECT_EQ(ScribeCheckResolution(0, 408, 391, CFILEFRM_FxPagesMLTPG), 1u);
  EXPECT_EQ(ScribeCheckResolution(0, 300, 600, CFILEFRM_FxPages), 0u);
  EXPECT_EQ(ScribeCheckResolution(0, 300, 300, CFILEFRM_BMP), 1u);
  EXPECT_EQ(ScribeCheckResolution(0, 300, 600, CFILEFRM_BMP), 0u);
  // Format 0 is refused even with the resolution a bitmap accepts.
  EXPECT_EQ(ScribeCheckResolution(0, 300, 300, 0), 0u);
}

}  // namespace
}  // namespace scribetest
