// The source's load, identity and triplets: the configuration it needs, its
// identity as bytes, every triplet in every state it can reach, the
// condition codes and the origin check.
#include "source_fixture.h"

#include <plat/message.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>
#include <unistd.h>

namespace {

namespace msg = plat::message;
using scansource::testing::SourceTest;
using scansource::testing::TwainApp;

class EntryTest : public SourceTest {};

// Each case spoils one setting of a complete installation, then expects a direct load and the
// manager's list to agree. The end of the loop restores the settings, so cases do not build on
// each other.
TEST_F(EntryTest, AnIncompleteConfigurationRefusesTheLoad) {
  struct Case {
    const char* what;
    std::function<void()> apply;
    bool loads;
  };
  // The "=" in the compared prefix keeps a longer key that merely begins with the same letters.
  const auto configWithout = [this](const std::string& key) {
    std::vector<std::string> lines;
    for (const std::string& l : sourceConfig())
      if (!l.starts_with(key + "=")) lines.push_back(l);
    writeSourceConfig(lines);
  };
  const Case cases[] = {
      {"as installed", [] {}, true},
      {"Config.cfg only beside the library", [this] { ::unlink(driverPath("Config.cfg").c_str()); }, true},
      {"a name missing from Config.cfg", [&] { configWithout("ProductFamily"); }, false},
      {"no registry key of the names",
       [this] {
         auto lines = sourceConfig();
         // The replacement is by position, so it depends on the name staying the fourth line of
         // sourceConfig().
         lines[3] = "Name=Other Scanner";
         writeSourceConfig(lines);
       },
       false},
      {"a key without the driver folder",
       [this] {
         // The key does exist under the configured name, so the refusal comes from the value
         // inside it and not from a missing key.
         plat::registry::Key key;
         plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\RQTN\\Norvalent-QLS\\Bare", key);
         key.setString("directory path", folder);  // the name is case-sensitive
         auto lines = sourceConfig();
         lines[3] = "Name=Bare";
         writeSourceConfig(lines);
       },
       false},
      {"no program named", [this] { setKey("Device Interface", "Name", std::nullopt); }, false},
      {"a format key missing", [this] { setKey("File Io", "SupportNum", "4"); }, false},
      {"no feeder key", [this] { setKey("Driver Information", "AutoDocumentFeeder", std::nullopt); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.apply();
    EXPECT_EQ(loadSource().loaded(), c.loads);
    {
      // The inner scope ends the application before the settings are rewritten for the next case.
      TwainApp app;
      ASSERT_TRUE(app.openManager());
      EXPECT_EQ(app.findSource(scansource::testing::kProduct), c.loads);
    }
    // These four steps undo what the cases above change. A new case that touches another setting
    // needs its own restore here, or it alters the cases after it.
    writeSourceConfig(sourceConfig());
    setKey("Device Interface", "Name", "ScanHost.exe");
    setKey("File Io", "SupportNum", "3");
    setKey("Driver Information", "AutoDocumentFeeder", "0");
  }
}

// With no Information value the version text is made from the numbers: major 1 and minor 5 give
// "1.05".
TEST_F(EntryTest, TheIdentityAsBytesBeforeAnyOpen) {
  setKey("Driver Information", "MinorVersion", "5");
  setKey("Driver Information", "Information", std::nullopt);
  // The layout is written out by offset, so a change of field size or packing fails here. The Id
  // takes 4 bytes, the version 42, the protocol 4, the groups 4 and three strings 34 each, 156 in
  // all. Bytes not set below must be zero, including the Id and the rest of each string.
  uint8_t want[156] = {};
  // Low byte first: 81 becomes 0x51, 0x00.
  const auto put16 = [&](size_t at, uint16_t v) {
    want[at] = uint8_t(v);
    want[at + 1] = uint8_t(v >> 8);
  };
  put16(4, 1);    // MajorNum
  put16(6, 5);    // MinorNum
  put16(8, 2);    // TWLG_ENGLISH
  put16(10, 81);  // TWCY_JAPAN
  std::memcpy(want + 12, "1.05", 4);
  put16(46, 1);  // ProtocolMajor
  put16(48, 6);  // ProtocolMinor
  want[50] = 3;  // DG_CONTROL | DG_IMAGE
  std::memcpy(want + 54, "RQTN", 4);
  std::memcpy(want + 88, "Norvalent-QLS", 13);
  std::memcpy(want + 122, "QLS Scanner", 11);

  plat::Library lib = loadSource();
  ASSERT_TRUE(lib.loaded()) << lib.error();
  const auto ds = lib.function<DSENTRYPROC>(kDsEntryName);
  TW_IDENTITY app{};
  TW_IDENTITY got;
  // The pattern exposes any byte the source leaves unwritten, which a zeroed structure would hide.
  std::memset(&got, 0xAA, sizeof got);
  ASSERT_EQ(ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &got), TWRC_SUCCESS);
  EXPECT_EQ(std::memcmp(&got, want, sizeof want), 0) << ::testing::PrintToString(
      std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&got), reinterpret_cast<uint8_t*>(&got) + sizeof got));
  // Unloaded before the value changes, so that the next load starts afresh and reads it.
  lib.unload();

