// Capability negotiation through the real source manager, with the source
// open on a running ScanHost whose table comes from the simulated scanner
// through the capability merge.  Each table is one application's steps in
// order: (capability, message, container in, result, condition, reply
// bytes), with the settings ScanHost holds afterwards where they matter.
#include "container_bytes.h"
#include "source_fixture.h"

#include <scanner/records.h>

#include <plat/ipc.h>
#include <plat/message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace msg = plat::message;
using scansource::testing::array;
using scansource::testing::Bytes;
using scansource::testing::fix;
using scansource::testing::list;
using scansource::testing::oneValue;
using scansource::testing::range;
using scansource::testing::TwainApp;
using scanner::ScanParaBlock;

// Drives capability calls through a real source open on a running host. Each step checks the
// result, the condition, the reply bytes and, where asked, the settings the host then holds. The
// helpers build Step rows, and CapabilityTest::run plays them in order against one application.
// Source and host keep their state between rows, so a row often depends on an earlier one, and
// moving or removing it can change what later rows should see. Tests that need other configuration
// keys or device abilities set them up before startDevice.
constexpr TW_UINT16 kNone = 0xffff;  // no container given, or none expected

// One row of a table. The order of the members matters, since the tests and the helpers below fill
// rows by position. A row that leaves out the tail expects plain success, no reply and no check of
// the host. An empty out is itself an expectation: run fails the row if a call other than a set
// hands back a container.
struct Step {
  const char* what;
  TW_UINT16 cap;
  TW_UINT16 message;
  TW_UINT16 conType = kNone;  // of the container in
  Bytes in = {};
  TW_UINT16 rc = TWRC_SUCCESS;
  TW_UINT16 cc = TWCC_SUCCESS;
  Bytes out = {};  // the reply, when one is expected
  // The settings ScanHost then holds, when the step checks them.
  std::function<void(const ScanParaBlock&)> holds = {};
};

// A refusal expects an empty reply too, because out keeps its default. With conType left at kNone
// the row sends no container, which suits gets and resets; a set that names a type but leaves in
// empty tries the null handle.
Step fails(const char* what, TW_UINT16 cap, TW_UINT16 message, TW_UINT16 cc, TW_UINT16 conType = kNone,
           Bytes in = {}) {
  return {what, cap, message, conType, std::move(in), TWRC_FAILURE, cc};
}
// For gets and resets that send nothing. A reset that must also check the host is written as a
// full row instead, since this helper takes no holds.
Step answers(const char* what, TW_UINT16 cap, TW_UINT16 message, Bytes out) {
  return {what, cap, message, kNone, {}, TWRC_SUCCESS, TWCC_SUCCESS, std::move(out)};
}
// For a set, run does not look at out; what the set did shows in holds or in a get further down
// the table.
Step sets(const char* what, TW_UINT16 cap, TW_UINT16 conType, Bytes in,
          std::function<void(const ScanParaBlock&)> holds = {}) {
  return {what, cap, MSG_SET, conType, std::move(in), TWRC_SUCCESS, TWCC_SUCCESS, {}, std::move(holds)};
}

Bytes boolean(bool v) { return oneValue(TWTY_BOOL, v ? 1 : 0); }
Bytes uint16(TW_UINT16 v) { return oneValue(TWTY_UINT16, v); }
// The reply bytes of a TW_FIX32 one-value of a single-precision value.
Bytes fixed(float v) {
  // Adding a half before the truncating cast rounds values of zero and above to the nearest
  // 1/65536. For 8 * 25.4f, about 203.2 times 65536 gives 13316915, whose upper 16 bits are 203
  // and lower 16 bits 13107. The parameter is a float so that the expected bytes carry the
  // rounding of single precision.
  const auto n = static_cast<int32_t>(double(v) * 65536.0 + 0.5);
  return oneValue(TWTY_FIX32, fix(int16_t(n >> 16), uint16_t(n & 0xffff)));
}
// The same conversion as in fixed, but giving the bare 32 bits of the item, for use inside a list
// or as a value that a set sends.
TW_UINT32 fixItem(float v) {
  const auto n = static_cast<int32_t>(double(v) * 65536.0 + 0.5);
  return fix(int16_t(n >> 16), uint16_t(n & 0xffff));
}

