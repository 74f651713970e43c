// The sending-place list in the registry: which records load, how stored
// values normalise, what a save writes back and removes.
#include <gtest/gtest.h>
#include <plat/folders.h>
#include <plat/registry.h>
#include <testkit/fixture.h>

#include <filesystem>
#include <string>

#include <adjunct/pluginbar/bar_state.h>
#include <adjunct/pluginbar/plugin_list.h>

namespace {

namespace pb = adjunct::pluginbar;
namespace reg = plat::registry;
using pb::indexedValueName;

// The same path is used in two hives: the list tests keep their records under the current user,
// and the send folder test creates it under the local machine as the component key.
constexpr const char* kListKey = "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines";

// Each test gets a new fixture object, so it starts with a default table and a key opened in
// SetUp. The put helpers write raw values through that key and load() reads them back through the
// library, which lets a test store values that a save would not produce.
class PluginListTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    place.hive = reg::Hive::CurrentUser;
    place.key = kListKey;
    place.hostProgram = "/opt/suite/Viewer";
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with an unopened
    // key.
    ASSERT_EQ(reg::Key::create(place.hive, place.key, key), reg::Result::Ok);
  }
  void putString(const char* name, uint32_t i, const std::string& v) {
    // All records share one key and the index is part of the value name. A failed assertion leaves
    // this helper but not the calling test.
    ASSERT_EQ(key.setString(indexedValueName(name, i), v), reg::Result::Ok);
  }
  void putDword(const char* name, uint32_t i, uint32_t v) {
    ASSERT_EQ(key.setDword(indexedValueName(name, i), v), reg::Result::Ok);
  }
  // A complete record as the setup dialog would have saved it.
  void putRecord(uint32_t i, const std::string& name, const std::string& file, uint32_t type = 0) {
    putString(pb::value::kName, i, name);
    putString(pb::value::kFile, i, file);
    putDword(pb::value::kType, i, type);
    putDword(pb::value::kFileFormat, i, 3);
    // A compression has to be stored, because a record without one loads as a bitmap whatever its
    // stored format, and the format 3 above would come back as 2.
    putDword(pb::value::kCompression, i, 4);
  }
  uint32_t load() {
    // The count goes into the table because the save and the visible-slot functions are handed the
    // table alone. Repeated loads reuse the same table, so the layout of a slot carries over.
    table.count = pb::LoadPluginApplicationList(place, pb::kPluginCapacity, table);
    return table.count;
  }
  bool has(const char* name, uint32_t i) {
    reg::Value v;
    return key.query(indexedValueName(name, i), v) == reg::Result::Ok;
  }

  // Besides locating the list, this describes the program that asks for it; the host program and
  // the printer driver flag decide which records load as hidden.
  pb::PluginListPlace place;
  pb::PluginTable table;
  reg::Key key;
};

// Index 1 has a file but no name, so OCR moves from stored index 2 to slot 1. The save then writes
// a count of 2 and puts OCR at index 1.
TEST_F(PluginListTest, RecordsWithoutANameAreDroppedAndTheSaveRenumbers) {
  ASSERT_EQ(key.setDword(pb::value::kCount, 3), reg::Result::Ok);
  putRecord(0, "Paint", "/usr/bin/paint");
  putString(pb::value::kFile, 1, "/usr/bin/nameless");
  putDword(pb::value::kPrintSetting, 1, 1);
  putRecord(2, "OCR", "/usr/bin/ocr", 2);
  ASSERT_EQ(load(), 2u);
  EXPECT_EQ(table.apps[0].name, "Paint");
  EXPECT_EQ(table.apps[1].name, "OCR");
  EXPECT_EQ(table.apps[1].applicationType, 2);
  EXPECT_EQ(table.apps[1].fileFormat, 3);
  EXPECT_EQ(table.apps[1].compression, 4);

  ASSERT_TRUE(pb::SavePluginApplicationList(place, table));
  uint32_t count = 0;
  ASSERT_EQ(key.queryDword(pb::value::kCount, count), reg::Result::Ok);
  EXPECT_EQ(count, 2u);
  std::string name;
  ASSERT_EQ(key.queryString(indexedValueName(pb::value::kName, 1), name), reg::Result::Ok);
  EXPECT_EQ(name, "OCR");
  // The shortened list ends at index 1, so the old values of index 2 must go; otherwise a later
  // count of 3 would bring the second OCR record back.
  for (const char* gone : {pb::value::kName, pb::value::kFile, pb::value::kType, pb::value::kCompression}) {
    EXPECT_FALSE(has(gone, 2)) << gone;
  }
  // The print setting of a removed index stays, as it always has.
  EXPECT_TRUE(has(pb::value::kPrintSetting, 1));
  EXPECT_FALSE(has(pb::value::kInfoFileSave, 0));  // never written

  // Loading the saved list gives the same records back.
  pb::PluginTable again;
  ASSERT_EQ(pb::LoadPluginApplicationList(place, pb::kPluginCapacity, again), 2u);
  EXPECT_EQ(again.apps[1].programFile, "/usr/bin/ocr");
  EXPECT_EQ(again.apps[1].compression, 4);
}

