// The settings records: defaults from the sample PPD, taking in callers'
// DEVMODEs, PrinterData defaults, and storage as printer data.
#include <rqtnsettings/driver_settings.h>
#include <sys/stat.h>

#include <cstring>

#include <testkit/spool_fixture.h>

namespace {

// The PPD is compiled once and the facts are shared by the tests. They own their data, so they
// outlive the temporary folder and the image. Returning by value lets a test change its own copy.
// If the PPD can't be loaded, the facts are empty and the expectations on resolutions or checksum
// fail.
rqtn::PpdFacts sampleFacts() {
  static const rqtn::PpdFacts facts = [] {
    testkit::TempFolder dir;
    const std::string ppd = dir.at("NVMF4000.PPD");
    testkit::writeFile(ppd, testkit::readFile(PPD_SAMPLE));
    auto image = ppd::loadOrCompileBpd(ppd, nullptr, 0, ppd::PpdVariant::kFirst);
    return image ? rqtn::factsOf(*image) : rqtn::PpdFacts{};
  }();
  return facts;
}

TEST(DriverSettings, DefaultDevModeFromThePpd) {
  const auto facts = sampleFacts();
  // Pins what leadingDpi gets from the sample's option names; the quality checks in the other
  // tests rest on this list.
  ASSERT_EQ(facts.resolutions, (std::vector<uint16_t>{300, 600}));
  const auto r = rqtn::defaultDevMode(facts, rqtn::kPdMetric, 1252, u"Office");
  EXPECT_EQ(r.dm.dmSpecVersion, 0x0401);
  EXPECT_EQ(r.dm.dmDriverVersion, 0x0207);
  EXPECT_EQ(r.dm.dmSize, 220);
  EXPECT_EQ(r.dm.dmDriverExtra, 200);
  // 0x14203 is the fixed set: orientation, paper size, default source, TrueType option and form
  // name. DM_COLOR is absent because the sample isn't a colour device.
  EXPECT_EQ(r.dm.dmFields, 0x00014203u | rqtn::DM_COPIES | rqtn::DM_DUPLEX | rqtn::DM_COLLATE);
  EXPECT_EQ(r.dm.dmPaperSize, rqtn::DMPAPER_A4);
  EXPECT_EQ(std::u16string(r.dm.dmFormName), u"A4");
  EXPECT_EQ(std::u16string(r.dm.dmDeviceName), u"Office");
  // 600 comes from the sample PPD; the initial value in PpdFacts is 300.
  EXPECT_EQ(r.dm.dmPrintQuality, 600);
  EXPECT_EQ(r.dm.dmDefaultSource, 15);
  EXPECT_EQ(r.dm.dmTTOption, 3);
  // Compares bytes, not the number, and so pins the little-endian order: 0x56495250 is stored as
  // 50 52 49 56, which reads "PRIV".
  EXPECT_EQ(std::memcmp(&r.priv.signature, "PRIV", 4), 0);
  // 0xA0 comes from code page 1252 being listed, 0x40 from a language level above 1.
  EXPECT_EQ(r.priv.flags, 0x00C03000u | 0xA0 | 0x40);
  EXPECT_EQ(r.priv.colorAdjustment.caRedGamma, 10000);
  EXPECT_EQ(r.priv.zoom, 100);
  EXPECT_EQ(r.priv.resolution, 600);
  EXPECT_EQ(r.priv.ppdChecksum, facts.checksum);
  // Ordinary features only; the sample's three installable ones are counted in PrinterData.
  ASSERT_EQ(r.priv.featureCount, 11);
  EXPECT_EQ(r.priv.features[4], 255);  // Resolution lives at offset 198
  EXPECT_EQ(r.priv.features[3], 0);    // Collate: True first
  // The opposite case: without the metric flag the paper is Letter, and the unlisted code page 437
  // leaves the code-page bits clear.
  const auto letter = rqtn::defaultDevMode(facts, 0, 437);
  EXPECT_EQ(letter.dm.dmPaperSize, rqtn::DMPAPER_LETTER);
  EXPECT_EQ(letter.priv.flags & 0xA0, 0u);
}

TEST(DriverSettings, TakingInACallersDevMode) {
  const auto facts = sampleFacts();
  // Each row flags one or two fields and leaves the rest at 0. The expected values therefore also
  // show that unflagged zeros are ignored and the defaults of 100, 1, 600, 1 and 1 remain. In the
  // row with duplex 3 and colour 2, duplex is kept while colour falls back to 1 on this monochrome
  // printer.
  struct Case {
    uint32_t fields;
    int16_t scale, copies, quality, duplex, color;
    int16_t wantScale, wantCopies, wantQuality, wantDuplex, wantColor;
  } cases[] = {
      {rqtn::DM_SCALE, 20, 0, 0, 0, 0, 100, 1, 600, 1, 1},
      {rqtn::DM_SCALE, 200, 0, 0, 0, 0, 200, 1, 600, 1, 1},
      {rqtn::DM_COPIES, 0, 150, 0, 0, 0, 100, 1, 600, 1, 1},
      {rqtn::DM_COPIES, 0, 7, 0, 0, 0, 100, 7, 600, 1, 1},
      {rqtn::DM_PRINTQUALITY, 0, 0, 300, 0, 0, 100, 1, 300, 1, 1},
      {rqtn::DM_PRINTQUALITY, 0, 0, 1200, 0, 0, 100, 1, 600, 1, 1},
      {rqtn::DM_DUPLEX | rqtn::DM_COLOR, 0, 0, 0, 3, 2, 100, 1, 600, 3, 1},
      {rqtn::DM_DUPLEX, 0, 0, 0, 9, 0, 100, 1, 600, 1, 1},
  };
  for (const auto& c : cases) {
    // Built afresh for each row so that nothing carries over from the row before.
    auto in = rqtn::defaultDevMode(facts, 0, 1252);
    in.dm.dmFields = c.fields;
    in.dm.dmScale = c.scale;
    in.dm.dmCopies = c.copies;
    in.dm.dmPrintQuality = c.quality;
    in.dm.dmDuplex = c.duplex;
    in.dm.dmColor = c.color;
    rqtn::RQTN_DevMode out;
    ASSERT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), sizeof in, facts, 0, 1252, out));
    EXPECT_EQ(out.dm.dmScale, c.wantScale) << c.fields;
    EXPECT_EQ(out.dm.dmCopies, c.wantCopies) << c.fields;
    EXPECT_EQ(out.dm.dmPrintQuality, c.wantQuality) << c.fields;
    EXPECT_EQ(out.dm.dmDuplex, c.wantDuplex) << c.fields;
    EXPECT_EQ(out.dm.dmColor, c.wantColor) << c.fields;
  }
  // Copies on a PPD without "Copies" stay 1.
  auto noCopies = facts;
  // Only the facts change; the request for 5 copies is valid and correctly flagged, so the PPD
  // alone decides.
  noCopies.hasCopies = false;
  auto in = rqtn::defaultDevMode(facts, 0, 1252);
  in.dm.dmFields = rqtn::DM_COPIES;
  in.dm.dmCopies = 5;
  rqtn::RQTN_DevMode out;
  ASSERT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), sizeof in, noCopies, 0, 1252, out));
  EXPECT_EQ(out.dm.dmCopies, 1);
}