// Adds the playing of a table and a direct look at the host. The direct look matters because a
// reply from the source alone would not show that an accepted value also reached the host.
class CapabilityTest : public scansource::testing::SourceTest {
 protected:
  // The reply's bytes as far as its own header says it reaches.
  static Bytes replyOf(const TW_CAPABILITY& c) {
    const auto* b = static_cast<const uint8_t*>(twGlobalLock(c.hContainer));
    const TW_UINT16 type = uint16_t(b[0] | b[1] << 8);
    uint64_t items = 1;
    // Enumerations and arrays carry a count, four bytes at offset 2; for the other containers
    // items stays 1. On a little-endian machine the copy replaces the low half of items, and the
    // upper half stays zero.
    if (c.ConType == TWON_ENUMERATION || c.ConType == TWON_ARRAY) std::memcpy(&items, b + 2, 4);
    const uint64_t size = twContainerSize(c.ConType, type, items & 0xffffffff);
    EXPECT_GE(twGlobalSize(c.hContainer), size);
    // The block may be larger than the container in it, so the copy ends where the header says.
    // The smaller of the two sizes is taken because the expectation above records a failure
    // without leaving the function, and the copy must not run past the block in that case either.
    return Bytes(b, b + std::min<uint64_t>(size, twGlobalSize(c.hContainer)));
  }

  // Sends each row as one DAT_CAPABILITY call. SCOPED_TRACE adds the row's text to a failure,
  // which is needed to tell the rows apart, as they all fail at the same lines. The checks are
  // EXPECTs, so a failed row does not stop the table, and later failures can be the result of an
  // earlier one.
  void run(TwainApp& app, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      // A row without a container type sends TWON_DONTCARE16, which leaves the choice of the
      // reply's container to the source. replyOf then relies on the ConType the source has filled
      // in.
      TW_CAPABILITY c{s.cap, s.conType == kNone ? TWON_DONTCARE16 : s.conType, nullptr};
      if (!s.in.empty()) {
        c.hContainer = twGlobalAlloc(s.in.size());
        std::memcpy(c.hContainer, s.in.data(), s.in.size());
      }
      const TW_HANDLE given = c.hContainer;
      const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, s.message, &c);
      EXPECT_EQ(rc, s.rc);
      EXPECT_EQ(app.condition(), s.cc);
      // Who owns the block depends on the message. In a set the container is the application's, so
      // the handle must come back unchanged and is freed here. In a get or reset the source
      // allocates the reply and the application frees it. The unary plus hands gtest a copy of the
      // handle instead of a reference to the struct's member.
      if (s.message == MSG_SET) {
        EXPECT_EQ(+c.hContainer, given);
        twGlobalFree(given);
      } else if (c.hContainer) {
        EXPECT_EQ(replyOf(c), s.out);
        twGlobalFree(c.hContainer);
      } else {
        // No handle came back, which is right only if the row expects no bytes.
        EXPECT_TRUE(s.out.empty()) << "no reply";
      }
      // The host is asked only when the row has a check, and after the call has returned, so the
      // answer reflects the step just played.
      if (s.holds) s.holds(hostSettings());
    }
  }

  // What ScanHost holds now, asked without the source.
  static ScanParaBlock hostSettings() {
    plat::ipc::FileMapping mapping;
    plat::ipc::MappedView view;
    ScanParaBlock p{};
    // The block is shared by name and has to exist before the message goes out, since the answer
    // is read from it. It lives only as long as the two locals, so the settings are copied out
    // before the return.
    EXPECT_EQ(plat::ipc::FileMapping::create(scanner::kDevIfScnParaGet, sizeof(scanner::DevIfScnPara), mapping),
              plat::ipc::Result::Ok);
    EXPECT_EQ(mapping.map(view), plat::ipc::Result::Ok);
    // Byte 0 is the flag that tells of an answer, and the settings start at byte 1. Clearing it
    // first means that the 1 expected below was written during this request.
    view.data()[0] = 0;
    EXPECT_EQ(msg::sendMessage(msg::findWindow(scanner::kHostWindowClass, nullptr), scanner::DIF_GETSNPR, 0, 0),
              plat::ipc::Result::Ok);
    EXPECT_EQ(view.data()[0], 1);
    // Copied with memcpy rather than read through a cast, since a struct that starts at offset 1
    // is not aligned for its members.
    std::memcpy(&p, view.data() + 1, sizeof p);
    return p;
  }

  // Both numbers are positions and not values an application sees: ImageType is the entry in the
  // table of image types, Resolution the entry in that type's own list. In the pixel type test (5,
  // 0) is full colour with its first resolution. They are captured by copy, because the check runs
  // after this call has returned.
  static std::function<void(const ScanParaBlock&)> typeAndResolution(int type, int resolution) {
    return [=](const ScanParaBlock& p) {
      EXPECT_EQ(p.Head.ImageType, type);
      EXPECT_EQ(p.Head.Resolution, resolution);
    };
  }
  void thresholdSteps(bool half);

  // The level is on the device's scale, which for a half range is not the number the application
  // sent: 200 is then held as 100.
  static std::function<void(const ScanParaBlock&)> thresholdIs(int32_t level) {
    return [=](const ScanParaBlock& p) { EXPECT_EQ(+p.Head.Values[0], level); };
  }
};