TEST_F(PluginListTest, StoredValuesNormaliseOneByOne) {
  // One row stores a single value, optionally with a second one it depends on, and compares one
  // loaded field. A null dependsOn writes no second value.
  struct Case {
    const char* what;
    const char* value;
    uint32_t stored;  // 0xFFFFFFFF: the value is left absent
    const char* dependsOn = nullptr;
    uint32_t dependsValue = 0;
    uint32_t expect = 0;
    uint32_t (*field)(const pb::PluginApplication&) = nullptr;
  };
  constexpr uint32_t absent = 0xFFFFFFFF;
  // These lambdas capture nothing, so they convert to the plain function pointer in Case. Widening
  // to uint32_t lets fields of different types share one expected value.
  auto quality = [](const pb::PluginApplication& a) { return uint32_t(a.qualityFactor); };
  auto format = [](const pb::PluginApplication& a) { return uint32_t(a.fileFormat); };
  auto imageType = [](const pb::PluginApplication& a) { return uint32_t(a.imageType); };
  auto halftone = [](const pb::PluginApplication& a) { return uint32_t(a.halftoneType); };
  auto tag = [](const pb::PluginApplication& a) { return uint32_t(a.annotationTag); };
  auto check = [](const pb::PluginApplication& a) { return uint32_t(a.transmissionCheckMessage); };
  auto checkCount = [](const pb::PluginApplication& a) { return uint32_t(a.transmissionCheckCount); };
  auto update = [](const pb::PluginApplication& a) { return uint32_t(a.imageUpdate); };
  auto hres = [](const pb::PluginApplication& a) { return uint32_t(a.xResolution); };
  // Rows that share a value show where its rule changes: format 9 stays 9 but 10 becomes 2,
  // halftone 2 stays with image type 0 but becomes 0 with image type 2, and check count 5 drops to
  // 1 when the message is off.
  const Case cases[] = {
      {"quality 128 kept", pb::value::kQualityFactor, 128, nullptr, 0, 128, quality},
      {"quality 300 is 2", pb::value::kQualityFactor, 300, nullptr, 0, 2, quality},
      {"format 0 is bitmap", pb::value::kFileFormat, 0, nullptr, 0, 2, format},
      {"format 10 is bitmap", pb::value::kFileFormat, 10, nullptr, 0, 2, format},
      {"format 9 kept", pb::value::kFileFormat, 9, nullptr, 0, 9, format},
      {"no compression makes bitmap", pb::value::kCompression, absent, pb::value::kFileFormat, 7, 2, format},
      {"image type 7 is none", pb::value::kImageType, 7, nullptr, 0, 255, imageType},
      {"halftone for black and white", pb::value::kHalftone, 2, pb::value::kImageType, 0, 2, halftone},
      {"halftone 3 is 0", pb::value::kHalftone, 3, pb::value::kImageType, 3, 0, halftone},
      {"halftone ignored for grey", pb::value::kHalftone, 2, pb::value::kImageType, 2, 0, halftone},
      {"tag without stick", pb::value::kAnnoTag, 1, pb::value::kAnnoStick, 0, 0, tag},
      {"tag with stick", pb::value::kAnnoTag, 1, pb::value::kAnnoStick, 1, 1, tag},
      {"check message 2 is on", pb::value::kCheckMessage, 2, nullptr, 0, 1, check},
      {"check message absent is on", pb::value::kCheckMessage, absent, nullptr, 0, 1, check},
      {"check count with message off", pb::value::kCheckCount, 5, pb::value::kCheckMessage, 0, 1, checkCount},
      {"check count with message on", pb::value::kCheckCount, 5, pb::value::kCheckMessage, 1, 5, checkCount},
      {"update 2 is off", pb::value::kUpdate, 2, nullptr, 0, 0, update},
      {"resolution absent is 72", pb::value::kHRes, absent, nullptr, 0, 72, hres},
  };
  for (const Case& c : cases) {
    // Values of the previous row must not leak into this one. The row without compression, for
    // example, would otherwise find the 0 stored by the rows before it.
    reg::deleteTree(place.hive, place.key);
    ASSERT_EQ(reg::Key::create(place.hive, place.key, key), reg::Result::Ok);
    ASSERT_EQ(key.setDword(pb::value::kCount, 1), reg::Result::Ok);
    putString(pb::value::kName, 0, "Place");
    // Other rows need a compression, or the format rows would all give 2. The std::string makes
    // this a comparison of text, not of pointers.
    if (std::string(c.value) != pb::value::kCompression) putDword(pb::value::kCompression, 0, 0);
    if (c.stored != absent) putDword(c.value, 0, c.stored);
    if (c.dependsOn) putDword(c.dependsOn, 0, c.dependsValue);
    // A load keeps the layout and state already in a slot, so each row starts from a fresh table.
    table = pb::PluginTable{};
    ASSERT_EQ(load(), 1u) << c.what;
    EXPECT_EQ(c.field(table.apps[0]), c.expect) << c.what;
  }
}