TEST(DriverSettings, PrivatePartOfAnotherPpd) {
  const auto facts = sampleFacts();
  auto in = rqtn::defaultDevMode(facts, 0, 1252);
  // With no public field flagged, differences in the result can come only from the private part.
  in.dm.dmFields = 0;
  // One more than the real checksum is certain to differ, even where the 16-bit value wraps.
  in.priv.ppdChecksum = uint16_t(facts.checksum + 1);
  // The two valid bits are already among the default flags; kPrivNegative is the one that shows
  // whether the private flags were taken over.
  in.priv.flags |= rqtn::kPrivZoomValid | rqtn::kPrivResolutionValid | rqtn::kPrivNegative;
  in.priv.zoom = 150;
  in.priv.resolution = 300;
  in.priv.nUp = 2;
  rqtn::RQTN_DevMode out;
  ASSERT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), sizeof in, facts, 0, 1252, out));
  EXPECT_EQ(out.priv.zoom, 150);
  // 300 is taken because the sample PPD lists it; the default would have been 600.
  EXPECT_EQ(out.priv.resolution, 300);
  // nUp and the negative flag belong to the part that needs a matching checksum, so both keep
  // their defaults.
  EXPECT_EQ(out.priv.nUp, 0);
  EXPECT_EQ(out.priv.flags & rqtn::kPrivNegative, 0u);
  // With this PPD's checksum the whole private part is taken.
  in.priv.ppdChecksum = facts.checksum;
  ASSERT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), sizeof in, facts, 0, 1252, out));
  EXPECT_EQ(out.priv.nUp, 2);
}