// The state decides what may be set. In states 5 and 6 a set passes for ICAP_PIXELTYPE, which the
// first table puts into CAP_EXTENDEDCAPS, and is refused with TWCC_SEQERROR for the capabilities
// tried that are not in that list.
TEST_F(CapabilityTest, RoutingStatesAndTheListOfCapabilities) {
  startDevice();
  TwainApp app;
  opened(app);
  // The reply is compared byte for byte, so the order counts: alphabetical by name, CAP before
  // ICAP. 25 two-byte items after a six-byte header make 56 bytes. CAP_AUTOFEED is listed although
  // its reset further down answers TWCC_BADCAP, so being listed does not mean being usable at the
  // moment.
  std::vector<TW_UINT32> supported = {CAP_AUTOFEED,        CAP_CLEARPAGE,      CAP_EXTENDEDCAPS, CAP_FEEDERENABLED,
                                      CAP_FEEDERLOADED,    CAP_FEEDPAGE,       CAP_INDICATORS,   CAP_REWINDPAGE,
                                      CAP_SUPPORTEDCAPS,   CAP_UICONTROLLABLE, CAP_XFERCOUNT,    ICAP_BITDEPTH,
                                      ICAP_BITORDER,       ICAP_COMPRESSION,   ICAP_IMAGEFILEFORMAT,
                                      ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH, ICAP_PIXELFLAVOR, ICAP_PIXELTYPE,
                                      ICAP_PLANARCHUNKY,   ICAP_THRESHOLD,     ICAP_UNITS,       ICAP_XFERMECH,
                                      ICAP_XRESOLUTION,    ICAP_YRESOLUTION};
  // The extended set sends ICAP_PIXELTYPE twice and 0x8001 once; one item is kept, and the result
  // is TWRC_CHECKSTATUS, not a failure. The oversized array claims 65535 two-byte items, 131076
  // bytes with the header, in a block of 8, so its count cannot be believed. The last get shows
  // that the refused sets left the list alone.
  run(app, {
               fails("GETFIRST", ICAP_UNITS, MSG_GETFIRST, TWCC_BADPROTOCOL),
               fails("GETNEXT", CAP_XFERCOUNT, MSG_GETNEXT, TWCC_BADPROTOCOL),
               fails("QUERYSUPPORT", CAP_XFERCOUNT, MSG_QUERYSUPPORT, TWCC_BADPROTOCOL),
               fails("an unsupported capability", CAP_TIMEDATE, MSG_GET, TWCC_BADCAP),
               fails("no default of the supported list", CAP_SUPPORTEDCAPS, MSG_GETDEFAULT, TWCC_BADCAP),
               fails("no default of the extended list", CAP_EXTENDEDCAPS, MSG_GETDEFAULT, TWCC_BADCAP),
               fails("no default of the UI flag", CAP_UICONTROLLABLE, MSG_GETDEFAULT, TWCC_BADCAP),
               answers("the supported list", CAP_SUPPORTEDCAPS, MSG_GET, array(TWTY_UINT16, supported)),
               answers("its current value", CAP_SUPPORTEDCAPS, MSG_GETCURRENT, array(TWTY_UINT16, supported)),
               answers("the UI flag: six bytes", CAP_UICONTROLLABLE, MSG_GET, boolean(true)),
               answers("nothing extended", CAP_EXTENDEDCAPS, MSG_GET, array(TWTY_UINT16, {})),
               {"repeats and unknowns skipped", CAP_EXTENDEDCAPS, MSG_SET, TWON_ARRAY,
                array(TWTY_UINT16, {ICAP_PIXELTYPE, ICAP_PIXELTYPE, 0x8001}), TWRC_CHECKSTATUS},
               answers("one item kept", CAP_EXTENDEDCAPS, MSG_GETCURRENT, array(TWTY_UINT16, {ICAP_PIXELTYPE})),
               fails("extended set from a one-value", CAP_EXTENDEDCAPS, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE,
                     uint16(ICAP_UNITS)),
               fails("extended set of 32-bit items", CAP_EXTENDEDCAPS, MSG_SET, TWCC_BADVALUE, TWON_ARRAY,
                     array(TWTY_UINT32, {ICAP_UNITS})),
               fails("a set without a container", CAP_XFERCOUNT, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE),
               fails("an array that claims more than its block", CAP_EXTENDEDCAPS, MSG_SET, TWCC_BADVALUE,
                     TWON_ARRAY, Bytes{4, 0, 0xff, 0xff, 0, 0, 1, 1}),
               answers("the extended list is unchanged", CAP_EXTENDEDCAPS, MSG_GET,
                       array(TWTY_UINT16, {ICAP_PIXELTYPE})),
           });

  // An ASSERT, because the next table means nothing unless the source has been enabled.
  ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
  // Two refusals can apply at once here. A reset of CAP_AUTOFEED with the feeder disabled answers
  // TWCC_BADCAP, not the TWCC_SEQERROR that ICAP_UNITS gets, so availability is judged before the
  // state. The list of extended capabilities cannot be changed from here, so the steps in state 6
  // still work with the one from state 4.
  run(app, {
               answers("a get in state 5", ICAP_UNITS, MSG_GETCURRENT, uint16(TWUN_INCHES)),
               fails("a set not extended", CAP_XFERCOUNT, MSG_SET, TWCC_SEQERROR, TWON_ONEVALUE,
                     oneValue(TWTY_INT16, 3)),
               sets("an extended set", ICAP_PIXELTYPE, TWON_ONEVALUE, uint16(TWPT_GRAY), typeAndResolution(2, 0)),
               fails("a reset", ICAP_UNITS, MSG_RESET, TWCC_SEQERROR),
               fails("a reset of the feeder while it is disabled", CAP_AUTOFEED, MSG_RESET, TWCC_BADCAP),
               {"the extended list is set in state 4 only", CAP_EXTENDEDCAPS, MSG_SET, TWON_ARRAY,
                array(TWTY_UINT16, {ICAP_UNITS}), TWRC_FAILURE, TWCC_SEQERROR},
           });
  TW_USERINTERFACE ui{};
  // The first enable has to be undone before the source can be enabled again, this time with
  // false, the call that leads to the transfer-ready notice.
  ASSERT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
  // The notice is waited for by pumping messages, and the state is checked only once it has come.
  // If it never does, the trace is printed with the failure.
  ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); })) << traceText();
  ASSERT_EQ(state(app), 6);
  run(app, {
               // 75 x 75 dots per inch of the grey type is entry 0 of black and white.
               sets("an extended set in state 6", ICAP_PIXELTYPE, TWON_ONEVALUE, uint16(TWPT_BW),
                    typeAndResolution(0, 0)),
               fails("not extended in state 6", ICAP_UNITS, MSG_SET, TWCC_SEQERROR, TWON_ONEVALUE,
                     uint16(TWUN_CENTIMETERS)),
               fails("a reset in state 6", CAP_XFERCOUNT, MSG_RESET, TWCC_SEQERROR),
           });
}