TEST_F(PluginListTest, HiddenRecordsKeepTheirSlotAndAreSavedBack) {
  ASSERT_EQ(key.setDword(pb::value::kCount, 4), reg::Result::Ok);
  putRecord(0, "Self", "/OPT/Suite/viewer");  // the host program, in other letters
  putRecord(1, "Printer", "Office Laser", pb::kTypePrinter);
  putRecord(2, "Gateway", "Fax Gate", pb::kTypeFaxGateway);
  putRecord(3, "Mail", "", pb::kTypeMapiMail);
  // Without a printer driver the printer and fax gateway records are hidden. The mail record stays
  // visible although its file is empty.
  place.printerDriver = false;
  ASSERT_EQ(load(), 4u);
  EXPECT_EQ(table.apps[0].hidden, 1);
  EXPECT_EQ(table.apps[1].hidden, 1);
  EXPECT_EQ(table.apps[2].hidden, 1);
  EXPECT_EQ(table.apps[3].hidden, 0);
  EXPECT_EQ(pb::visibleCount(table), 1u);
  // Maps a position among the visible records to a table slot: the first visible one is slot 3,
  // and a position past the last gives -1.
  EXPECT_EQ(pb::visibleSlot(table, 0), 3);
  EXPECT_EQ(pb::visibleSlot(table, 1), -1);

  ASSERT_TRUE(pb::SavePluginApplicationList(place, table));
  uint32_t count = 0;
  key.queryDword(pb::value::kCount, count);
  EXPECT_EQ(count, 4u);  // hidden records are saved too
  // Another program sees its own and the printers again.
  place.hostProgram = "/opt/suite/Manager";
  place.printerDriver = true;
  pb::PluginTable other;
  other.count = pb::LoadPluginApplicationList(place, pb::kPluginCapacity, other);
  // Hiding is worked out anew at each load from the place, so the records saved while hidden all
  // show for this program.
  EXPECT_EQ(pb::visibleCount(other), 4u);
}

TEST_F(PluginListTest, LayoutAndStateOfASlotSurviveAReload) {
  ASSERT_EQ(key.setDword(pb::value::kCount, 30), reg::Result::Ok);
  for (uint32_t i = 0; i < 30; ++i) putRecord(i, "P" + std::to_string(i), "/bin/p");
  // A name too long for its 300-byte buffer counts as absent.
  putString(pb::value::kName, 1, std::string(300, 'x'));
  table.apps[0].buttonRect = {1, 2, 49, 50};
  table.apps[0].buttonState = 2;
  // Of 30 records the one at index 1 is dropped without using up a slot, so the 25 slots hold P0
  // and then P2 to P25.
  ASSERT_EQ(load(), 25u);  // at most the capacity
  EXPECT_EQ(table.apps[1].name, "P2");
  EXPECT_EQ(table.apps[24].name, "P25");
  EXPECT_EQ(table.apps[0].buttonRect.right, 49);
  EXPECT_EQ(table.apps[0].buttonState, 2);
  // No list key: nothing loads.
  reg::deleteTree(place.hive, place.key);
  pb::PluginTable empty;
  EXPECT_EQ(pb::LoadPluginApplicationList(place, pb::kPluginCapacity, empty), 0u);
}

}  // namespace

namespace {

TEST_F(PluginListTest, TheSendFolderIsTheLibrarysOwnOnlyWhenSetUpSo) {
  namespace fs = std::filesystem;
  pb::BarState bar;
  const std::string cfg = rootPath("program/Adjunct.cfg");
  // No component key under HKEY_LOCAL_MACHINE: the temporary folder, never
  // an empty folder that would mean the current one.
  pb::chooseSendFolder(bar, cfg, kListKey);
  EXPECT_EQ(bar.sendFolder, plat::folders::tempFolder() + "/");
  EXPECT_FALSE(bar.createSendFolder);

  // The component key now exists but the switch is still off, which shows that the key alone does
  // not select the library's own folder.
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, kListKey, key), reg::Result::Ok);
  pb::chooseSendFolder(bar, cfg, kListKey);
  EXPECT_FALSE(bar.createSendFolder);  // CreateTransFolder is off

  bar.settings.createTransFolder = true;
  pb::chooseSendFolder(bar, cfg, kListKey);
  EXPECT_TRUE(bar.createSendFolder);
  EXPECT_EQ(bar.sendFolder, rootPath("program/Send/"));
  EXPECT_TRUE(fs::is_directory(rootPath("program/Send")));
  pb::saveSendFolder(bar, kListKey);
  // The next start takes the stored folder, whatever the switch says.
  pb::BarState next;
  // This state has default settings and a configuration path in another folder, so program/Send/
  // can come only from the value just saved.
  pb::chooseSendFolder(next, rootPath("elsewhere/Adjunct.cfg"), kListKey);
  EXPECT_TRUE(next.createSendFolder);
  EXPECT_EQ(next.sendFolder, rootPath("program/Send/"));
}

}  // namespace
