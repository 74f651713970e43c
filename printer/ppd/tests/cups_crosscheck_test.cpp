// The same PPDs read by libcups' own PPD reader: options and their order,
// defaults, translations, paper sizes, order dependencies and constraints
// must agree with the compiled image.
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ppd/bpd.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Turns the image's 1/256 units back into points: 152320 gives 595.
double real(int32_t fixed) { return fixed / 256.0; }

// `field` is the offset of the field that holds the string's offset. A null string becomes empty,
// since std::string must not be built from a null pointer.
std::string name(const ppd::BpdImage& image, uint32_t field) {
  const char* s = image.string(field);
  return s ? s : "";
}

// Our feature of a CUPS option: PageRegion lives in PageSize's options and
// InstalledMemory's choices in VMOption.
std::string ourFeature(const std::string& cups) {
  if (cups == "PageRegion") return "PageSize";
  if (cups == "InstalledMemory") return "VMOption";
  return cups;
}

// The image stores the section as a single bit. 32, the value for AnySetup, has no case of its own
// and reaches the default.
int cupsSection(uint16_t bits) {
  switch (bits) {
    case 1: return PPD_ORDER_EXIT;
    case 2: return PPD_ORDER_PROLOG;
    case 4: return PPD_ORDER_DOCUMENT;
    case 8: return PPD_ORDER_PAGE;
    case 16: return PPD_ORDER_JCL;
    default: return PPD_ORDER_ANY;
  }
}

