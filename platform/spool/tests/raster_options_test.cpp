// Other programs' job options as the settings the raster filter prints with.
#include <gtest/gtest.h>
#include <plat/bytes.h>
#include <plat/spool_raster.h>

#include <cstring>
#include <tuple>

namespace {

namespace spool = plat::spool;

TEST(RasterOptions, CupsOptionsOverThePrintersSettings) {
  spool::DevSettings base;
  base.paperId = spool::kPaperA4;
  base.copies = 1;
  const auto r = spool::rasterSettingsFromOptions(
      spool::parseCupsOptions(
          "PageSize=Letter orientation-requested=4 copies=3 collate=true sides=two-sided-short-edge"),
      base);
  EXPECT_EQ(r.settings.paperId, spool::kPaperLetter);
  EXPECT_EQ(r.settings.orientation, spool::kLandscape);
  EXPECT_EQ(r.settings.copies, 3);
  EXPECT_EQ(r.settings.collate, 1);
  EXPECT_EQ(r.duplex, 3);

  struct Case {
    const char* options;
    uint16_t paper;
    int16_t copies, duplex;
  } cases[] = {
      {"media=iso_a5_148x210mm", spool::kPaperA5, 1, 1},
      {"PageSize=Tabloid", spool::kPaperA4, 1, 1},  // unknown: the printer's
      {"Duplex=DuplexNoTumble", spool::kPaperA4, 1, 2},
      {"copies=0", spool::kPaperA4, 1, 1},
      {"copies=100000", spool::kPaperA4, 1, 1},
      {"sides=two-sided-long-edge", spool::kPaperA4, 1, 2},
  };
  for (const auto& c : cases) {
    const auto got = spool::rasterSettingsFromOptions(spool::parseCupsOptions(c.options), base);
    EXPECT_EQ(got.settings.paperId, c.paper) << c.options;
    EXPECT_EQ(got.settings.copies, c.copies) << c.options;
    EXPECT_EQ(got.duplex, c.duplex) << c.options;
  }
}

// A printer PPD with a paper outside the common ones (one whose keyword is
// no form name, but its translation is), one no form has, three trays,
// manual feed and two resolutions; a multi-line value hides a line that
// looks like an option.  Toner save and economy mode reach the device only
// as its record and a job-control line; the colour model is PostScript.
constexpr const char* kPrinterPpd = R"(*PPD-Adobe: "4.3"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "1B02006B04"
*PageSize Executive/Executive: "1B02006B07"
*PageSize EnvMonarch/Envelope Monarch: "1B02006B09"
*PageSize Odd/Odd Size: "1B02006B0A"
*CloseUI: *PageSize
*PaperDimension A4/A4: "595 842"
*PaperDimension Executive/Executive: "522 756"
*PaperDimension EnvMonarch/Envelope Monarch: "279 540"
*PaperDimension Odd/Odd Size: "300 300"
*OpenUI *InputSlot/Paper Source: PickOne
*InputSlot Auto/Automatic: "1B02006C80"
*InputSlot Tray1/Tray 1: "1B02006C01
*InputSlot Hidden/Not an option: here"
*InputSlot Tray2/Tray 2: "1B02006C02"
*CloseUI: *InputSlot
*OpenUI *ManualFeed/Manual Feed: Boolean
*ManualFeed True/On: ""
*ManualFeed False/Off: ""
*OpenUI *Resolution/Resolution: PickOne
*DefaultResolution: 600dpi
*Resolution 300dpi/300 dpi: "1B0300612C01"
*Resolution 600dpi/600 dpi: "1B03006158021B0300625802"
*CloseUI: *Resolution
*OpenUI *TonorSave/Toner Save: Boolean
*TonorSave True/On: "1B02007801"
*CloseUI: *TonorSave
*JCLOpenUI *JCLEconomode/Economy Mode: PickOne
*JCLEconomode On/On: "@JOB ECONOMY=ON<0A>"
*JCLCloseUI: *JCLEconomode
*OpenUI *ColorModel/Colour: PickOne
*ColorModel Gray/Grey: "<</cupsColorSpace 3>>setpagedevice"
*CloseUI: *ColorModel
)";