// Records stored for the earlier release of the shipped PPD, which listed
// DuplexNoTumble before DuplexTumble, are taken with their Duplex selection
// moved to the option of the same name; a record of any other PPD is not.
TEST(DriverSettings, RecordsOfTheShippedPpdsEarlierReleaseAreCarriedOver) {
  const auto facts = sampleFacts();
  // A guard for whoever replaces the shipped PPD: the carry-over recognises only this checksum as
  // the current release, so a new PPD needs a decision about records already stored.
  ASSERT_EQ(facts.checksum, 0x8E75) << "the shipped PPD changed: say how records stored for it are read";
  // The cases below write to features[2] directly, which is the Duplex selection only while this
  // holds.
  ASSERT_EQ(facts.duplexPosition, 2);
  constexpr uint16_t kEarlier = rqtn::kEarlierPpdChecksum;
  // With the earlier checksum 1 and 2 trade places, while 0 and 255 stay but still count as
  // carried. An unknown checksum and the current one are both left alone.
  struct Case {
    uint16_t checksum;
    uint8_t duplex, wantDuplex;
    bool carried;
  } cases[] = {
      {kEarlier, 0, 0, true},   {kEarlier, 1, 2, true},   {kEarlier, 2, 1, true},
      {kEarlier, 255, 255, true}, {0x1234, 1, 1, false},  {0x8E75, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.checksum << " " << int(c.duplex));
    auto in = rqtn::defaultDevMode(facts, 0, 1252);
    in.dm.dmFields = 0;
    in.priv.ppdChecksum = c.checksum;
    in.priv.features[2] = c.duplex;
    // A marker: the default is 0, so a 2 in the result shows that the caller's private part was
    // taken.
    in.priv.nUp = 2;
    // Converted on a copy, so `in` still has its original checksum when takeInDevMode has to do
    // the conversion itself.
    auto stored = in.priv;
    EXPECT_EQ(rqtn::carryOverEarlierPpd(stored, facts), c.carried);
    EXPECT_EQ(stored.features[2], c.wantDuplex);
    EXPECT_EQ(stored.ppdChecksum, c.carried ? facts.checksum : c.checksum);
    // A caller's DEVMODE of the earlier release keeps its private part.
    rqtn::RQTN_DevMode out;
    ASSERT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), sizeof in, facts, 0, 1252, out));
    // A record with the current checksum isn't carried over, yet it is taken because it matches
    // already.
    const bool taken = c.carried || c.checksum == facts.checksum;
    EXPECT_EQ(out.priv.nUp, taken ? 2 : 0);
    // Where the private part is refused, features[2] holds the PPD's default and says nothing
    // about the conversion.
    if (taken) {
      EXPECT_EQ(out.priv.features[2], c.wantDuplex);
    }
  }
  // A private part without its signature is not the driver's record.
  auto foreign = rqtn::defaultDevMode(facts, 0, 1252).priv;
  // Everything else about this record would qualify, so the missing signature is the sole reason
  // for the refusal.
  foreign.signature = 0;
  foreign.ppdChecksum = kEarlier;
  foreign.features[2] = 1;
  EXPECT_FALSE(rqtn::carryOverEarlierPpd(foreign, facts));
  EXPECT_EQ(foreign.features[2], 1);
  EXPECT_EQ(foreign.ppdChecksum, kEarlier);
  // Stored printer data keeps its installed options.
  auto data = rqtn::defaultPrinterData(facts, std::nullopt, std::nullopt, 1252);
  data.ppdChecksum = kEarlier;
  // The sample's default here is 1, so a 0 that survives shows the selection was kept and not
  // reset to the PPD's defaults.
  data.installables[0] = 0;
  EXPECT_TRUE(rqtn::carryOverEarlierPpd(data, facts));
  EXPECT_EQ(data.ppdChecksum, facts.checksum);
  EXPECT_EQ(data.installables[0], 0);
  data.ppdChecksum = 0x1234;
  EXPECT_FALSE(rqtn::carryOverEarlierPpd(data, facts));
  EXPECT_EQ(data.ppdChecksum, 0x1234);
}

