// The capability merge: the device's report through the real protocol
// library, the port server and the simulated scanner against drvcfg.cfg's
// lists, and the merge's rules on records that the device stack does not
// make (ranges, records past their room, texts without an end).
#include <scanhost/capabilities.h>
#include "host_fixture.h"
#include "local_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <sstream>

namespace {

using scanhost::DevIfBuildConfigTable;
using scanhost::DevIfReadDevCap;
using scanhost::DriverConfig;
using scanhost::Host;
using scanhost::HostRoutines;
using scanhost::testing::LocalHost;
using scanner::ScanConfigTable;
using scanner::ScanTypeEntry;

std::string number(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// The table as text: "type/halftone name: resolutions" for each entry,
// then "papers:" with the codes.  Dot/mm resolutions end in "mm".
std::string describe(const ScanConfigTable& t) {
  std::ostringstream o;
  for (uint8_t i = 0; i < t.TypeNum; ++i) {
    const ScanTypeEntry& e = t.Types[i];
    o << int(e.ImageType) << "/" << int(e.Halftone) << " " << e.Name << ":";
    for (uint8_t k = 0; k < e.ResolutionNum; ++k)
      o << " " << number(e.Resolutions[k].XResolution) << "x" << number(e.Resolutions[k].YResolution)
        << (e.Resolutions[k].Unit == 0 ? "mm" : "");
    o << " | ";
  }
  o << "papers:";
  for (uint8_t p = 0; p < t.PaperNum; ++p) o << " " << int(t.PaperType[p]);
  return o.str();
}

class MergeDeviceTest : public scanhost::testing::ScanHostTest {};

TEST_F(MergeDeviceTest, TheDeviceReportLimitsTheConfiguredLists) {
  struct Case {
    const char* what;
    std::function<void(devsim::ScannerCaps&)> device;
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> keys;
    std::string table;
  };
  const Case cases[] = {
      {"the installed configuration and the default device", {}, {},
       "0/0 Black and White: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | 0/7 Error Diffusion: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm"
       " | 7/0 256 Grey: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | 22/0 Full Colour: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | papers: 2 13"},
      {"a halftone drvcfg.cfg does not list",
       {},
       {{"Configuration of Monochrome Halftone", "SupportNum", "0"}},
       "0/0 Black and White: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | 7/0 256 Grey: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm"
       " | 22/0 Full Colour: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | papers: 2 13"},
      {"black and white without a matching resolution",
       [](devsim::ScannerCaps& c) {
         c.faxResolutions = 0;
         c.standardResolutions = 0x0020;  // 150 x 150
         c.highResolutions = 0;
       },
       {{"Configuration of dot/inch Resolution List 0", "XResolution5", "152"}},  // no 150 for black and white
       "7/0 256 Grey: 150x150 | 22/0 Full Colour: 150x150 | papers: 2 13"},
      {"dot/mm entries match only when the floats are equal",
       [](devsim::ScannerCaps& c) { c.faxResolutions = 0x0014; },  // 300 x 300 and 8 x 3.85
       {{"Configuration of dot/mm Resolution List 0", "YResolution0", "3.85"},
        {"Configuration of dot/mm Resolution List 1", "YResolution0", "3.8500001"}},
       "0/0 Black and White: 75x75 200x400 300x300 600x600 8x3.85mm | 0/7 Error Diffusion: 75x75 200x400 300x300"
       " 600x600 8x3.85mm | 7/0 256 Grey: 75x75 200x400 300x300 600x600 | 22/0 Full Colour: 75x75 200x400 300x300"
       " 600x600 | papers: 2 13"},
      {"the default paper's family first",
       [](devsim::ScannerCaps& c) { c.paperSizes = {5, 13, 14, 16, 20}; },  // A5, letter, A4, legal, A3
       {{"Configuration of Paper Size", "DefaultSort", "1"},
        {"Configuration of Paper Size", "SupportNum", "5"},
        {"Configuration of Paper Size", "Type3", "15"},
        {"Configuration of Paper Size", "Name3", "Legal"},
        {"Configuration of Paper Size", "Width3", "216"},
        {"Configuration of Paper Size", "Height3", "356"},
        {"Configuration of Paper Size", "Type4", "1"},
        {"Configuration of Paper Size", "Name4", "A3"},
        {"Configuration of Paper Size", "Width4", "297"},
        {"Configuration of Paper Size", "Height4", "420"},
        {"Configuration of Image Type", "SupportNum", "1"}},
       "0/0 Black and White: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | 0/7 Error Diffusion: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm"
       " | papers: 2 4 1 13 15"},
      {"a paper wider than the device",
       [](devsim::ScannerCaps& c) {
         c.paperSizes = {13, 14};
         c.cardSize = false;
         c.largestArea[0] = c.largestArea[1] = 0;
       },
       {{"Configuration of Paper Size", "Width1", "230"}, {"Configuration of Image Type", "SupportNum", "1"}},
       "0/0 Black and White: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm | 0/7 Error Diffusion: 75x75 200x100 200x200 200x400 300x300 600x600 8x7.7mm"
       " | papers: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScannerCaps caps;
    if (c.device) c.device(caps);
    startDevice(caps);
    for (const auto& [section, key, value] : c.keys) setKey(section, key, value);
    std::optional<LocalHost> holder;  // ended before the chain
    LocalHost& local = holder.emplace();
    std::string error;
    ASSERT_TRUE(local.start(error)) << error;
    ASSERT_EQ(DevIfReadDevCap(local.host), 1);
    EXPECT_EQ(describe(local.host.table), c.table);
    const ScanConfigTable& t = local.host.table;
    EXPECT_STREQ(t.DeviceText1, "NV Scanner Unit");
    // The connection is ended: its status is that of no connection.
    EXPECT_EQ(local.host.libs.protocol.GetDevStatus(), -7);
    EXPECT_EQ(local.host.libs.protocol.Start(), 0);  // the device is free again
    local.host.libs.protocol.End();
    holder.reset();
    TearDown();
    SetUp();
  }
}

TEST_F(MergeDeviceTest, ARefusedCapabilityRequestShowsTheBoxAndLeavesNoConnection) {
  struct Case {
    std::string faults;
    int box;
    int status;
  };
  // The protocol library asks the capabilities while it starts; a start
  // that fails keeps the status of its failure, so the box tells what the
  // device said (a jam, no answer), though no connection is left.
  const Case cases[] = {{"code 37 error 1033", 1, -2}, {"code 37 silent 99", 5, -6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    startDevice({}, {}, c.faults);
    std::optional<LocalHost> holder;  // ended before the chain
    LocalHost& local = holder.emplace();
    std::string error;
    ASSERT_TRUE(local.start(error)) << error;
    EXPECT_EQ(DevIfReadDevCap(local.host), 0);
    EXPECT_TRUE(panelCalled("OperfaceErrorMsg " + std::to_string(c.box)));
    EXPECT_EQ(local.host.libs.protocol.GetDevStatus(), c.status);
    EXPECT_EQ(local.host.libs.protocol.End(), -1);  // no connection to end
    holder.reset();
    TearDown();
    SetUp();
  }
}

// ---- the merge's rules on records made here

int32_t status = 0;
int startResult = 0, capResult = 0, ends = 0, box = -1;
PtlDevCap reported{};

TEST(MergeRead, EachFailureShowsItsBoxAndEndsWhatItStarted) {
  struct Case {
    int start, cap;
    int32_t status;
    bool typesLeft;
    int box, ends;
  };
  const Case cases[] = {
      {-1, 0, -7, true, 7, 0},  // the start fails
      {0, -1, -2, true, 1, 1},  // a jam at the capabilities
      {0, -1, -6, true, 5, 1},  {0, -1, -5, true, 4, 1}, {0, -1, 0, true, 7, 1},
      {0, 0, 0, false, 7, 1},  // nothing survives the merge
      {0, 0, 0, true, -1, 1},  // success
  };
  for (const Case& c : cases) {
    Host host(HostRoutines());
    host.config.ImageTypes = {{0, "BW", 0, 0}};
    host.config.DpiLists = {{{{"300", 300, 300}}}};
    host.config.Papers = {{2, "A4", 210, 297}};
    reported = scanhost::testing::ColourScannerCap();
    if (!c.typesLeft) reported.TypeCap[0].ImageType = 9;
    startResult = c.start, capResult = c.cap, status = c.status, ends = 0, box = -1;
    host.libs.protocol.Start = [] { return startResult; };
    host.libs.protocol.GetDevCap = [](PtlDevCap* cap) {
      *cap = reported;
      return capResult;
    };
    host.libs.protocol.GetDevStatus = [] { return status; };
    host.libs.protocol.End = [] { return ++ends, 0; };
    host.libs.panel.ErrorMsg = [](int32_t kind) { return box = kind, 1; };
    EXPECT_EQ(DevIfReadDevCap(host), c.box < 0 ? 1 : 0);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(ends, c.ends);
  }
}

DriverConfig rangeConfig() {
  DriverConfig c;
  c.ImageTypes = {{0, "BW", 0, 0}, {7, "Grey", 0, 0}, {22, "Colour", 0, 0}};
  c.MonoHalftones = {{7, "Diffusion"}};
  c.ColorHalftones = {{2, "Dither"}};
  c.DpiLists = {{{{"600", 600, 600}, {"100", 100, 100}, {"150", 150, 150}, {"300", 300, 300}, {"75", 75, 75}}}};
  c.DpmLists = {{}};
  c.Papers = {{2, "A4", 210, 297}, {13, "Letter", 216, 279}};
  c.Range = 256;
  c.Steps = 1;
  c.EdgeSupport = 1;
  c.Normal.CoefA[0] = 1.5f;
  c.Saddle.CoefA[0] = 2.5f;
  return c;
}

PtlDevCap rangeCap(uint32_t types) {
  PtlDevCap cap{};
  cap.TypeCnt = types;
  for (uint32_t i = 0; i < types && i < 15; ++i) {
    PtlTypeCap& t = cap.TypeCap[i];
    t.ImageType = i % 3 == 0 ? 0 : i % 3 == 1 ? 7 : 22;
    t.InchResRange = {1, 600, 100, 50, 600, 100, 50};
  }
  cap.MaxXScan = 216;
  cap.MaxYScan = 297;
  cap.PaperCnt = 2;
  cap.PaperList[0] = 13;
  cap.PaperList[1] = 2;
  return cap;
}

TEST(MergeBuild, RangesStepsRoomAndTexts) {
  ScanConfigTable t;
  {
    // A dot/inch range keeps the entries on its grid, in drvcfg.cfg's order.
    const PtlDevCap cap = rangeCap(1);
    ASSERT_EQ(DevIfBuildConfigTable(t, cap, rangeConfig()), 1);
    EXPECT_EQ(describe(t), "0/0 BW: 600x600 100x100 150x150 300x300 | papers: 2 13");
  }
  {
    // A step of 0 offers the range's lowest value alone.
    PtlDevCap cap = rangeCap(1);
    cap.TypeCap[0].InchResRange.XStep = 0;
    ASSERT_EQ(DevIfBuildConfigTable(t, cap, rangeConfig()), 1);
    EXPECT_EQ(describe(t), "0/0 BW: 100x100 | papers: 2 13");
  }
  {
    // Sixteen records: the room holds fifteen; texts without their end are
    // cut at 31 characters.
    PtlDevCap cap = rangeCap(15);
    cap.TypeCnt = 16;
    std::memset(cap.DeviceText1, 'A', sizeof cap.DeviceText1);
    std::memset(cap.DeviceText3, 'C', sizeof cap.DeviceText3);
    cap.PaperCnt = 99;
    ASSERT_EQ(DevIfBuildConfigTable(t, cap, rangeConfig()), 1);
    EXPECT_EQ(t.TypeNum, 15);
    EXPECT_EQ(t.Types[14].CapIndex, 14);
    EXPECT_EQ(std::string(t.DeviceText1), std::string(31, 'A'));
    EXPECT_EQ(std::string(t.DeviceText3), std::string(31, 'C'));
    EXPECT_EQ(t.DeviceText2[0], 0);
  }
  {
    // No record, or none that survives, or no paper: failure.
    PtlDevCap cap = rangeCap(0);
    EXPECT_EQ(DevIfBuildConfigTable(t, cap, rangeConfig()), 0);
    cap = rangeCap(1);
    cap.TypeCap[0].Halftone = 4;  // a halftone drvcfg.cfg does not list
    EXPECT_EQ(DevIfBuildConfigTable(t, cap, rangeConfig()), 0);
    cap = rangeCap(1);
    cap.PaperList[0] = cap.PaperList[1] = 5;
    EXPECT_EQ(DevIfBuildConfigTable(t, cap, rangeConfig()), 0);
    EXPECT_EQ(t.TypeNum, 1);  // the types were built before the papers
  }
}

TEST(MergeBuild, ParameterRangesAndEdgesByTypeAndDevice) {
  PtlDevCap cap = rangeCap(3);
  cap.TypeCnt = 5;
  // Black and white plain, black and white halftoned, grey, colour, and
  // 8 colours halftoned.
  cap.TypeCap[1] = cap.TypeCap[0];
  cap.TypeCap[1].Halftone = 7;
  cap.TypeCap[2].ImageType = 7;
  cap.TypeCap[3] = cap.TypeCap[2];
  cap.TypeCap[3].ImageType = 22;
  cap.TypeCap[4] = cap.TypeCap[2];
  cap.TypeCap[4].ImageType = 8;
  cap.TypeCap[4].Halftone = 2;
  for (int i = 0; i < 5; ++i) {
    PtlTypeCap& t = cap.TypeCap[i];
    t.ThresholdRange = {1, 128, 0, 255, 1};
    t.ToneCntl = 1;
    t.ColorCntl = 1;
    t.EdgeCntl = 1;
    t.EdgeDefault = 0x102;  // the low byte counts
    t.EdgeMin = 1;
    t.EdgeMax = 4;
  }
  DriverConfig c = rangeConfig();
  c.ImageTypes.push_back({8, "Eight", 0, 0});
  c.DropOutSupport = 1;
  ScanConfigTable t;
  ASSERT_EQ(DevIfBuildConfigTable(t, cap, c), 1);
  ASSERT_EQ(t.TypeNum, 5);
  struct Want {
    uint8_t threshold, brightness, hue, dropOut, edgeKind;
    float coefA0;
    const char* name;
  };
  const Want want[5] = {{1, 0, 0, 1, 2, 1.5f, "BW"},
                        {0, 1, 0, 1, 3, 2.5f, "Diffusion"},
                        {0, 1, 0, 0, 2, 1.5f, "Grey"},
                        {0, 1, 1, 0, 2, 1.5f, "Colour"},
                        {0, 1, 1, 0, 3, 2.5f, "Dither"}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const ScanTypeEntry& e = t.Types[i];
    EXPECT_EQ(e.Threshold.Support, want[i].threshold);
    EXPECT_EQ(e.Threshold.Default, 128);  // written for every type
    EXPECT_EQ(e.Brightness.Support, want[i].brightness);
    EXPECT_EQ(e.Hue.Support, want[i].hue);
    EXPECT_EQ(e.Invert, 1);
    EXPECT_EQ(e.DropOutColor, want[i].dropOut);
    EXPECT_EQ(e.EdgeKind, want[i].edgeKind);
    EXPECT_EQ(e.EdgeDefault, 2);
    EXPECT_EQ(e.EdgeCoefA[0], want[i].coefA0);
    EXPECT_STREQ(e.Name, want[i].name);
  }
  // N = 256: brightness -127 to 128, saturation 0 to 256 around 128,
  // highlight 0 to 255; N = 255: -127 to 127 and 0 to 254.
  const ScanTypeEntry& e = t.Types[3];
  EXPECT_EQ(std::make_tuple(e.Brightness.Min, e.Brightness.Max, e.Brightness.Default), std::make_tuple(-127, 128, 0));
  EXPECT_EQ(std::make_tuple(e.Saturation.Min, e.Saturation.Max, e.Saturation.Default), std::make_tuple(0, 256, 128));
  EXPECT_EQ(std::make_tuple(e.Highlight.Min, e.Highlight.Max, e.Highlight.Step), std::make_tuple(0, 255, 1));
  c.Range = 255;
  ASSERT_EQ(DevIfBuildConfigTable(t, cap, c), 1);
  EXPECT_EQ(std::make_tuple(t.Types[3].Brightness.Min, t.Types[3].Brightness.Max), std::make_tuple(-127, 127));
  EXPECT_EQ(std::make_tuple(t.Types[3].Saturation.Max, t.Types[3].Saturation.Default), std::make_tuple(254, 127));
  // The pixel formats, as the TWAIN source reads them.
  EXPECT_EQ(std::make_tuple(t.Types[0].PixelType, t.Types[0].BitDepth), std::make_tuple(0, 1));
  EXPECT_EQ(std::make_tuple(t.Types[3].PixelType, t.Types[3].BitDepth, t.Types[3].BitsPerSample[2]),
            std::make_tuple(2, 24, 8));
  EXPECT_EQ(std::make_tuple(t.Types[4].PixelType, t.Types[4].BitDepth), std::make_tuple(3, 4));
}

}  // namespace