  // A long Information is cut to the 33 characters of the field.
  setKey("Driver Information", "Information", std::string(40, 'i'));
  lib = loadSource();
  ASSERT_TRUE(lib.loaded());
  ASSERT_EQ(lib.function<DSENTRYPROC>(kDsEntryName)(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &got), TWRC_SUCCESS);
  // The field has 34 bytes, and the last one must remain for the terminating zero.
  EXPECT_EQ(std::string(got.Version.Info), std::string(33, 'i'));
}

// Expected results per state: S success, Q TWCC_SEQERROR, P TWCC_BADPROTOCOL,
// V TWCC_BADVALUE, B TWCC_BADCAP, '-' not asked in that state (it would leave the state).
struct Row {
  const char* what;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  // False passes a null pointer in place of the buffer.
  bool data;
  // Indexed by state - 3, so "QSSS" means a sequence error in state 3 and success in 4, 5 and 6.
  const char* states;  // states 3, 4, 5 and 6
};

// The strings also pin the order of the source's checks. A pending request without data gives Q in
// state 3 and V afterwards, so the state is judged before the pointer, while a capability request
// already answers B or V in state 3. Rows share one session per state, so a row that would change
// the state needs '-' there.
constexpr Row kRows[] = {
    {"identity", DG_CONTROL, DAT_IDENTITY, MSG_GET, true, "SSSS"},
    {"open", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, true, "-QQQ"},
    {"close", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, true, "Q---"},
    {"identity list", DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, true, "PPPP"},
    {"pending", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, true, "QSSS"},
    {"pending without data", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, false, "QVVV"},
    {"end of transfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, true, "QQ--"},
    {"reset of transfers", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, true, "QQ--"},
    {"pending set", DG_CONTROL, DAT_PENDINGXFERS, MSG_SET, true, "PPPP"},
    {"file get", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, true, "QSSS"},
    {"file default", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, true, "QSSS"},
    {"file set", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, true, "QSSS"},
    {"file reset", DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, true, "QSQQ"},
    {"status", DG_CONTROL, DAT_STATUS, MSG_GET, true, "SSSS"},
    {"enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, true, "Q-QQ"},
    {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, true, "QQ--"},
    {"transfer group", DG_CONTROL, DAT_XFERGROUP, MSG_GET, true, "QSSS"},
    {"an unknown capability", DG_CONTROL, DAT_CAPABILITY, MSG_GET, true, "BBBB"},
    {"capability without data", DG_CONTROL, DAT_CAPABILITY, MSG_GET, false, "VVVV"},
    {"parent", DG_CONTROL, DAT_PARENT, MSG_OPENDSM, true, "PPPP"},
    // The manager takes DAT_NULL itself: only the library sees it here.
    {"null", DG_CONTROL, DAT_NULL, MSG_XFERREADY, true, "P---"},
    {"image info", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, true, "QQQS"},
    {"grey response", DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, true, "PPPP"},
    {"an unknown group", 0x0004, DAT_STATUS, MSG_GET, true, "PPPP"},
};

// 'S' takes the default branch; '-' is skipped before this is called. A mistyped letter would also
// yield success here, but runRows would still expect TWRC_FAILURE for it.
TW_UINT16 conditionOf(char expected) {
  switch (expected) {
    case 'Q': return TWCC_SEQERROR;
    case 'P': return TWCC_BADPROTOCOL;
    case 'V': return TWCC_BADVALUE;
    case 'B': return TWCC_BADCAP;
    default: return TWCC_SUCCESS;
  }
}

// One pass climbs from state 3 to 6. State 3 calls the library's entry directly, and the later
// states go through the manager.
TEST_F(EntryTest, EveryTripletInEveryState) {
  startDevice();
  // The rows of one state, through `call`; DAT_STATUS after each gives its code.
  const auto runRows = [](int state, const std::function<TW_UINT16(const Row&, void*)>& call) {
    for (const Row& r : kRows) {
      const char expected = r.states[state - 3];
      if (expected == '-') continue;
      SCOPED_TRACE(std::string(r.what) + " in state " + std::to_string(state));
      // Zeroed anew for each row, so no row sees another's output. It serves as whichever
      // structure the triplet takes; for a file setup, zeros mean TWFF_TIFF and an empty name.
      alignas(8) uint8_t data[512] = {};
      EXPECT_EQ(call(r, r.data ? data : nullptr), expected == 'S' ? TWRC_SUCCESS : TWRC_FAILURE);
      TW_STATUS status{};
      // The states string may be empty because the callers read just the triplet.
      Row statusRow{"", DG_CONTROL, DAT_STATUS, MSG_GET, true, ""};
      // Asked after successes too, where the code must be TWCC_SUCCESS. Reading also clears the
      // condition, so a failure cannot leak into the next row.
      ASSERT_EQ(call(statusRow, &status), TWRC_SUCCESS);
      EXPECT_EQ(status.ConditionCode, conditionOf(expected));
      if (r.dat == DAT_XFERGROUP && expected == 'S') {
        TW_UINT32 group = 0;
        std::memcpy(&group, data, sizeof group);
        EXPECT_EQ(group, DG_CONTROL | DG_IMAGE);
      }
    }
  };

  {
    // State 3: the library as loaded, before any open.
    plat::Library lib = loadSource();
    ASSERT_TRUE(lib.loaded());
    const auto ds = lib.function<DSENTRYPROC>(kDsEntryName);
    // A zeroed identity is enough here: before an open there is no owner to compare it with.
    TW_IDENTITY app{};
    runRows(3, [&](const Row& r, void* data) { return ds(&app, r.dg, r.dat, r.msg, data); });
    // The identity query succeeds in every state and changes none, which makes it a harmless
    // probe.
    EXPECT_EQ(stateAfter([&] {
                TW_IDENTITY id{};
                ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
              }),
              3);
  }
  TwainApp app;
  opened(app);
  const auto through = [&](const Row& r, void* data) { return app.call(r.dg, r.dat, r.msg, data); };
  ASSERT_EQ(state(app), 4);
  runRows(4, through);
  // Checked again after the rows, since one that moved the state would spoil everything that
  // follows.
  ASSERT_EQ(state(app), 4);
  // State 5 with the panel shown: no transfer is offered.
  ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
  ASSERT_EQ(state(app), 5);
  runRows(5, through);
  ASSERT_EQ(state(app), 5);
  // Enabling is a sequence error in state 5, so the source must return to state 4 before it can be
  // enabled without the panel.
  TW_USERINTERFACE ui{};
  ASSERT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  // State 6: without the panel the scan is offered at once.
  ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
  // The notice arrives through the message loop, so state 6 is reached by pumping and not by the
  // enable call alone.
  ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); })) << traceText();
  ASSERT_EQ(state(app), 6);
  runRows(6, through);
  EXPECT_EQ(state(app), 6);
}