spool::RasterPrinter fixturePrinter(bool imposed) {
  spool::RasterPrinter p;
  p.ppd = spool::readPpdChoices(kPrinterPpd);
  for (const char* name : {"Letter", "A4", "Executive", "Envelope Monarch"}) {
    spool::FormInfo f;
    f.name = name;
    p.forms.push_back(f);
  }
  p.imposed = imposed;
  return p;
}

TEST(RasterOptions, DevmodeTravelsAsHexadecimalText) {
  const std::vector<uint8_t> devmode = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xFF};
  EXPECT_EQ(spool::devmodeOptionText(devmode), "00017F80ABFF");
  EXPECT_EQ(spool::devmodeFromOptionText("00017f80abFF"), devmode);
  for (const char* bad : {"0", "0G", "+1", " 1", "12 3"}) EXPECT_TRUE(spool::devmodeFromOptionText(bad).empty()) << bad;
}

TEST(RasterOptions, PpdChoicesAreReadInOrder) {
  const spool::PpdChoices c = spool::readPpdChoices(kPrinterPpd);
  ASSERT_EQ(c.pageSizes.size(), 4u);
  EXPECT_EQ(c.pageSizes[2].keyword, "EnvMonarch");
  EXPECT_EQ(c.pageSizes[2].text, "Envelope Monarch");
  EXPECT_EQ(c.pageSizes[1].width, 522);
  EXPECT_EQ(c.pageSizes[1].length, 756);
  EXPECT_EQ(c.inputSlots, (std::vector<std::string>{"Auto", "Tray1", "Tray2"}));
  EXPECT_EQ(c.resolutions, (std::vector<std::pair<int, int>>{{300, 300}, {600, 600}}));
  EXPECT_EQ(c.defaultResolution, std::make_pair(600, 600));
  EXPECT_TRUE(c.manualFeed);
  EXPECT_EQ(c.options, (std::vector<std::string>{"PageSize", "InputSlot", "ManualFeed", "Resolution", "TonorSave",
                                                 "JCLEconomode", "ColorModel"}));
  EXPECT_EQ(c.deviceOptions,
            (std::vector<std::string>{"PageSize", "InputSlot", "Resolution", "TonorSave", "JCLEconomode"}));
  // Each size's imageable area and the default one's name; a value cut
  // short is none.
  const spool::PpdChoices a = spool::readPpdChoices(
      "*DefaultImageableArea: A4\n*PageSize A4/A4: \"x\"\n*PageSize Odd: \"y\"\n"
      "*ImageableArea A4/A4: \"12 10.5 583 830\"\n*ImageableArea Odd: \"1 2\"\n");
  ASSERT_EQ(a.pageSizes.size(), 2u);
  EXPECT_EQ(a.defaultImageableArea, "A4");
  const auto area = [](const spool::PpdChoices::PageSize& p) {
    return std::vector<double>{p.imageLeft, p.imageBottom, p.imageRight, p.imageTop};
  };
  EXPECT_EQ(area(a.pageSizes[0]), (std::vector<double>{12, 10.5, 583, 830}));
  EXPECT_EQ(area(a.pageSizes[1]), (std::vector<double>{0, 0, 0, 0}));
}