TEST_F(CapabilityTest, TheValuesTheSourceKeepsWithoutAFeeder) {
  // Two file formats are configured, which the source offers as TIFF and BMP; TWFF_JFIF is not
  // among them, so its set is refused below.
  setKey("File Io", "SupportNum", "2");
  setKey("File Io", "Type1", "2");
  startDevice();
  TwainApp app;
  opened(app);
  const uint16_t feederCaps[] = {CAP_AUTOFEED, CAP_CLEARPAGE, CAP_FEEDPAGE, CAP_REWINDPAGE};
  // Setting centimetres makes the get of ICAP_UNITS show current index 1 beside default index 0,
  // until the reset brings inches back. The count 0xffff is -1 as a signed 16-bit item, meaning
  // all images; its four-byte field holds ff ff 00 00, without sign extension. Capabilities differ
  // in the container a set may use: ICAP_UNITS takes the current item of an enumeration, while
  // CAP_XFERCOUNT and ICAP_PIXELFLAVOR refuse one.
  std::vector<Step> steps = {
      answers("no feeder: disabled", CAP_FEEDERENABLED, MSG_GET, boolean(false)),
      fails("it cannot be enabled", CAP_FEEDERENABLED, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, boolean(true)),
      sets("but disabled again", CAP_FEEDERENABLED, TWON_ONEVALUE, boolean(false)),
      answers("nothing loaded", CAP_FEEDERLOADED, MSG_GET, boolean(false)),
      fails("no default of the loaded flag", CAP_FEEDERLOADED, MSG_GETDEFAULT, TWCC_BADCAP),
      answers("indicators", CAP_INDICATORS, MSG_GET, boolean(true)),
      fails("indicators stay on", CAP_INDICATORS, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, boolean(false)),
      answers("and are still on", CAP_INDICATORS, MSG_GETCURRENT, boolean(true)),
      answers("all images", CAP_XFERCOUNT, MSG_GET, oneValue(TWTY_INT16, 0xffff)),
      fails("a count in an enumeration", CAP_XFERCOUNT, MSG_SET, TWCC_BADVALUE, TWON_ENUMERATION,
            list(TWTY_INT16, {3})),
      sets("three images", CAP_XFERCOUNT, TWON_ONEVALUE, oneValue(TWTY_INT16, 3)),
      answers("read back", CAP_XFERCOUNT, MSG_GETCURRENT, oneValue(TWTY_INT16, 3)),
      answers("the reset answers all images", CAP_XFERCOUNT, MSG_RESET, oneValue(TWTY_INT16, 0xffff)),
      fails("pixels are no unit here", ICAP_UNITS, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, uint16(TWUN_PIXELS)),
      sets("centimetres from an enumeration's current item", ICAP_UNITS, TWON_ENUMERATION,
           list(TWTY_UINT16, {TWUN_INCHES, TWUN_CENTIMETERS}, 1)),
      answers("the list is the source's own", ICAP_UNITS, MSG_GET,
              list(TWTY_UINT16, {TWUN_INCHES, TWUN_CENTIMETERS}, 1, 0)),
      answers("its default", ICAP_UNITS, MSG_GETDEFAULT, uint16(TWUN_INCHES)),
      answers("reset to inches", ICAP_UNITS, MSG_RESET, uint16(TWUN_INCHES)),
      fails("the flavour only from a one-value", ICAP_PIXELFLAVOR, MSG_SET, TWCC_BADVALUE, TWON_ENUMERATION,
            list(TWTY_UINT16, {TWPF_VANILLA})),
      sets("vanilla", ICAP_PIXELFLAVOR, TWON_ONEVALUE, uint16(TWPF_VANILLA)),
      answers("the flavours", ICAP_PIXELFLAVOR, MSG_GET, list(TWTY_UINT16, {TWPF_CHOCOLATE, TWPF_VANILLA}, 1, 0)),
      answers("TIFF then BMP, BMP the default", ICAP_IMAGEFILEFORMAT, MSG_GET,
              list(TWTY_UINT16, {TWFF_TIFF, TWFF_BMP}, 0, 1)),
      fails("a format not configured", ICAP_IMAGEFILEFORMAT, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE,
            uint16(TWFF_JFIF)),
      answers("the format reset", ICAP_IMAGEFILEFORMAT, MSG_RESET, uint16(TWFF_BMP)),
      answers("the transfer mechanisms", ICAP_XFERMECH, MSG_GET,
              list(TWTY_UINT16, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY})),
      sets("memory", ICAP_XFERMECH, TWON_ONEVALUE, uint16(TWSX_MEMORY)),
      answers("memory now", ICAP_XFERMECH, MSG_GETCURRENT, uint16(TWSX_MEMORY)),
      answers("the bit order", ICAP_BITORDER, MSG_GET, list(TWTY_UINT16, {TWBO_MSBFIRST})),
      fails("the other bit order", ICAP_BITORDER, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, uint16(TWBO_LSBFIRST)),
      answers("no compression", ICAP_COMPRESSION, MSG_GETDEFAULT, uint16(TWCP_NONE)),
      answers("chunky", ICAP_PLANARCHUNKY, MSG_GETCURRENT, uint16(TWPC_CHUNKY)),
  };
  // Four capabilities and five messages give twenty refusals. The set sends false, a value that
  // CAP_FEEDPAGE accepts when there is a feeder, so there the refusal comes from the missing
  // feeder and not from the value.
  for (TW_UINT16 cap : feederCaps)
    for (TW_UINT16 m : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET})
      steps.push_back(m == MSG_SET ? fails("a feeder set without the feeder", cap, m, TWCC_BADCAP, TWON_ONEVALUE,
                                           boolean(false))
                                   : fails("a feeder capability without the feeder", cap, m, TWCC_BADCAP));
  run(app, steps);
  // A set also leaves a line in the trace. It is matched as it stands, tabs and spelling included,
  // so this text has to change together with the source's.
  EXPECT_NE(traceText().find("\t\t[Twain I/F] Capability Set : Pixel Flaver = TWPF_VANILLA"), std::string::npos);
}