TEST(DriverSettings, SpecVersionsAndShortDevModes) {
  EXPECT_EQ(rqtn::specVersionOf(188, 0), 0x0320);
  EXPECT_EQ(rqtn::specVersionOf(212, 0), 0x0400);
  EXPECT_EQ(rqtn::specVersionOf(220, 0), 0x0401);
  // An unlisted size passes the record's own version through.
  EXPECT_EQ(rqtn::specVersionOf(156, 0x0300), 0x0300);
  const auto facts = sampleFacts();
  auto in = rqtn::defaultDevMode(facts, 0, 1252);
  in.dm.dmSize = 212;
  in.dm.dmDriverExtra = 0;
  in.dm.dmFields = rqtn::DM_ORIENTATION;
  in.dm.dmOrientation = 2;
  rqtn::RQTN_DevMode out;
  // Exactly 212 bytes with no driver extra: the public part is complete for its version and there
  // is no private part to read.
  ASSERT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), 212, facts, 0, 1252, out));
  EXPECT_EQ(out.dm.dmOrientation, 2);
  // The result has the driver's own full size whatever the caller's was, and its private part
  // comes from the defaults.
  EXPECT_EQ(out.dm.dmSize, 220);
  EXPECT_EQ(out.priv.zoom, 100);
  // 100 isn't a listed size, so the version is the record's own, and 0 means refusal.
  in.dm.dmSize = 100;
  in.dm.dmSpecVersion = 0;
  EXPECT_FALSE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), 212, facts, 0, 1252, out));
  // 40 bytes end inside the device name, before dmSize can be read.
  EXPECT_FALSE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), 40, facts, 0, 1252, out));
  // A dmSize beyond the bytes handed in reads only those.
  in.dm.dmSize = 220;
  in.dm.dmDriverExtra = 200;
  // Only 10 bytes of the private part are left: signature, flags and two more. The flags still
  // mark zoom and resolution as valid, but both read as 0 and are replaced by 100 and the PPD's
  // default.
  EXPECT_TRUE(rqtn::takeInDevMode(reinterpret_cast<const uint8_t*>(&in), 230, facts, 0, 1252, out));
}

TEST(DriverSettings, DefaultPrinterData) {
  const auto facts = sampleFacts();
  auto d = rqtn::defaultPrinterData(facts, std::nullopt, std::nullopt, 1252);
  EXPECT_EQ(d.version, 0x0207);
  EXPECT_EQ(d.size, 136);
  // The sample's own free memory, well above the floor of 102400.
  EXPECT_EQ(d.memory, 4194304u);
  EXPECT_EQ(d.waitTimeout, 300u);
  // Code page 1252 is listed and no halftone value is given, so neither flag is set.
  EXPECT_EQ(d.flags, 0u);
  EXPECT_EQ(d.installableCount, 3);
  EXPECT_EQ(d.installables[0], 1);  // Tray2Unit True
  // 64 KB is 65536 bytes, below the floor, so the memory is raised to 102400. The halftone value 1
  // and the unlisted code page 437 set one flag each.
  d = rqtn::defaultPrinterData(facts, 64, 1, 437);
  EXPECT_EQ(d.memory, 102400u);
  EXPECT_EQ(d.flags, rqtn::kPdPrinterHt | rqtn::kPdOtherCodePage);
}

class SettingsStore : public spooltest::SpoolTest {};