TEST_F(EntryTest, ConditionsLastUntilReadAndStrangersAreRefused) {
  startDevice();
  TwainApp app;
  opened(app);
  TW_SETUPFILEXFER file{};
  std::strcpy(file.FileName, "scan.tif");
  file.Format = TWFF_TIFF;
  // A valid setup goes in first, so that the refused one, which differs in both name and format,
  // would show if any part of it were stored.
  ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
  file.Format = TWFF_XBM;  // not among the driver's formats
  std::strcpy(file.FileName, "other.xbm");
  EXPECT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_FAILURE);
  // The application's message loop asks the source about every message.
  msg::postMessage(app.window.handle(), msg::WM_USER, 0, 0);
  // The predicate stays false, so the pump runs to its limit and the posted message gets through.
  app.pumpUntil([] { return false; }, 100);
  // The first read still finds the error despite the events in between; the second shows that
  // reading cleared it.
  EXPECT_EQ(app.condition(), TWCC_BADVALUE);
  EXPECT_EQ(app.condition(), TWCC_SUCCESS);
  TW_SETUPFILEXFER got{};
  ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &got), TWRC_SUCCESS);
  EXPECT_STREQ(got.FileName, "scan.tif");
  EXPECT_EQ(got.Format, TWFF_TIFF);
  // The test sent 0 in this field, so -1 is the source's own answer.
  EXPECT_EQ(got.VRefNum, -1);

  // Another application's Id, on the same loaded source.
  plat::Library lib = loadSource();
  const auto ds = lib.function<DSENTRYPROC>(kDsEntryName);
  // Everything but the Id is copied, so a refusal can rest on the Id alone.
  TW_IDENTITY stranger = app.identity;
  stranger.Id += 100;
  TW_IDENTITY id{};
  msg::Msg m{};
  TW_EVENT event{&m, MSG_NULL};
  TW_STATUS status{};
  // The owner may send all four of these in state 4, so neither the state nor the data explains a
  // failure.
  for (const auto& [dat, msgId, data] : {std::tuple<TW_UINT16, TW_UINT16, void*>{DAT_IDENTITY, MSG_GET, &id},
                                         {DAT_EVENT, MSG_PROCESSEVENT, &event},
                                         {DAT_STATUS, MSG_GET, &status},
                                         {DAT_IDENTITY, MSG_CLOSEDS, &app.source}}) {
    SCOPED_TRACE(dat);
    EXPECT_EQ(ds(&stranger, DG_CONTROL, dat, msgId, data), TWRC_FAILURE);
    // Read through the owner, because the stranger's own status request is refused as well.
    EXPECT_EQ(app.condition(), TWCC_BADPROTOCOL);
  }
  // The stranger's MSG_CLOSEDS did not close the source.
  EXPECT_EQ(state(app), 4);
}