void crossCheck(const std::string& path) {
  SCOPED_TRACE(path);
  ppd_file_t* cups = ppdOpenFile(path.c_str());
  ASSERT_TRUE(cups);
  auto model = ppd::parsePpdFile(path, ppd::PpdVariant::kFirst);
  ASSERT_TRUE(model);
  // The model is built and loaded again instead of being read directly, so the comparison also
  // covers the writer, the loader and its offset checks.
  auto image = ppd::loadBpdBytes(ppd::buildBpdImage(*model, ppd::toUtf16(path), ppd::PpdVariant::kFirst),
                                 ppd::PpdVariant::kFirst);
  ASSERT_TRUE(image);
  const auto features = image->features();
  // The 4 added to a record offset leads to its name field. An index out of range gives "?", which
  // matches no keyword and so shows up as a failed comparison instead of a bad read.
  auto featureName = [&](int16_t i) { return i >= 0 && size_t(i) < features.size() ? name(*image, features[size_t(i)] + 4) : "?"; };
  auto optionName = [&](int16_t f, int16_t o) -> std::string {
    // 255 means that the statement named no option; CUPS has an empty choice string in that case.
    if (o == 255) return "";
    auto opts = image->options(features[size_t(f)]);
    return o >= 0 && size_t(o) < opts.size() ? name(*image, opts[size_t(o)] + 4) : "?";
  };

  EXPECT_STREQ(image->string(ppd::hdr::kNickName), cups->nickname);
  std::map<std::string, std::pair<double, int>> orders;
  const uint32_t ot = image->u32(image->layout().orderTable);
  for (uint16_t i = 0; i < image->u16(ot); ++i) {
    // An entry is 12 bytes: feature index at 0, option index at 2, order number at 4, section at
    // 8. The option index is not compared here, and a later entry for the same feature replaces an
    // earlier one in the map.
    const uint32_t e = ot + 4 + 12u * i;
    const int16_t f = int16_t(image->u16(e));
    if (f < 0) continue;  // PageRegion: no feature of its own here
    orders[featureName(f)] = {real(image->fixed(e + 4)), cupsSection(image->u16(e + 8))};
  }

  int group = 0;
  for (ppd_group_t* g = cups->groups; group < cups->num_groups; ++group, ++g) {
    for (int k = 0; k < g->num_options; ++k) {
      const ppd_option_t& o = g->options[k];
      SCOPED_TRACE(o.keyword);
      // Through this mapping the PageSize options are compared twice, once for CUPS' PageSize and
      // once for its PageRegion.
      const uint32_t f = image->findFeature(ourFeature(o.keyword));
      ASSERT_TRUE(f);
      const auto opts = image->options(f);
      // This has to be an ASSERT, because the loop below indexes our options by CUPS' count.
      ASSERT_EQ(opts.size(), size_t(o.num_choices));
      for (int c = 0; c < o.num_choices; ++c) {
        EXPECT_EQ(name(*image, opts[size_t(c)] + 4), o.choices[c].choice);
        const std::string text = name(*image, opts[size_t(c)] + 12);
        // CUPS shows the choice keyword when a choice has no translation, while the image keeps a
        // null there. The keyword is put in its place before comparing.
        EXPECT_EQ(text.empty() ? o.choices[c].choice : text, o.choices[c].text);
      }
      // The choices are shared with PageSize, but our record's default and translation belong to
      // PageSize itself.
      if (std::string(o.keyword) == "PageRegion") continue;
      if (image->u16(f + ppd::feat::kPredefined) == ppd::kResolution) {
        // The image holds the resolution as a number, and atoi reads the leading digits of the
        // CUPS keyword and stops at the unit.
        EXPECT_EQ(image->u32(f + ppd::feat::kDefault), uint32_t(std::atoi(o.defchoice)));
      } else if (image->string(f + ppd::feat::kTranslation)) {
        EXPECT_EQ(name(*image, opts[image->u32(f + ppd::feat::kDefault)] + 4), o.defchoice);
        EXPECT_EQ(name(*image, f + ppd::feat::kTranslation), o.text);
      }
      auto od = orders.find(ourFeature(o.keyword));
      if (od == orders.end()) continue;  // no OrderDependency: CUPS makes one up
      // One fixed-point step is allowed, because our order number was rounded to 1/256.
      EXPECT_NEAR(od->second.first, o.order, 1.0 / 256);
      EXPECT_EQ(od->second.second, int(o.section));
    }
  }

  const uint32_t page = image->predefined(ppd::kPageSize);
  for (int s = 0; s < cups->num_sizes; ++s) {
    const ppd_size_t& size = cups->sizes[s];
    SCOPED_TRACE(size.name);
    const uint32_t opt = image->findOption(page, size.name);
    ASSERT_TRUE(opt);
    // Width and length are at 24 and 28 in the option record; left, bottom, right and top follow
    // from 48.
    EXPECT_NEAR(real(image->fixed(opt + 24)), size.width, 0.01);
    EXPECT_NEAR(real(image->fixed(opt + 28)), size.length, 0.01);
    EXPECT_NEAR(real(image->fixed(opt + 48)), size.left, 0.01);
    EXPECT_NEAR(real(image->fixed(opt + 52)), size.bottom, 0.01);
    EXPECT_NEAR(real(image->fixed(opt + 56)), size.right, 0.01);
    EXPECT_NEAR(real(image->fixed(opt + 60)), size.top, 0.01);
  }

  const uint32_t ct = image->u32(image->layout().constraintTable);
  // Entry c is compared with CUPS' constraint c, so the file order has to survive as well as the
  // count.
  ASSERT_EQ(image->u16(ct), cups->num_consts);
  for (int c = 0; c < cups->num_consts; ++c) {
    const ppd_const_t& k = cups->consts[c];
    const uint32_t e = ct + 4 + 8u * uint32_t(c);
    const int16_t f1 = int16_t(image->u16(e)), o1 = int16_t(image->u16(e + 2));
    const int16_t f2 = int16_t(image->u16(e + 4)), o2 = int16_t(image->u16(e + 6));
    // Stops here on a negative index, which optionName would turn into a huge subscript.
    ASSERT_GE(f1, 0);
    EXPECT_EQ(featureName(f1), ourFeature(k.option1));
    EXPECT_EQ(optionName(f1, o1), k.choice1);
    EXPECT_EQ(featureName(f2), ourFeature(k.option2));
    EXPECT_EQ(optionName(f2, o2), k.choice2);
  }
  ppdClose(cups);
}

TEST(PpdCupsCrossCheck, SampleDevicePpd) { crossCheck(PPD_SAMPLE); }
TEST(PpdCupsCrossCheck, MixedPpd) { crossCheck(PPD_TEST_DATA "/mixed.ppd"); }

}  // namespace