TEST(RasterOptions, OptionsMapThroughThePrintersPpdAndForms) {
  spool::DevSettings base;
  base.paperId = spool::kPaperA4;
  struct Case {
    const char* options;
    bool imposed;
    const char* form;
    uint16_t position;
    int16_t source, quality, yResolution, nup, orientation;
    size_t warnings;
  } cases[] = {
      {"PageSize=Executive", false, "Executive", 3, 0, 0, 0, 1, 1, 0},
      // By the translation text; by a PWG name through the PPD's sizes.
      {"PageRegion=EnvMonarch", false, "Envelope Monarch", 4, 0, 0, 0, 1, 1, 0},
      {"media=na_executive_7.25x10.5in", false, "Executive", 3, 0, 0, 0, 1, 1, 0},
      {"media=iso_a4_210x297mm,Tray2", false, "A4", 2, 258, 0, 0, 1, 1, 0},
      // A PPD paper without a form, and a paper the PPD lacks: the default.
      {"PageSize=Odd", false, "", 0, 0, 0, 0, 1, 1, 1},
      {"PageSize=Tabloid", false, "", 0, 0, 0, 0, 1, 1, 1},
      {"InputSlot=Tray1", false, "", 0, 257, 0, 0, 1, 1, 0},
      {"InputSlot=Hidden", false, "", 0, 0, 0, 0, 1, 1, 1},
      {"InputSlot=Tray2 ManualFeed=True", false, "", 0, 4, 0, 0, 1, 1, 0},
      {"Resolution=300dpi", false, "", 0, 0, 300, 300, 1, 1, 0},
      {"Resolution=600x600dpi", false, "", 0, 0, 600, 600, 1, 1, 0},
      {"Resolution=1200dpi", false, "", 0, 0, 0, 0, 1, 1, 1},
      {"number-up=2 orientation-requested=4", false, "", 0, 0, 0, 0, 2, 2, 0},
      {"number-up=4", false, "", 0, 0, 0, 0, 4, 1, 0},
      {"number-up=6", false, "", 0, 0, 0, 0, 1, 1, 1},
      // Imposed by an earlier filter: neither applies twice, and the raster
      // comes at the PPD's default resolution unless the job names one.
      {"number-up=2 orientation-requested=4", true, "", 0, 0, 600, 600, 1, 1, 0},
      {"Resolution=300dpi", true, "", 0, 0, 300, 300, 1, 1, 0},
      // The PPD's other options reach no driver setting: each is said.
      {"TonorSave=True", false, "", 0, 0, 0, 0, 1, 1, 1},
      {"JCLEconomode=On tonorsave=False Duplex=DuplexTumble Collate=True", false, "", 0, 0, 0, 0, 1, 1, 2},
      // An option whose choices are PostScript reaches the driver in the
      // raster's header: nothing to say.
      {"ColorModel=Gray", false, "", 0, 0, 0, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const auto r =
        spool::rasterSettingsFromOptions(spool::parseCupsOptions(c.options), base, fixturePrinter(c.imposed));
    EXPECT_EQ(r.formName, c.form);
    EXPECT_EQ(r.formPosition, c.position);
    EXPECT_EQ(r.defaultSource, c.source);
    EXPECT_EQ(r.printQuality, c.quality);
    EXPECT_EQ(r.yResolution, c.yResolution);
    EXPECT_EQ(r.nup, c.nup);
    EXPECT_EQ(r.settings.orientation, c.orientation);
    EXPECT_EQ(r.warnings.size(), c.warnings);
    EXPECT_EQ(r.settings.paperId, spool::kPaperA4);
  }
  const auto unmapped =
      spool::rasterSettingsFromOptions(spool::parseCupsOptions("TonorSave=True"), base, fixturePrinter(true));
  ASSERT_EQ(unmapped.warnings.size(), 1u);
  EXPECT_EQ(unmapped.warnings[0],
            "the option TonorSave=True is not passed on to the device; the job prints with the printer's own "
            "setting of it");
}

TEST(RasterOptions, SettingsBecomeTheDevmodesPublicFields) {
  spool::DevSettings base;
  base.paperId = spool::kPaperA4;
  const auto r = spool::rasterSettingsFromOptions(
      spool::parseCupsOptions("PageSize=EnvMonarch InputSlot=Tray1 Resolution=300dpi number-up=4 Duplex=DuplexTumble"),
      base, fixturePrinter(false));
  const std::vector<uint8_t> dm = spool::rasterDevmode(r);
  ASSERT_EQ(dm.size(), 220u);
  auto u16 = [&](size_t at) { return plat::bytes::le16(&dm[at]); };
  uint32_t fields = plat::bytes::le32(&dm[72]);
  // Paper size and form name, no size of its own; source, both resolutions,
  // duplex and pages per sheet.
  EXPECT_EQ(fields & 0x1364E, 0x13642u);
  EXPECT_EQ(u16(78), 4);
  std::u16string name;
  for (size_t at = 102; u16(at); at += 2) name += char16_t(u16(at));
  EXPECT_EQ(name, u"Envelope Monarch");
  EXPECT_EQ(u16(88), 257);
  EXPECT_EQ(u16(90), 300);
  EXPECT_EQ(u16(96), 300);
  EXPECT_EQ(u16(94), 3);
  EXPECT_EQ(u16(180), 4);
  // A paper no form has goes by its size alone, as does a custom size.
  for (const auto& [options, width, length] : {std::tuple{"PageSize=Odd", 1058, 1058},
                                               {"PageSize=Custom.100x150mm", 1000, 1500},
                                               {"media=Custom.288x432", 1016, 1524}}) {
    SCOPED_TRACE(options);
    const auto bySize = spool::rasterDevmode(
        spool::rasterSettingsFromOptions(spool::parseCupsOptions(options), base, fixturePrinter(false)));
    fields = plat::bytes::le32(&bySize[72]);
    EXPECT_EQ(fields & 0x1000E, 0xCu);
    EXPECT_EQ(plat::bytes::le16(&bySize[82]), width);
    EXPECT_EQ(plat::bytes::le16(&bySize[80]), length);
  }
  // Nothing asked (or copies it cannot make): the printer's paper by
  // number, no N-up, no source, and its own copies (no DM_COPIES).
  for (const char* options : {"", "copies=0"}) {
    const auto asked = spool::rasterSettingsFromOptions(spool::parseCupsOptions(options), base);
    fields = plat::bytes::le32(&spool::rasterDevmode(asked)[72]);
    EXPECT_EQ(fields & 0x10740, 0u) << options;
  }
  const auto two = spool::rasterDevmode(spool::rasterSettingsFromOptions(spool::parseCupsOptions("copies=2"), base));
  EXPECT_EQ(plat::bytes::le32(&two[72]) & 0x100, 0x100u);
  EXPECT_EQ(plat::bytes::le16(&two[86]), 2);
}

TEST(RasterOptions, QueuePpdKeepsDeviceRecordsFromCupsFilters) {
  const std::string ppd = spool::rasterQueuePpdText(
      "*OpenUI *Resolution: PickOne\n*DefaultResolution: 600dpi\n*Resolution 300dpi/300 dpi: \"1B0300612C01\"\n"
      "*Resolution 600x1200dpi: \"1B03\n0061\"\n*CloseUI: *Resolution\n"
      "*OpenUI *PageSize/Page Size: PickOne\n*PageSize A4/A4: \"1B02006B04\"\n*PageSize Odd: \"1b02006b0a\"\n"
      "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*PageRegion A4/A4: \"1B02006B04\"\n*PaperDimension A4/A4: \"595.3 841.9\"\n"
      "*OpenUI *InputSlot: PickOne\n*InputSlot Tray1/Tray 1: \"1B02006C01\"\n"
      "*InputSlot Ps: \"<</ManualFeed true>>setpagedevice\"\n*InputSlot None: \"\"\n*CloseUI: *InputSlot\n"
      "*OpenUI *Face: PickOne\n*Face Add: \"add\"\n*CloseUI: *Face\n"
      "*OpenUI *Staple: PickOne\n*Staple On: \"1B02\n0073\"\n*CloseUI: *Staple\n"
      "*JobPatchFile 1: \"1B0200420001\"\n*JobPatchFile 2: \"%!PS patch\"\n"
      "*Password: \"1B0500500000\"\n*% \"1B02006B04\" in a comment\n");
  EXPECT_EQ(ppd,
            "*OpenUI *Resolution: PickOne\n*DefaultResolution: 600dpi\n"
            "*Resolution 300dpi/300 dpi: \"<</HWResolution[300 300]>>setpagedevice\"\n"
            "*Resolution 600x1200dpi: \"<</HWResolution[600 1200]>>setpagedevice\"\n*CloseUI: *Resolution\n"
            "*OpenUI *PageSize/Page Size: PickOne\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
            "*PageSize Odd: \"\"\n*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
            "*PaperDimension A4/A4: \"595.3 841.9\"\n"
            "*OpenUI *InputSlot: PickOne\n*InputSlot Tray1/Tray 1: \"\"\n"
            "*InputSlot Ps: \"<</ManualFeed true>>setpagedevice\"\n*InputSlot None: \"\"\n*CloseUI: *InputSlot\n"
            "*OpenUI *Face: PickOne\n*Face Add: \"add\"\n*CloseUI: *Face\n"
            "*OpenUI *Staple: PickOne\n*Staple On: \"\"\n*CloseUI: *Staple\n"
            "*JobPatchFile 2: \"%!PS patch\"\n*Password: \"1B0500500000\"\n*% \"1B02006B04\" in a comment\n");
}

}  // namespace