TEST_F(CapabilityTest, NegotiatedValuesOutliveTheOpenWhileTheLibraryStaysLoaded) {
  startDevice();
  // The test's own hold on the library keeps it loaded between the two applications, and with it
  // the values the source keeps. Declared before both of them, it is also released last.
  const plat::Library held = loadSource();
  ASSERT_TRUE(held.loaded());
  {
    TwainApp first;
    opened(first);
    run(first, {sets("three images", CAP_XFERCOUNT, TWON_ONEVALUE, oneValue(TWTY_INT16, 3))});
  }
  // The first application is gone by now, yet its count of 3 is what this one reads, not the
  // 0xffff that stands for all images.
  TwainApp next;
  opened(next);
  run(next, {answers("what the first application left", CAP_XFERCOUNT, MSG_GET, oneValue(TWTY_INT16, 3))});
}

// CAP_AUTOFEED depends on CAP_FEEDERENABLED: disabling the feeder turns its get into TWCC_BADCAP,
// and the reset that enables the feeder makes it answer again. CAP_FEEDPAGE and CAP_REWINDPAGE
// both refuse true, but their resets differ: one answers false, the other TWCC_BADCAP.
TEST_F(CapabilityTest, TheFeederCapabilitiesWithAFeeder) {
  setKey("Driver Information", "AutoDocumentFeeder", "1");
  startDevice();
  TwainApp app;
  opened(app);
  run(app, {
               answers("enabled", CAP_FEEDERENABLED, MSG_GETDEFAULT, boolean(true)),
               answers("no automatic feed", CAP_AUTOFEED, MSG_GET, boolean(false)),
               sets("automatic feed", CAP_AUTOFEED, TWON_ONEVALUE, boolean(true)),
               answers("on", CAP_AUTOFEED, MSG_GETCURRENT, boolean(true)),
               answers("reset off", CAP_AUTOFEED, MSG_RESET, boolean(false)),
               answers("the loaded flag's default", CAP_FEEDERLOADED, MSG_GETDEFAULT, boolean(false)),
               answers("no page to clear", CAP_CLEARPAGE, MSG_GET, boolean(false)),
               fails("no page feed", CAP_FEEDPAGE, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, boolean(true)),
               sets("a feed of nothing", CAP_FEEDPAGE, TWON_ONEVALUE, boolean(false)),
               answers("the feed reset", CAP_FEEDPAGE, MSG_RESET, boolean(false)),
               fails("no rewind", CAP_REWINDPAGE, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, boolean(true)),
               fails("no rewind reset", CAP_REWINDPAGE, MSG_RESET, TWCC_BADCAP),
               sets("the feeder disabled", CAP_FEEDERENABLED, TWON_ONEVALUE, boolean(false)),
               fails("then no automatic feed", CAP_AUTOFEED, MSG_GET, TWCC_BADCAP),
               answers("the feeder's reset", CAP_FEEDERENABLED, MSG_RESET, boolean(true)),
               answers("and automatic feed again", CAP_AUTOFEED, MSG_GET, boolean(false)),
           });
}

