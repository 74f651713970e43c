// The settings from one run to the next: the Parameteres key checked value
// by value against the table, drvcfg.dat read only when it fits this run's
// master, and a real run that changes settings, ends and finds them again.
#include "host_fixture.h"
#include "local_host.h"
#include "settings.h"

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/ipc.h>
#include <plat/registry.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

using scanhost::Bits;
using scanhost::PreviewMaster;
using scanner::DevIfScnPara;
using scanner::DIF_CLOSEDS;
using scanner::DIF_GETSNPR;
using scanner::DIF_OPENDS;
using scanner::DIF_SETSNPR;
using scanner::E_ManInfo;
using scanner::GetBytesPerLine;
using scanner::kDevIfMsgProcRtnCd;
using scanner::kDevIfScnParaGet;
using scanner::kDevIfScnParaSet;
using scanner::PrescanInfo;
using scanner::ScanConfigTable;

using plat::registry::Key;
using scanhost::testing::LocalHost;

// Runs the host inside the test process for the checks of single values. startLocal has to come
// before writeKey, because the key's path is derived from the host.
class SettingsTest : public scanhost::testing::ScanHostTest {
 protected:
  // A host of the colour scanner record; `change` edits its table.
  bool startLocal(LocalHost& local, const std::function<void(ScanConfigTable&)>& change = {}) {
    std::string error;
    // ADD_FAILURE with a return, since the ASSERT macros need a function returning void; the tests
    // wrap the call in ASSERT_TRUE to stop there.
    if (!local.start(error)) {
      ADD_FAILURE() << error;
      return false;
    }
    if (!local.merge(scanhost::testing::ColourScannerCap())) return false;
    // The edit follows the merge so that the merge cannot overwrite it.
    if (change) change(local.host.table);
    return true;
  }
  // Only the named values are written; others already under the key stay, which the version-1 test
  // uses in its second call. A failed ASSERT in here leaves this helper only, not the calling
  // test.
  void writeKey(const LocalHost& local, const std::map<std::string, std::string>& values) {
    Key key;
    ASSERT_EQ(Key::create(plat::registry::Hive::LocalMachine, ParametersKeyPath(local.host), key),
              plat::registry::Result::Ok);
    for (const auto& [name, value] : values) key.setString(name, value);
  }
};