TEST_F(SettingsStore, PairsAndValuesAsPrinterData) {
  addDriver();
  addPrinter("Settings Printer");
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Settings Printer", h), 0u);
  // Nothing is stored for the new printer yet, so each reader has to give its own fallback: no
  // record, 0 and the default halftone setup.
  EXPECT_FALSE(rqtn::readPrinterData(h));
  EXPECT_EQ(rqtn::readOptionWord(h), 0);
  EXPECT_EQ(rqtn::readDeviceHalftoneSetup(h).htPatternSize, 5u);

  auto d = rqtn::defaultPrinterData(sampleFacts(), std::nullopt, std::nullopt, 1252);
  d.optionWord = 1;
  d.flags |= rqtn::kPdPrinterHt | rqtn::kPdSecurityPrint;
  std::strcpy(d.pin, "1234");
  ASSERT_TRUE(rqtn::SavePrinterProperties(h, d));
  auto back = rqtn::readPrinterData(h);
  ASSERT_TRUE(back);
  // Compares all 136 bytes, reserved ones included. The terminator that readPrinterData forces
  // into the PIN changes nothing here, as the PIN is short and the rest of its field is zero.
  EXPECT_EQ(std::memcmp(&*back, &d, sizeof d), 0);
  EXPECT_EQ(rqtn::readOptionWord(h), 1);
  uint32_t value = 0, type = 0, needed = 0;
  ASSERT_EQ(plat::spool::getPrinterData(h, "FreeMem", &type, &value, 4, &needed), 0u);
  // 4194304 bytes stored as kilobytes.
  EXPECT_EQ(value, 4096u);
  ASSERT_EQ(plat::spool::getPrinterData(h, "PrinterHT", &type, &value, 4, &needed), 0u);
  // Binary, although the value is a four-byte number.
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(value, 1u);
  // The store holding the PIN is readable by its owner only.
  struct stat st {};
  ASSERT_EQ(::stat((root() + "/registry.sqlite").c_str(), &st), 0);
  // The mask 077 covers every permission bit of group and others.
  EXPECT_EQ(st.st_mode & 077, 0u);

  // A record too old counts as absent.
  d.version = 0x0100;
  // The write itself succeeds and optionWord is still 1 in the record. It reads as 0 because
  // 0x0100 lies below the default minimum version of 0x0101.
  ASSERT_TRUE(rqtn::writePair(h, 2, &d, sizeof d));
  EXPECT_EQ(rqtn::readOptionWord(h), 0);

  // The halftone setup only at exactly 132 bytes.
  auto ht = rqtn::defaultDevHtInfo();
  // Differs from the default of 5, so the reads below can tell the stored setup from the fallback.
  ht.htPatternSize = 7;
  ASSERT_TRUE(rqtn::SaveDeviceHalftoneSetup(h, ht));
  EXPECT_EQ(rqtn::readDeviceHalftoneSetup(h).htPatternSize, 7u);
  // Overwrites the good value with the first 100 bytes of the same record. The 7 is among them, so
  // getting 5 back shows that a short value is dropped entirely.
  ASSERT_EQ(plat::spool::setPrinterData(h, "CurDevHTInfo", 3, &ht, 100), 0u);
  EXPECT_EQ(rqtn::readDeviceHalftoneSetup(h).htPatternSize, 5u);

  // Record-sized reads: never smaller than the record, zero where unread.
  auto missing = rqtn::readRecordValue(h, "RQTN_DevMode", 420);
  // The size query fails for a missing value, which selects the 1024-byte buffer over the smaller
  // record size.
  EXPECT_EQ(missing.size(), 1024u);
  EXPECT_TRUE(std::all_of(missing.begin(), missing.end(), [](uint8_t b) { return b == 0; }));
  const auto dm = rqtn::defaultDevMode(sampleFacts(), 0, 1252);
  ASSERT_EQ(plat::spool::setPrinterData(h, "RQTN_DevMode", 3, &dm, sizeof dm), 0u);
  auto stored = rqtn::readRecordValue(h, "RQTN_DevMode", 420);
  // The stored size and the record size are both 420, so the buffer is exactly that long.
  ASSERT_EQ(stored.size(), 420u);
  EXPECT_EQ(std::memcmp(stored.data(), &dm, sizeof dm), 0);
  plat::spool::closePrinter(h);
}

}  // namespace