// Several table entries can share a pixel type, and the bit depth chooses among them. Going from
// full colour to palette takes the first palette entry, 3; a depth of 8 moves to entry 4, and
// asking for palette again stays there, since the current entry already fits. A depth is judged
// within the current pixel type, so 8 is refused in black and white.
TEST_F(CapabilityTest, PixelTypeAndBitDepthChooseTheImageType) {
  // The configured image types: black and white, 256 grey and full colour
  // as installed, with 8 and 256 colours (palettes of 4 and 8 bits).
  const std::string types = "Configuration of Image Type";
  // Entries are numbered from 0, so a count of 5 covers Type0 to Type4. The loop writes the last
  // two and leaves the first three as installed.
  setKey(types, "SupportNum", "5");
  for (const auto& [n, type, name] : {std::tuple{"3", "8", "8 Colours"}, std::tuple{"4", "10", "256 Colours"}}) {
    setKey(types, std::string("Type") + n, type);
    setKey(types, std::string("Name") + n, name);
    setKey(types, std::string("DpiResolution") + n, "1");
    setKey(types, std::string("DpmResolution") + n, "1");
  }
  devsim::ScannerCaps caps;
  caps.colourTypes = 0x0083;  // 8 colours, 256 colours, 16M colours
  // The five configured types become a table of six entries, so the positions in the checks below
  // are those of the merged table and not the numbers of the keys.
  startDevice(caps);
  TwainApp app;
  opened(app);
  // The table: 0 black and white, 1 error diffusion (black and white too),
  // 2 grey, 3 and 4 palettes of 4 and 8 bits, 5 full colour.
  run(app, {
               answers("the pixel types", ICAP_PIXELTYPE, MSG_GET,
                       list(TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_PALETTE, TWPT_RGB}, 0, 3)),
               answers("no fetch for the default", ICAP_PIXELTYPE, MSG_GETDEFAULT, uint16(TWPT_RGB)),
               answers("one depth of black and white", ICAP_BITDEPTH, MSG_GET, list(TWTY_UINT16, {1})),
               fails("a depth of another kind", ICAP_BITDEPTH, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, uint16(8)),
               fails("a pixel type not offered", ICAP_PIXELTYPE, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE, uint16(4)),
               {"the reset selects the first colour type", ICAP_PIXELTYPE, MSG_RESET, kNone, {}, TWRC_SUCCESS,
                TWCC_SUCCESS, uint16(TWPT_RGB), typeAndResolution(5, 0)},
               answers("24 bits", ICAP_BITDEPTH, MSG_GETCURRENT, uint16(24)),
               sets("palette", ICAP_PIXELTYPE, TWON_ENUMERATION, list(TWTY_UINT16, {TWPT_BW, TWPT_PALETTE}, 1),
                    typeAndResolution(3, 0)),
               answers("the palette depths", ICAP_BITDEPTH, MSG_GET, list(TWTY_UINT16, {4, 8}, 0, 1)),
               answers("their default", ICAP_BITDEPTH, MSG_GETDEFAULT, uint16(8)),
               sets("8 bits", ICAP_BITDEPTH, TWON_ONEVALUE, uint16(8), typeAndResolution(4, 0)),
               sets("palette again keeps the 8-bit type", ICAP_PIXELTYPE, TWON_ONEVALUE, uint16(TWPT_PALETTE),
                    typeAndResolution(4, 0)),
               {"the depth reset", ICAP_BITDEPTH, MSG_RESET, kNone, {}, TWRC_SUCCESS, TWCC_SUCCESS, uint16(8),
                typeAndResolution(4, 0)},
               sets("4 bits", ICAP_BITDEPTH, TWON_ONEVALUE, uint16(4), typeAndResolution(3, 0)),
               // 300 x 300 dots per inch is entry 0 of the grey list as of the palette's.
               sets("grey", ICAP_PIXELTYPE, TWON_ONEVALUE, uint16(TWPT_GRAY), typeAndResolution(2, 0)),
               answers("8 bits of grey", ICAP_BITDEPTH, MSG_GET, list(TWTY_UINT16, {8})),
           });
}