// The first usable code becomes the default: "9", "2", "0" gives BMP. Repeats use up the five
// places, so after five "4" entries the "0" is dropped and TIFF is refused.
TEST_F(EntryTest, TheFileFormatsOfTheDriver) {
  startDevice();
  struct Case {
    const char* what;
    std::vector<std::string> types;
    TW_UINT16 first;
    // The accepted list must not be empty, as its last entry is used below.
    std::vector<TW_UINT16> accepted, refused;
  };
  const Case cases[] = {
      {"TIFF and BMP", {"0", "2"}, TWFF_TIFF, {TWFF_TIFF, TWFF_BMP}, {TWFF_PICT, TWFF_JFIF}},
      {"a code outside the list takes no place", {"9", "2", "0"}, TWFF_BMP, {TWFF_BMP, TWFF_TIFF}, {9, TWFF_XBM}},
      {"at most five kept", {"4", "4", "4", "4", "4", "0"}, TWFF_JFIF, {TWFF_JFIF}, {TWFF_TIFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setKey("File Io", "SupportNum", std::to_string(c.types.size()));
    for (size_t i = 0; i < c.types.size(); ++i) {
      // The host needs a name and a filter of each format.
      setKey("File Io", "Type" + std::to_string(i), c.types[i]);
      setKey("File Io", "Name" + std::to_string(i), "Format " + std::to_string(i));
      setKey("File Io", "Filter" + std::to_string(i), "*.f" + std::to_string(i));
    }
    // Opened after the keys are written and closed at the end of the loop, so each case gets a
    // session with its own formats.
    TwainApp app;
    opened(app);
    TW_SETUPFILEXFER file{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &file), TWRC_SUCCESS);
    EXPECT_EQ(file.Format, c.first);
    char cwd[4096] = {};
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd - 1));
    EXPECT_EQ(std::string(file.FileName), plat::path::join(cwd, "TWAIN.TMP"));
    for (TW_UINT16 f : c.accepted) {
      file.Format = f;
      EXPECT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS) << f;
    }
    for (TW_UINT16 f : c.refused) {
      file.Format = f;
      EXPECT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_FAILURE) << f;
    }
    // The default, and a reset to it.
    std::strcpy(file.FileName, "elsewhere.img");
    // Where two formats are accepted this differs from the default, so the reset is visible in the
    // format; in the last case just the name shows it.
    file.Format = c.accepted.back();
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
    TW_SETUPFILEXFER def{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
    EXPECT_EQ(def.Format, c.first);
    // Asking for the default must leave the current setup alone.
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &file), TWRC_SUCCESS);
    EXPECT_STREQ(file.FileName, "elsewhere.img");
    // The reset also writes the defaults into the caller's structure.
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &file), TWRC_SUCCESS);
    EXPECT_STREQ(file.FileName, def.FileName);
    EXPECT_EQ(file.Format, c.first);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
  }
}

}  // namespace