TEST_F(SettingsTest, SavedValuesAreCheckedOneByOne) {
  // The grey entry at 300 dpi on A4: W = 2480, H = 3508 pixels.
  const std::map<std::string, std::string> good = {
      {"Image Type", "1"}, {"Resolution", "2"},  {"Brightness", "10"}, {"Paper Size", "0"},
      {"Left", "10"},      {"Top", "20"},        {"Right", "1000"},    {"Bottom", "2000"},
      {"Left Whole Number Value", "3"}, {"Left Fraction Value", "25"}, {"Right Whole Numver Value", "300"},
      {"Right Fraction Value", "50"},   {"Units", "2"}};
  // One case: what differs from `good`, an optional edit of the table, and the look at the
  // restored panel block.
  struct Case {
    const char* what;
    std::map<std::string, std::string> changes;  // over `good`; "" removes
    std::function<void(ScanConfigTable&)> table;
    std::function<void(const E_ManInfo&)> check;
  };
  const Case cases[] = {
      {"all kept", {}, {},
       [](const E_ManInfo& m) {
         EXPECT_EQ(m.Head.ImageType, 1);
         // Image type and resolution are saved as positions in the table's lists, not as codes or
         // dpi: position 2 of the grey entry is its 300 dpi.
         EXPECT_EQ(m.Head.Resolution, 2);
         EXPECT_EQ(m.Head.Values[1], 10);
         EXPECT_EQ(m.Area.Right, 1000u);
         EXPECT_EQ(std::make_tuple(m.Sel.Left_W, m.Sel.Left_F, m.Sel.Right_W, m.Sel.Right_F),
                   std::make_tuple(3, 25, 300, 50));
         // Without a saved whole value the edge itself is taken, here Top = 20, with the fraction
         // 0.
         EXPECT_EQ(std::make_tuple(m.Sel.Top_W, m.Sel.Top_F), std::make_tuple(20, 0));  // no whole value saved
         // The preview copy at 25 dpi: 1000 x 25 / 300 + 0.5 = 83.8.
         EXPECT_EQ(m.Prescan.SelRight, 83u);
         EXPECT_EQ(m.Prescan.TypeIndex, 1);
       }},
      {"a key of a version-1 panel",
       {{"Paper Size", ""}, {"Left Whole Number Value", ""}, {"Right Whole Numver Value", ""}}, {},
       [](const E_ManInfo& m) {
         // The fractions 25 and 50 are still in the key, but without their whole values they do
         // not count: the edges 10 and 1000 come back with the fraction 0.
         EXPECT_EQ(m.PaperSize, 0);
         EXPECT_EQ(std::make_tuple(m.Sel.Left_W, m.Sel.Left_F, m.Sel.Right_W, m.Sel.Right_F),
                   std::make_tuple(10, 0, 1000, 0));
       }},
      {"a threshold off its grid", {{"Image Type", "0"}, {"Resolution", "0"}, {"Threshold", "5"}},
       [](ScanConfigTable& t) { t.Types[0].Threshold.Step = 2; },
       [](const E_ManInfo& m) { EXPECT_EQ(m.Head.Values[0], 128); }},
      {"a range without a step keeps only its lowest value",
       {{"Image Type", "0"}, {"Resolution", "0"}, {"Threshold", "0"}, {"Contrast", "3"}},
       [](ScanConfigTable& t) { t.Types[0].Threshold.Step = t.Types[0].Contrast.Step = 0; },
       [](const E_ManInfo& m) {
         // Values[0] is the threshold, Values[1] the brightness and Values[2] the contrast. The
         // saved threshold 0 stays, while the contrast 3 is replaced.
         EXPECT_EQ(m.Head.Values[0], 0);
         EXPECT_EQ(m.Head.Values[2], 0);  // the default
       }},
      {"image type 256 is 0", {{"Image Type", "256"}, {"Resolution", "0"}}, {},
       [](const E_ManInfo& m) { EXPECT_EQ(m.Head.ImageType, 0); }},
      {"edges at the paper's size",
       {{"Left", "2480"}, {"Right", "2480"}, {"Bottom", "99999"}}, {},
       [](const E_ManInfo& m) {
         // An edge has to lie below the paper's size. Left = 2480 on a width of 2480 falls back to
         // 0, but Right = 2480 falls back to the last pixel, 2479. The saved whole values and
         // fractions go with them: 300 and 50 become 2479 and 0.
         EXPECT_EQ(m.Area.Left, 0u);
         EXPECT_EQ(m.Sel.Left_W, 0);
         EXPECT_EQ(std::make_tuple(m.Area.Right, m.Sel.Right_W, m.Sel.Right_F), std::make_tuple(2479u, 2479, 0));
         EXPECT_EQ(m.Area.Bottom, 3507u);
       }},
      {"a whole value past its edge", {{"Left Whole Number Value", "11"}}, {},
       [](const E_ManInfo& m) { EXPECT_EQ(std::make_tuple(m.Sel.Left_W, m.Sel.Left_F), std::make_tuple(10, 0)); }},
      {"no resolution: every value the panel's default", {{"Resolution", "3"}}, {},
       [](const E_ManInfo& m) {
         // The grey entry has no resolution 3, and that refuses the whole key: the valid image
         // type 1 and brightness 10 are given up as well.
         EXPECT_EQ(m.Head.ImageType, 0);
         EXPECT_EQ(m.Head.Values[1], 0);
         EXPECT_EQ(m.Area.Right, 0u);
         EXPECT_EQ(m.Destination, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case, so that nothing restored earlier can make a later case pass.
    LocalHost local;
    ASSERT_TRUE(startLocal(local, c.table));
    std::map<std::string, std::string> values = good;
    for (const auto& [name, value] : c.changes) {
      // An empty string in `changes` takes the value out of the key, which is how a value that was
      // never saved is tested.
      if (value.empty()) values.erase(name);
      else values[name] = value;
    }
    writeKey(local, values);
    ASSERT_EQ(local.restore(), 1);
    c.check(local.host.manInfo);
    // No case saves a destination, so the default must show whatever else was kept or refused.
    EXPECT_EQ(local.host.manInfo.Destination, 1);
    // writeKey only adds, so a value that the next case leaves out would still be there from this
    // one.
    plat::registry::deleteTree(plat::registry::Hive::LocalMachine, ParametersKeyPath(local.host));
  }
}

TEST_F(SettingsTest, AVersionOneKeyKeepsTheAreaAgainstTheLargestScan) {
  linkTestLibrary("OperfaceStandInV1.so", "Operface.so");
  setKey("Manmachine Interface", "Version", "1");
  LocalHost local;
  ASSERT_TRUE(startLocal(local));
  // The largest area, 216 x 356 mm, at 300 dpi: W = 2551.  Left equal to W
  // is kept (the area check then refuses the whole).
  writeKey(local, {{"Image Type", "1"}, {"Resolution", "2"}, {"Left", "2551"}, {"Right", "2549"}, {"Top", "1"}});
  ASSERT_EQ(local.restore(), 1);
  // Left 2551 lies past Right 2549. The saved image type 1 is lost too, not just the area.
  EXPECT_EQ(local.host.manInfoV1.Head.ImageType, 0);  // refused: the defaults
  // This adds to the key of the first call: Image Type 1, Resolution 2, Right 2549 and Top 1 are
  // still there, and only Left is replaced.
  writeKey(local, {{"Left", "100"}, {"Invert", "1"}});
  ASSERT_EQ(local.restore(), 1);
  EXPECT_EQ(local.host.manInfoV1.Head.ImageType, 1);
  EXPECT_EQ(local.host.manInfoV1.Area.Left, 100u);
  // No Bottom was saved, so it becomes the largest height: 356 mm x 300 / 25.4 = 4204.7, cut to
  // 4204.
  EXPECT_EQ(local.host.manInfoV1.Area.Bottom, 4204u);
  EXPECT_EQ(local.host.manInfoV1.Head.Invert, 1);
}

TEST_F(SettingsTest, TheMasterComesFromDrvcfgDatOnlyWhenItFits) {
  setKey("Device Interface", "PrescanMode", "1");
  const std::string dat = driverPath("drvcfg.dat");
  // A first run leaves a master with a pattern.
  uint64_t imageBytes = 0;
  {
    LocalHost local;
    ASSERT_TRUE(startLocal(local));
    writeKey(local, {{"Image Type", "2"}, {"Resolution", "0"}});  // a colour preview
    ASSERT_EQ(local.restore(), 1);
    PreviewMaster& m = local.host.master;
    ASSERT_EQ(m.type, 22);
    ASSERT_NE(m.handle, 0u);
    // The largest area at 50 dpi: 216 mm -> 425 pixels, 356 mm -> 701 lines.
    EXPECT_EQ(m.bytesPerLine, GetBytesPerLine(24, 425));
    EXPECT_EQ(m.lines, 701u);
    // The paper's part of the block, which fits A4 at 50 dpi: 210 mm is 413.4 pixels and 297 mm is
    // 584.6 lines, rounded to 413 and 585.
    EXPECT_EQ(std::make_tuple(m.width, m.height), std::make_tuple(413u, 585u));
    imageBytes = uint64_t{m.bytesPerLine} * m.lines;
    // The pattern runs from 0 to 250 and so never holds 0xFF, the white that a refused file
    // leaves. Its period of 251 also makes shifted image data show up.
    for (uint64_t i = 0; i < imageBytes; ++i) Bits(m.handle)[i] = static_cast<uint8_t>(i % 251);
    DevIfSaveSettings(local.host);
    // Saving also gives the master up, which is why imageBytes was worked out before it.
    EXPECT_EQ(m.handle, 0u);
  }
  std::vector<uint8_t> saved;
  ASSERT_EQ(plat::file::readWhole(dat, saved), plat::file::Status::Ok);
  // The file is a head of 801 bytes followed by the master's image. The cases below reach into the
  // head by offset: the type at 0, the height at 11, the line size at 793 and the line count at
  // 797, the last three as 32-bit little-endian numbers.
  ASSERT_EQ(saved.size(), 801 + imageBytes);
  EXPECT_EQ(saved[0], 22);
  EXPECT_EQ(saved[2], 50);

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool loaded;
  };
  // Each damage spoils one thing in a copy of the good file, so a refusal points to one check. The
  // height 702 is just one more than the block's 701 lines.
  const Case cases[] = {
      {"as saved", {}, true},
      {"a short image", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }, false},
      {"a short head", [](std::vector<uint8_t>& f) { f.resize(800); }, false},
      {"another image type", [](std::vector<uint8_t>& f) { f[0] = 7; }, false},
      {"lines past the file", [](std::vector<uint8_t>& f) { plat::bytes::putLe32(f.data() + 797, 0x7FFFFFFF); }, false},
      {"a huge line size", [](std::vector<uint8_t>& f) { plat::bytes::putLe32(f.data() + 793, 0xFFFFFFFF); }, false},
      {"a height past the block", [](std::vector<uint8_t>& f) { plat::bytes::putLe32(f.data() + 11, 702); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = saved;
    if (c.damage) c.damage(file);
    ASSERT_EQ(plat::file::replaceContent(dat, file), plat::file::Status::Ok);
    LocalHost local;
    ASSERT_TRUE(startLocal(local));
    // A file that does not fit is no failure of the restore: it still returns 1 and there is still
    // a master.
    ASSERT_EQ(local.restore(), 1);
    const PreviewMaster& m = local.host.master;
    const uint8_t* bits = Bits(m.handle);
    ASSERT_NE(bits, nullptr);
    if (c.loaded) {
      EXPECT_EQ(std::memcmp(bits, saved.data() + 801, imageBytes), 0);
    } else {
      // Nothing of a refused file may get into the master: all its bytes are white, not only those
      // past the damage.
      EXPECT_EQ(std::count(bits, bits + imageBytes, 0xFF), static_cast<long>(imageBytes));
    }
    // The panel's preview: converted from the master, or white.
    const PrescanInfo& p = local.host.manInfo.Prescan;
    const uint8_t* preview = Bits(p.PreviewBits);
    ASSERT_NE(preview, nullptr);
    const uint64_t previewBytes = uint64_t{p.PreviewBytesPerLine} * p.PreviewLines;
    // Compares two truths: the preview is wholly white exactly when the file was refused.
    EXPECT_EQ(std::count(preview, preview + previewBytes, 0xFF) == static_cast<long>(previewBytes), !c.loaded);
    // The file stays as it is until the end of the run rewrites it.
    std::vector<uint8_t> now;
    plat::file::readWhole(dat, now);
    EXPECT_EQ(now, file);
  }
  // A second restore in one process gives up the images of the first.
  LocalHost local;
  ASSERT_TRUE(startLocal(local));
  ASSERT_EQ(local.restore(), 1);
  // The handles are noted before the second restore replaces them. Locking them afterwards must
  // give null, which shows that the old images were freed and not merely forgotten.
  const uint32_t firstMaster = local.host.master.handle, firstPreview = local.host.manInfo.Prescan.PreviewHandle;
  ASSERT_EQ(local.restore(), 1);
  EXPECT_EQ(plat::memory::globalLock(firstMaster), nullptr);
  EXPECT_EQ(plat::memory::globalLock(firstPreview), nullptr);
}

TEST_F(SettingsTest, ARealRunKeepsItsSettingsForTheNext) {
  startDevice();
  setKey("Driver Information", "DebugMode", "1");
  plat::ipc::FileMapping replyMapping;
  plat::ipc::MappedView reply;
  ASSERT_EQ(plat::ipc::FileMapping::createNew(kDevIfMsgProcRtnCd, 1, replyMapping), plat::ipc::Result::Ok);
  ASSERT_EQ(replyMapping.map(reply), plat::ipc::Result::Ok);
  // One whole life of the host process: start, open, the given body, close and end. A failed
  // ASSERT in the body returns from the body only, so the host is still told to close.
  const auto run = [&](const std::function<void(plat::message::HWND)>& body) {
    // The mapping outlives each run. A 1 left by the run before would end the wait below before
    // the new host has opened.
    reply.data()[0] = 0;
    plat::process::Process& p = start({"-T"}, {}, "ScanHost");
    const plat::message::HWND w = window(p.id());
    ASSERT_NE(w, 0u) << traceText();
    // Posted, not sent: the test has to stay free to serve the host's own messages until the reply
    // byte turns 1.
    plat::message::postMessage(w, DIF_OPENDS, 0, 0);
    ASSERT_TRUE(testkit::waitUntil([&] {
      plat::message::waitMessage(10);  // serves what the host sends meanwhile
      return reply.data()[0] == 1;
    }));
    body(w);
    plat::message::postMessage(w, DIF_CLOSEDS, 0, 0);
    EXPECT_TRUE(ended(p));
  };
  plat::ipc::FileMapping m;
  plat::ipc::MappedView para;
  // The mapping has to exist before DIF_SETSNPR goes out, as the message itself carries no data.
  ASSERT_EQ(plat::ipc::FileMapping::createNew(kDevIfScnParaSet, sizeof(DevIfScnPara), m), plat::ipc::Result::Ok);
  ASSERT_EQ(m.map(para), plat::ipc::Result::Ok);
  run([&](plat::message::HWND w) {
    DevIfScnPara request{};
    request.Para.Head.ImageType = 2;  // 256 greys, 300 dpi
    request.Para.Head.Resolution = 0;
    request.Para.Head.Values[1] = 20;
    request.Para.PaperSize = 1;  // letter
    request.Para.Area = {5, 6, 700, 800};
    std::memcpy(para.data(), &request, sizeof request);
    ASSERT_EQ(plat::message::sendMessage(w, DIF_SETSNPR, 0, 0), plat::ipc::Result::Ok);
    // The request was zeroed, so a 1 in the first byte is the host's answer.
    EXPECT_EQ(para.data()[0], 1);
  });
  // Read only after run has seen the process end, because the settings are written at the end of a
  // run.
  Key key;
  ASSERT_EQ(Key::open(plat::registry::Hive::LocalMachine,
                      "SOFTWARE\\RQTN\\Norvalent-QLS\\QLS Scanner\\Parameteres", key),
            plat::registry::Result::Ok);
  std::string text;
  EXPECT_EQ(key.queryString("Right Whole Numver Value", text), plat::registry::Result::Ok);
  // The request gave only the area, so this whole value comes from its right edge, 700.
  EXPECT_EQ(text, "700");
  plat::ipc::FileMapping g;
  plat::ipc::MappedView got;
  ASSERT_EQ(plat::ipc::FileMapping::createNew(kDevIfScnParaGet, sizeof(DevIfScnPara), g), plat::ipc::Result::Ok);
  ASSERT_EQ(g.map(got), plat::ipc::Result::Ok);
  // This run sends no DIF_SETSNPR, so the values in the answer are those the first process left
  // behind.
  run([&](plat::message::HWND w) {
    ASSERT_EQ(plat::message::sendMessage(w, DIF_GETSNPR, 0, 0), plat::ipc::Result::Ok);
    DevIfScnPara back;
    std::memcpy(&back, got.data(), sizeof back);
    EXPECT_EQ(back.Flag, 1);
    EXPECT_EQ(back.Para.Head.ImageType, 2);
    EXPECT_EQ(back.Para.Head.Values[1], 20);
    EXPECT_EQ(back.Para.PaperSize, 1);
    EXPECT_EQ(back.Para.Area.Left, 5u);
    EXPECT_EQ(back.Para.Area.Bottom, 800u);
  });
}

}  // namespace