// X and Y are set one at a time, but together they name one entry of the list. A new value keeps
// the other axis where it can: from 200 x 100, Y 200 gives entry 1 and Y 400 entry 2, while X 200
// leaves entry 1 alone. X 300 has no partner with Y 400 and moves to 300 x 300, entry 3.
TEST_F(CapabilityTest, ResolutionsInBothUnits) {
  setKey("Configuration of dot/inch Resolution List 0", "SupportNum", "5");
  for (const auto& [k, x] : {std::pair{"0", "200"}, std::pair{"1", "300"}, std::pair{"2", "600"}}) {
    setKey("Configuration of dot/inch Resolution List 0", std::string("Name") + k, std::string(x) + " dpi");
    setKey("Configuration of dot/inch Resolution List 0", std::string("XResolution") + k, x);
    setKey("Configuration of dot/inch Resolution List 0", std::string("YResolution") + k, x);
  }
  // Three entries now share X 200 and differ in Y, so X alone cannot tell them apart. The keys are
  // not in the order of the merged list: this one is number 3 here and entry 0 there.
  setKey("Configuration of dot/inch Resolution List 0", "Name3", "200 x 100");
  setKey("Configuration of dot/inch Resolution List 0", "XResolution3", "200");
  setKey("Configuration of dot/inch Resolution List 0", "YResolution3", "100");
  setKey("Configuration of dot/inch Resolution List 0", "Name4", "200 x 400");
  setKey("Configuration of dot/inch Resolution List 0", "XResolution4", "200");
  setKey("Configuration of dot/inch Resolution List 0", "YResolution4", "400");
  startDevice();
  TwainApp app;
  opened(app);
  // Black and white, in the device's order: 200 x 100, 200 x 200, 200 x 400,
  // 300 x 300 and 600 x 600 dots per inch, then 8 x 7.7 dots per millimetre.
  const std::vector<TW_UINT32> xInches = {fix(200), fix(200), fix(200), fix(300), fix(600), fixItem(8 * 25.4f)};
  run(app, {
               answers("X in inches", ICAP_XRESOLUTION, MSG_GET, list(TWTY_FIX32, xInches)),
               sets("200 x 200", ICAP_YRESOLUTION, TWON_ONEVALUE, oneValue(TWTY_FIX32, fix(200)),
                    typeAndResolution(0, 1)),
               sets("X 200 keeps 200 x 200", ICAP_XRESOLUTION, TWON_ONEVALUE, oneValue(TWTY_FIX32, fix(200)),
                    typeAndResolution(0, 1)),
               sets("Y 400", ICAP_YRESOLUTION, TWON_ONEVALUE, oneValue(TWTY_FIX32, fix(400)),
                    typeAndResolution(0, 2)),
               fails("X 250 in no entry", ICAP_XRESOLUTION, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE,
                     oneValue(TWTY_FIX32, fix(250))),
               fails("a fraction", ICAP_XRESOLUTION, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE,
                     oneValue(TWTY_FIX32, fixItem(8 * 25.4f))),
               sets("X 300", ICAP_XRESOLUTION, TWON_ENUMERATION, list(TWTY_UINT16, {300}),
                    typeAndResolution(0, 3)),
               sets("centimetres", ICAP_UNITS, TWON_ONEVALUE, uint16(TWUN_CENTIMETERS)),
               answers("300 dots per inch in centimetres", ICAP_XRESOLUTION, MSG_GETCURRENT, fixed(300 / 2.54f)),
               sets("80 per centimetre is the dot/mm entry", ICAP_XRESOLUTION, TWON_ONEVALUE,
                    oneValue(TWTY_FIX32, fix(80)), typeAndResolution(0, 5)),
               answers("its Y", ICAP_YRESOLUTION, MSG_GETCURRENT, fixed(7.7f * 10.0f)),
               answers("the default in centimetres", ICAP_XRESOLUTION, MSG_GETDEFAULT, fixed(200 / 2.54f)),
               answers("A4 wide", ICAP_PHYSICALWIDTH, MSG_GET, fixed(21.0f)),
               sets("inches", ICAP_UNITS, TWON_ONEVALUE, uint16(TWUN_INCHES)),
               answers("8 dots per millimetre in inches", ICAP_XRESOLUTION, MSG_GETCURRENT, fixed(8 * 25.4f)),
               answers("A4 wide in inches", ICAP_PHYSICALWIDTH, MSG_GETDEFAULT, fixed(210 / 25.4f)),
               answers("A4 high in inches", ICAP_PHYSICALHEIGHT, MSG_GETCURRENT, fixed(297 / 25.4f)),
               fails("no physical set", ICAP_PHYSICALWIDTH, MSG_SET, TWCC_BADCAP, TWON_ONEVALUE,
                     oneValue(TWTY_FIX32, fix(8))),
               {"the reset", ICAP_XRESOLUTION, MSG_RESET, kNone, {}, TWRC_SUCCESS, TWCC_SUCCESS, fixed(200),
                typeAndResolution(0, 0)},
           });
}

// A black-and-white type's threshold with the device's range 0..255 (scale
// 1) or 0..127 (scale 2): what the application sees, what ScanHost stores.
void CapabilityTest::thresholdSteps(bool half) {
  devsim::ScannerCaps caps;
  // In the half case the reset stores 64 and the application reads it as 128.
  if (half) {
    caps.thresholdRange[0] = 64;
    caps.thresholdRange[2] = 127;
  }
  startDevice(caps);
  TwainApp app;
  opened(app);
  // The application sees 0..255 in both cases, and only the step of the range changes. With a
  // scale of 2, the 200.5 sent loses its fraction, is stored as 100 and reads back as 200. After
  // the change to grey the capability answers TWCC_BADCAP, so the grey steps have to come last.
  const auto s = int16_t(half ? 2 : 1);
  run(app, {
               sets("a level, its fraction ignored", ICAP_THRESHOLD, TWON_ONEVALUE,
                    oneValue(TWTY_FIX32, fix(200, 0x8000)), thresholdIs(half ? 100 : 200)),
               answers("the range", ICAP_THRESHOLD, MSG_GET,
                       range(TWTY_FIX32, {fix(0), fix(255), fix(s), fix(128), fix(200)})),
               answers("the current level", ICAP_THRESHOLD, MSG_GETCURRENT, oneValue(TWTY_FIX32, fix(200))),
               {"the reset", ICAP_THRESHOLD, MSG_RESET, kNone, {}, TWRC_SUCCESS, TWCC_SUCCESS,
                oneValue(TWTY_FIX32, fix(128)), thresholdIs(half ? 64 : 128)},
               fails("past the range", ICAP_THRESHOLD, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE,
                     oneValue(TWTY_FIX32, fix(256))),
               fails("not a fixed-point one-value", ICAP_THRESHOLD, MSG_SET, TWCC_BADVALUE, TWON_ONEVALUE,
                     uint16(100)),
               fails("a threshold in an enumeration", ICAP_THRESHOLD, MSG_SET, TWCC_BADVALUE, TWON_ENUMERATION,
                     list(TWTY_FIX32, {fix(100)})),
               sets("grey", ICAP_PIXELTYPE, TWON_ONEVALUE, uint16(TWPT_GRAY)),
               fails("no threshold in grey", ICAP_THRESHOLD, MSG_GETCURRENT, TWCC_BADCAP),
               fails("nor its set", ICAP_THRESHOLD, MSG_SET, TWCC_BADCAP, TWON_ONEVALUE,
                     oneValue(TWTY_FIX32, fix(100))),
           });
}

TEST_F(CapabilityTest, TheThresholdOfAFullRange) { thresholdSteps(false); }
TEST_F(CapabilityTest, TheThresholdOfAHalfRangeIsScaled) { thresholdSteps(true); }

// The failure is arranged before startDevice and the variable removed once the source is open. The
// refusals still happen after that, and tests that follow do not inherit the variable.
TEST_F(CapabilityTest, ASetThatScanHostRefusesKeepsTheOldValue) {
  ::setenv("OPERFACE_STANDIN_FAIL", "OperfaceSetParameter", 1);
  startDevice();
  TwainApp app;
  opened(app);
  ::unsetenv("OPERFACE_STANDIN_FAIL");
  // A refusal by the host is reported as TWCC_BADCAP, unlike the TWCC_BADVALUE for a value that is
  // not offered. The get shows that the source did not take over the new pixel type before the
  // host had agreed.
  run(app, {
               fails("refused", ICAP_PIXELTYPE, MSG_SET, TWCC_BADCAP, TWON_ONEVALUE, uint16(TWPT_RGB)),
               answers("still black and white", ICAP_PIXELTYPE, MSG_GETCURRENT, uint16(TWPT_BW)),
               fails("a refused reset leaves no reply", ICAP_XRESOLUTION, MSG_RESET, TWCC_BADCAP),
           });
}

}  // namespace
