// TWAIN acquisition through Adjunct.so, loaded by name as its callers load
// it, with the real source manager and the fake data sources.  The owner is
// a real message window that records every notification in order; warning
// boxes answer through the script.
#include <gtest/gtest.h>
#include <adjunct/twap.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/twain.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fstream>

#include <testkit/adjunct_fixture.h>
#include <testkit/twain_fake_source.h>

namespace {

namespace msg = plat::message;

constexpr uint32_t kBase = msg::WM_USER + 600;
// The order repeats the eleven message fields of TWAP_APPINFO, because SetUp numbers those fields
// by position: ScanEnd is kBase + 9 and lands in uMsgScanEnd.
enum Note : uint32_t {
  OpenStart = kBase,
  OpenEnd,
  CloseStart,
  CloseEnd,
  EnableStart,
  EnableEnd,
  DisableStart,
  DisableEnd,
  Image,
  ScanEnd,
  TransferError,
};

// Equality covers all three fields, so a whole notice can be compared where wParam is known; for
// an Image it is a handle that differs from run to run.
struct Notice {
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
  bool operator==(const Notice&) const = default;
};

// What the receiver of an image saw in its DIB.
struct Received {
  int bits;
  // Pixels per metre, as the DIB header has them: 300 dots per inch shows up as 11811.
  int32_t xPels;
  int32_t yPels;
};

// Kept in the order of TwapWarningTexts. All eight differ, so the text of a box tells which
// warning was raised.
const char* const kTexts[8] = {
    "Device busy...",     "Pixel type refused", "Resolution refused", "Pixel flavour refused",
    "Page count refused", "Threshold refused",  "Feeder refused",     "It has not inputted from TWAIN device."};

// Plays the application: a test calls the exported functions, the fake source acts out its script,
// and the results come back through the owner window into notices and received. Both vectors keep
// growing, so a test that scans several times and checks them clears them in between.
class TwainAcquisition : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    lib_ = plat::Library::load("Adjunct.dll");
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    init = lib_.function<decltype(&TWAPProcInit)>("TWAPProcInit");
    initEx = lib_.function<decltype(&TWAPProcInitEx)>("TWAPProcInitEx");
    selectDS = lib_.function<decltype(&TWAPProcSelectDS)>("TWAPProcSelectDS");
    scan = lib_.function<decltype(&TWAPScanImage)>("TWAPScanImage");
    procMessage = lib_.function<decltype(&TWAPProcMessage)>("TWAPProcMessage");
    end = lib_.function<decltype(&TWAPProcEnd)>("TWAPProcEnd");
    ASSERT_TRUE(init && initEx && selectDS && scan && procMessage && end);
    // The handler captures this, so the window must not outlive the fixture; TearDown destroys it.
    ASSERT_EQ(msg::Window::create(
                  "TwainOwner", "Owner",
                  [this](msg::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                    if (m >= kBase && m <= TransferError) notices.push_back({m, w, l});
                    // The image is read and freed while its message is still being handled, so the
                    // wParam kept in notices is only a number afterwards.
                    if (m == Image) receive(reinterpret_cast<TW_HANDLE>(w));
                    return 0;
                  },
                  window_),
              msg::Result::Ok);
    owner = window_.handle();

    std::snprintf(app.szManufacturer, sizeof app.szManufacturer, "%s", "RQTN, Inc.");
    std::snprintf(app.szProductFamily, sizeof app.szProductFamily, "%s", "Digital Paperdesk");
    std::snprintf(app.szProductName, sizeof app.szProductName, "%s", "Digital Paperdesk");
    app.wMajorNum = 2;
    app.wLanguage = TWLG_ENGLISH;
    app.wCountry = TWCY_JAPAN;
    std::snprintf(app.szInfo, sizeof app.szInfo, "%s", "v2.00");
    // The eleven messages in field order, from offset 144 on.
    for (uint32_t i = 0; i < 11; ++i) {
      uint32_t m = kBase + i;
      // The record is packed, so the fields are filled as bytes at their offsets and not through a
      // uint32_t pointer. For i = 9 the offset is 144 + 36 = 180, which is uMsgScanEnd.
      std::memcpy(reinterpret_cast<char*>(&app) + offsetof(TWAP_APPINFO, uMsgOpenDSStart) + 4 * i, &m, 4);
    }
    for (int i = 0; i < 8; ++i) std::snprintf(texts.szText[i], sizeof texts.szText[i], "%s", kTexts[i]);

    plat::registry::Key key;
    ASSERT_EQ(
        plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\TWAIN", key),
        plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Source Folders", fakesource::sourcesFolder()), plat::registry::Result::Ok);
    // The library keeps these three addresses, so the records are members that last until the end
    // call in TearDown.
    initEx(&bound, &app, &texts);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp failed, so the pointer may still be null. The end
    // call comes before the window is destroyed because closing an open source still sends notices
    // to it.
    if (end) end(owner);
    window_.destroy();
    SuiteRootTest::TearDown();
  }

  // Keeps a copy of the header fields that the tests check, since the handle is gone once this
  // returns. A failed assertion leaves only this method, and the scan goes on.
  void receive(TW_HANDLE dib) {
    ASSERT_NE(dib, nullptr);
    ASSERT_GE(twGlobalSize(dib), sizeof(TW_DIBHEADER));
    TW_DIBHEADER head;
    std::memcpy(&head, twGlobalLock(dib), sizeof head);
    twGlobalUnlock(dib);
    received.push_back({head.biBitCount, head.biXPelsPerMeter, head.biYPelsPerMeter});
    twGlobalFree(dib);  // the image belongs to its receiver
  }

  // The application's message loop: every message goes to the library
  // first, and is dispatched only when it was not the source's.
  void pump() {
    msg::Msg m;
    // Peeking does not wait, so the loop ends when the queue is empty; the limit of 1000 keeps a
    // source that posts without end from hanging the test.
    for (int guard = 0; guard < 1000 && msg::peekMessage(m, msg::Peek::Remove); ++guard) {
      if (procMessage(&m, owner) == 0) msg::dispatchMessage(m);
    }
  }

  // The script has to be in place before the scan opens the source. On return the queue has been
  // worked off, but a source whose script never asks to be closed is still open, and the next scan
  // would be refused as busy.
  void scanWith(const std::string& script, const TWAP_SCANPARAM& settings, uint16_t showUI = 1) {
    ASSERT_TRUE(fakesource::writeScript("FakeSourceA", script));
    scan(owner, showUI, &settings);
    pump();
  }

  static std::vector<std::string> boxTexts(const plat::ui::script::Script& s) {
    std::vector<std::string> out;
    for (const auto& a : s.asked()) {
      EXPECT_EQ(a.kind, plat::ui::script::Kind::MessageBox);
      // The caption is the szProductName that SetUp put into app.
      EXPECT_EQ(a.caption, "Digital Paperdesk");
      EXPECT_EQ(a.style, 0x10030u);
      out.push_back(a.text);
    }
    return out;
  }

  // Drops the parameters so that a sequence can be compared although the image handles are not
  // predictable.
  static std::vector<uint32_t> messagesOf(const std::vector<Notice>& n) {
    std::vector<uint32_t> out;
    for (const auto& x : n) out.push_back(x.message);
    return out;
  }

  // Null until SetUp has looked them up, and usable only while lib_ keeps the library loaded.
  decltype(&TWAPProcInit) init = nullptr;
  decltype(&TWAPProcInitEx) initEx = nullptr;
  decltype(&TWAPProcSelectDS) selectDS = nullptr;
  decltype(&TWAPScanImage) scan = nullptr;
  decltype(&TWAPProcMessage) procMessage = nullptr;
  decltype(&TWAPProcEnd) end = nullptr;
  msg::HWND owner = 0;
  // The library copies the settings of each scan into this record, which lets a test see what was
  // read.
  TWAP_SCANPARAM bound{};
  TWAP_APPINFO app{};
  TwapWarningTexts texts{};
  std::vector<Notice> notices;
  std::vector<Received> received;

 private:
  // Declared before window_, so it is destroyed after it.
  plat::Library lib_;
  msg::Window window_;
};

// The source reports a transfer once enabled and asks to be closed when its images are used up. In
// the image line the first number is the bit depth and the fourth the resolution.
const std::string kOneImage = "notice enable xferready\nnotice end closedsreq\nimage 1 16 8 300 set done\n";

TEST_F(TwainAcquisition, EverySwitchOffOpensTheDefaultSourceAndScansWithItsOwnSettings) {
  // No answer is queued, since no box is expected; the script object is there to record one if it
  // comes.
  plat::ui::script::Script noBoxes;
  scanWith(kOneImage, TWAP_SCANPARAM{});
  std::vector<uint32_t> expected{OpenStart,    OpenEnd,    EnableStart, EnableEnd, Image,
                                 DisableStart, DisableEnd, CloseStart,  CloseEnd,  ScanEnd};
  EXPECT_EQ(messagesOf(notices), expected);
  // Index 4 is the Image notice in the sequence just compared.
  EXPECT_EQ(notices[4].lParam, 0);  // nothing pending after the one image
  EXPECT_EQ(notices.back(), (Notice{ScanEnd, 0, 0}));
  std::vector<std::string> record = fakesource::record("FakeSourceA");
  // The first number after ENABLEDS is showUI, here the default 1, and the last is the owner
  // window.
  std::vector<std::string> wanted{"IDENTITY OPENDS",     "USERINTERFACE ENABLEDS 1 1 " + std::to_string(owner),
                                  "NOTICE XFERREADY 0",  "IMAGEINFO GET",
                                  "IMAGENATIVEXFER GET", "PENDINGXFERS ENDXFER",
                                  "NOTICE CLOSEDSREQ 0", "USERINTERFACE DISABLEDS 255",
                                  "IDENTITY CLOSEDS"};
  std::erase_if(record, [](const std::string& l) { return l == "IDENTITY GET"; });  // the manager's listing
  EXPECT_EQ(record, wanted);
  EXPECT_TRUE(noBoxes.asked().empty());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bits, 1);

  // Nothing is open now: messages are not the library's, and reach no source.
  fakesource::clearRecord("FakeSourceA");
  msg::Msg m;
  m.hwnd = owner;
  m.message = msg::WM_USER + 1;
  EXPECT_EQ(procMessage(&m, owner), 0);
  EXPECT_TRUE(fakesource::record("FakeSourceA").empty());
}

// The fail actions all stay 0, so the flavour, threshold and automatic feed that are not accepted
// are passed over and the source is still enabled.
TEST_F(TwainAcquisition, NegotiatesInItsOrderAndSetsOnlyWhatTheSourceOffers) {
  TWAP_SCANPARAM p{};
  p.wPixelTypeNego = 1;
  p.wPixelType = TWPT_BW;
  p.wResolutionNego = 1;
  p.fXResolution = 300;
  p.fYResolution = 300;
  p.wPixelFlavorNego = 1;
  p.wPixelFlavor = TWPF_CHOCOLATE;
  p.wPageCountNego = 1;
  p.nPageCount = 2;
  p.wThresholdNego = 1;
  p.fThreshold = 128;
  p.wFeederNego = 1;
  scanWith(
      "cap 0x0101 enum uint16 0 0 2\n"
      "cap 0x0102 onevalue uint16 0\n"
      "cap 0x1118 range fix32 100 600 100\n"
      "cap 0x1119 enum fix32 0 200 300\n"
      "cap 0x111f onevalue uint16 1\n"    // chocolate not offered: skipped
      "cap 0x1123 range fix32 0 255 0\n"  // a step of 0: only its minimum
      "cap 0x1002 onevalue bool 1\n"
      "cap 0x1007 onevalue bool 0\n",  // automatic feed off: not accepted
      p, 0);
  // A GET with no SET after it marks a value that was not accepted: the threshold 128 is not set
  // because a range of step 0 offers only 0. The page count is set without being asked for first,
  // and 0x0102 is settled before the two resolutions.
  std::vector<std::string> wanted{
      "CAPABILITY GET 0x0101 0xffff",     "CAPABILITY SET 0x0101 0x0005 4 0",   "CAPABILITY GET 0x0102 0xffff",
      "CAPABILITY SET 0x0102 0x0005 4 0", "CAPABILITY GET 0x1118 0xffff",       "CAPABILITY SET 0x1118 0x0005 7 300",
      "CAPABILITY GET 0x1119 0xffff",     "CAPABILITY SET 0x1119 0x0005 7 300", "CAPABILITY GET 0x111f 0xffff",
      "CAPABILITY SET 0x0001 0x0005 1 2", "CAPABILITY GET 0x1123 0xffff",       "CAPABILITY GET 0x1002 0x0005",
      "CAPABILITY SET 0x1002 0x0005 6 1", "CAPABILITY GET 0x1007 0x0005"};
  EXPECT_EQ(fakesource::recordOf("FakeSourceA", "CAPABILITY"), wanted);
  // The first 0 is the showUI given to scanWith.
  EXPECT_EQ(fakesource::recordOf("FakeSourceA", "USERINTERFACE"),
            std::vector<std::string>{"USERINTERFACE ENABLEDS 0 1 " + std::to_string(owner)});
  EXPECT_EQ(messagesOf(notices), (std::vector<uint32_t>{OpenStart, OpenEnd, EnableStart, EnableEnd}));
}

TEST_F(TwainAcquisition, AFixedPointRangeAcceptsTheValuesOfItsWalk) {
  // A value is accepted when minimum plus whole steps reaches it without passing the maximum: 0.5
  // + 5 * 0.25 = 1.75 is hit, 350 falls between 300 and 400, and 700 lies beyond 600. A step of 0
  // or below offers the minimum alone, so 50 is refused with a step of -50 although 100 - 50 gives
  // it.
  struct Case {
    const char* range;  // min max step
    float wanted;
    bool set;
  } cases[] = {
      {"100 600 100", 300, true}, {"100 600 100", 350, false}, {"100 600 100", 700, false}, {"0.5 2 0.25", 1.75f, true},
      {"100 600 0", 100, true},   {"100 600 0", 300, false},   {"100 600 -50", 100, true},  {"100 600 -50", 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " for " + std::to_string(c.wanted));
    fakesource::clearRecord("FakeSourceA");
    TWAP_SCANPARAM p{};
    p.wThresholdNego = 1;
    p.fThreshold = c.wanted;
    scanWith("cap 0x1123 range fix32 " + std::string(c.range) + "\n", p);
    // The fail action is 0, so a refused value raises no warning and shows only as a missing SET.
    EXPECT_EQ(fakesource::recordOf("FakeSourceA", "CAPABILITY SET").size(), c.set ? 1u : 0u);
    // The script never asks to be closed, so without this the next case would find a source still
    // open.
    end(owner);
  }
}

TEST_F(TwainAcquisition, ARefusedSettingWithActionThreeStopsWithItsWarning) {
  struct Case {
    const char* what;
    // Starts from an all-zero record and switches on one setting with its fail action, so no other
    // setting can cause the warning.
    void (*set)(TWAP_SCANPARAM&);
    std::string script;
    const char* text;
  };
  // A setting's own text appears when its value is not offered, when asking fails with condition 0
  // and when setting it fails; asking that fails with condition 5 gives the general text. The
  // enumeration that claims 1000000 items holds only the value 0, so RGB must be refused from the
  // items really there. The feeder is accepted as a single value only.
  const Case cases[] = {
      {"pixel type not offered", [](TWAP_SCANPARAM& p) { p.wPixelTypeNego = 1, p.wPixelTypeFailAction = 3; }, "",
       "Pixel type refused"},
      {"pixel type asked with condition 0", [](TWAP_SCANPARAM& p) { p.wPixelTypeNego = 1, p.wPixelTypeFailAction = 3; },
       "cap 0x0101 fail 0\n", "Pixel type refused"},
      {"pixel type failing otherwise", [](TWAP_SCANPARAM& p) { p.wPixelTypeNego = 1, p.wPixelTypeFailAction = 3; },
       "cap 0x0101 fail 5\n", "It has not inputted from TWAIN device."},
      {"X resolution not offered",
       [](TWAP_SCANPARAM& p) {
         // The range 100 to 250 ends before 300, so the X resolution already fails.
         p.wResolutionNego = 1, p.fXResolution = p.fYResolution = 300, p.wResolutionFailAction = 3;
       },
       "cap 0x0102 onevalue uint16 0\ncap 0x1118 range fix32 100 250 50\n", "Resolution refused"},
      {"pixel flavour", [](TWAP_SCANPARAM& p) { p.wPixelFlavorNego = 1, p.wPixelFlavorFailAction = 3; },
       "cap 0x111f onevalue uint16 1\n", "Pixel flavour refused"},
      {"page count", [](TWAP_SCANPARAM& p) { p.wPageCountNego = 1, p.nPageCount = 3, p.wPageCountFailAction = 3; },
       "set 0x0001 fail\n", "Page count refused"},
      {"threshold", [](TWAP_SCANPARAM& p) { p.wThresholdNego = 1, p.fThreshold = 100, p.wThresholdFailAction = 3; },
       "cap 0x1123 enum fix32 0 90 110\n", "Threshold refused"},
      {"an enumeration claiming more items than it holds",
       [](TWAP_SCANPARAM& p) { p.wPixelTypeNego = 1, p.wPixelType = TWPT_RGB, p.wPixelTypeFailAction = 3; },
       "cap 0x0101 enum uint16 0 0\nclaim 0x0101 1000000\n", "Pixel type refused"},
      {"feeder as an enumeration", [](TWAP_SCANPARAM& p) { p.wFeederNego = 1, p.wFeederFailAction = 3; },
       "cap 0x1002 enum bool 0 1\n", "Feeder refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    fakesource::clearRecord("FakeSourceA");
    TWAP_SCANPARAM p{};
    c.set(p);
    plat::ui::script::Script boxes;
    boxes.messageBox(plat::ui::id::Ok, c.text);
    scanWith(c.script, p);
    EXPECT_EQ(boxTexts(boxes), std::vector<std::string>{c.text});
    // The source was opened and is closed again without having been enabled. The scan end still
    // comes, and since nothing stays open the next case needs no end call.
    EXPECT_EQ(messagesOf(notices), (std::vector<uint32_t>{OpenStart, OpenEnd, CloseStart, CloseEnd, ScanEnd}));
    EXPECT_TRUE(fakesource::recordOf("FakeSourceA", "USERINTERFACE").empty());
  }
}

TEST_F(TwainAcquisition, ScanOrSelectionWhileASourceIsOpenIsRefused) {
  scanWith("", TWAP_SCANPARAM{});  // enabled, waiting for the source
  ASSERT_EQ(messagesOf(notices), (std::vector<uint32_t>{OpenStart, OpenEnd, EnableStart, EnableEnd}));
  notices.clear();
  plat::ui::script::Script boxes;
  // One answer for the refused scan and one for the refused selection.
  boxes.messageBox(plat::ui::id::Ok, "Device busy...").messageBox(plat::ui::id::Ok, "Device busy...");
  TWAP_SCANPARAM p{};
  scan(owner, 1, &p);
  // A refused scan still reports its end, so an application waiting for it is released. A refused
  // selection started no scan and reports nothing.
  EXPECT_EQ(notices, (std::vector<Notice>{{ScanEnd, 0, 0}}));
  notices.clear();
  selectDS(owner);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(boxTexts(boxes).size(), 2u);

  // The end closes everything without a scan end.
  end(owner);
  EXPECT_EQ(messagesOf(notices), (std::vector<uint32_t>{DisableStart, DisableEnd, CloseStart, CloseEnd}));
}

// A source that refuses to open ends the scan with a warning: the busy one
// when another program holds the scanner, the general one otherwise.
TEST_F(TwainAcquisition, ARefusedOpenNamesABusyScannerAsBusy) {
  const struct {
    TW_UINT16 condition;
    const char* box;
  } cases[] = {{TWCC_MAXCONNECTIONS, "Device busy..."},
               {TWCC_OPERATIONERROR, "It has not inputted from TWAIN device."},
               {TWCC_LOWMEMORY, "It has not inputted from TWAIN device."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    notices.clear();
    plat::ui::script::Script boxes;
    // No text is given here; the text shown is compared after the scan.
    boxes.messageBox(plat::ui::id::Ok);
    // The script would deliver an image if the scan went on past the failed open, which the empty
    // received rules out.
    scanWith("open fail " + std::to_string(c.condition) + "\n" + kOneImage, TWAP_SCANPARAM{});
    EXPECT_EQ(boxTexts(boxes), std::vector<std::string>{c.box});
    // OpenStart has no matching OpenEnd when the open fails, and there is nothing to close.
    EXPECT_EQ(messagesOf(notices), (std::vector<uint32_t>{OpenStart, ScanEnd}));
    EXPECT_TRUE(received.empty());
  }
}

TEST_F(TwainAcquisition, WithoutTheSourceManagerNothingIsLoaded) {
  testkit::TempFolder emptyProgramFolder;
  const char* previous = std::getenv("NORVALENT_PROGRAM_DIR");
  // Copied before the variable is changed, because the pointer from getenv may not survive setenv.
  std::string kept = previous ? previous : "";
  ::setenv("NORVALENT_PROGRAM_DIR", emptyProgramFolder.path().c_str(), 1);
  plat::ui::script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok);
  scanWith(kOneImage, TWAP_SCANPARAM{});
  ::setenv("NORVALENT_PROGRAM_DIR", kept.c_str(), 1);
  EXPECT_EQ(boxTexts(boxes), std::vector<std::string>{"It has not inputted from TWAIN device."});
  // Not even OpenStart is sent: the scan fails before it gets to opening a source, unlike a source
  // that refuses.
  EXPECT_EQ(notices, (std::vector<Notice>{{ScanEnd, 0, 0}}));
  EXPECT_TRUE(fakesource::record("FakeSourceA").empty());
}

TEST_F(TwainAcquisition, ThePageCountLimitsTheImagesTaken) {
  std::string fiveImages = "notice enable xferready\nnotice end closedsreq\n";
  // More images than either count allows, so that some are left pending when the limit is reached.
  for (int i = 0; i < 5; ++i) fiveImages += "image 1 8 8 200 set done\n";
  // A count of 0 takes no image at all; it does not mean unlimited.
  for (int16_t count : {2, 0}) {
    SCOPED_TRACE(count);
    notices.clear();
    received.clear();
    fakesource::clearRecord("FakeSourceA");
    TWAP_SCANPARAM p{};
    p.wPageCountNego = 1;
    p.nPageCount = count;
    scanWith(fiveImages, p);
    std::vector<Notice> images;
    for (const Notice& n : notices) {
      if (n.message == Image) images.push_back(n);
    }
    ASSERT_EQ(images.size(), size_t(count));
    if (count == 2) {
      // Five images less the one just taken leave 4, then 3.
      EXPECT_EQ(images[0].lParam, 4);
      EXPECT_EQ(images[1].lParam, 3);
    }
    EXPECT_EQ(fakesource::recordOf("FakeSourceA", "IMAGENATIVEXFER").size(), size_t(count));
    // The images left over are dropped with a single reset, after which the scan ends as usual.
    EXPECT_EQ(fakesource::recordOf("FakeSourceA", "PENDINGXFERS RESET").size(), 1u);
    EXPECT_EQ(notices.back().message, ScanEnd);
  }
}

TEST_F(TwainAcquisition, ImagesThatFailTheChecksAreDiscarded) {
  // Both records also negotiate their setting, and the script offers the wanted values, so
  // negotiation succeeds and only the check of the delivered image can raise the warning.
  TWAP_SCANPARAM bw{};
  bw.wPixelTypeNego = 1;
  bw.wPixelType = TWPT_BW;
  bw.wPixelTypeCheckAction = 3;
  TWAP_SCANPARAM dpi{};
  dpi.wResolutionNego = 1;
  dpi.fXResolution = dpi.fYResolution = 300;
  dpi.wResolutionCheckAction = 3;
  struct Case {
    const char* what;
    TWAP_SCANPARAM p;
    std::string image;
    const char* text;
  } cases[] = {
      {"an 8-bit image for black and white", bw, "image 8 8 8 300 set done\n", "Pixel type refused"},
      {"another resolution", dpi, "image 1 8 8 200 set done\n", "Resolution refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    fakesource::clearRecord("FakeSourceA");
    plat::ui::script::Script boxes;
    boxes.messageBox(plat::ui::id::Ok, c.text);
    scanWith(
        "cap 0x0101 onevalue uint16 0\ncap 0x0102 onevalue uint16 0\ncap 0x1118 onevalue fix32 300\n"
        "cap 0x1119 onevalue fix32 300\nnotice enable xferready\nnotice end closedsreq\n" +
            c.image + c.image,
        c.p);
    // The script holds the bad image twice, yet there is one box: the first failure ends the scan
    // and the reset drops the second image.
    EXPECT_EQ(boxTexts(boxes), std::vector<std::string>{c.text});
    // The check works from the image information, so a rejected image is never transferred and no
    // handle has to be freed.
    EXPECT_TRUE(fakesource::recordOf("FakeSourceA", "IMAGENATIVEXFER").empty());
    EXPECT_EQ(fakesource::recordOf("FakeSourceA", "PENDINGXFERS RESET").size(), 1u);
    EXPECT_EQ(notices.back().message, ScanEnd);
  }
}

TEST_F(TwainAcquisition, ImagesWithoutResolutionTakeTheImageInformations) {
  // The word after the resolution says whether the DIB carries it: with set it does, with 0 the
  // header fields are left zero and the library has to fill them in.
  scanWith(
      "notice enable xferready\nnotice end closedsreq\nimage 1 16 4 300 0 done\n"
      "image 24 5 3 300 set done\nimage 8 4 4 200 0 done\n",
      TWAP_SCANPARAM{});
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].xPels, 11811);  // 300 / 25.4 * 1000 = 11811.02
  EXPECT_EQ(received[0].yPels, 11811);
  EXPECT_EQ(received[1].bits, 24);
  EXPECT_EQ(received[1].xPels, 11811);  // the source's own value stays
  // The third image is scripted at 200 dots per inch, which would be 7874, but it gets the value
  // of the first.
  EXPECT_EQ(received[2].xPels, 11811);  // the information is read once, before the first image
  std::vector<Notice> images;
  for (const Notice& n : notices) {
    if (n.message == Image) images.push_back(n);
  }
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].lParam, 2);
  EXPECT_EQ(images[2].lParam, 0);
}

TEST_F(TwainAcquisition, TransferAnswersOtherThanDone) {
  // The source stays enabled after its images until the application ends.
  struct Case {
    const char* what;
    // Chooses initEx or init for the case. Only initEx enables TransferError, so the second case
    // has the notes of the first without it.
    bool extended;
    std::string images;
    std::vector<uint32_t> notes;  // after the source was opened and enabled
    size_t boxes;
    size_t imagesReceived;
  } cases[] = {
      {"cancelled",
       true,
       "image 1 8 8 300 set cancel\nimage 1 8 8 300 set done\n",
       {TransferError, DisableStart, DisableEnd, CloseStart, CloseEnd},
       0,
       0},
      {"cancelled without the transfer-error message",
       false,
       "image 1 8 8 300 set cancel\n",
       {DisableStart, DisableEnd, CloseStart, CloseEnd},
       0,
       0},
      {"a failure goes on with the next",
       true,
       "image 1 8 8 300 set failure\nimage 1 8 8 300 set done\n",
       {TransferError, Image, DisableStart, DisableEnd, CloseStart, CloseEnd},
       1,
       1},
      {"no image handle",
       true,
       "image 1 8 8 300 set null\nimage 1 8 8 300 set done\n",
       {DisableStart, DisableEnd, CloseStart, CloseEnd, TransferError, ScanEnd},
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bound anew for each case, as the case before may have used the other function.
    if (c.extended) {
      initEx(&bound, &app, &texts);
    } else {
      init(&bound, &app, &texts);
    }
    notices.clear();
    received.clear();
    plat::ui::script::Script boxes;
    for (size_t i = 0; i < c.boxes; ++i) boxes.messageBox(plat::ui::id::Ok, "It has not inputted from TWAIN device.");
    scanWith("notice enable xferready\n" + c.images, TWAP_SCANPARAM{});
    end(owner);
    std::vector<uint32_t> all = messagesOf(notices);
    // Guards the iterator arithmetic below, which needs at least four notices.
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.begin() + 4),
              (std::vector<uint32_t>{OpenStart, OpenEnd, EnableStart, EnableEnd}));
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + 4, all.end()), c.notes);
    EXPECT_EQ(boxes.asked().size(), c.boxes);
    EXPECT_EQ(received.size(), c.imagesReceived);
    for (const Notice& n : notices) {
      if (n.message == TransferError) {
        // 0 stands for a cancelled transfer and 1 for a failed one; the case is recognised by the
        // word cancel in its script.
        EXPECT_EQ(n.wParam, c.images.find("cancel") != std::string::npos ? 0u : 1u);
      }
    }
  }
}

TEST_F(TwainAcquisition, SelectedSourceBecomesTheDefault) {
  ASSERT_TRUE(fakesource::writeScript("FakeSourceA", "identity Fake A\n"));
  // Both scripts are written before the first selection because the list shows the names from
  // their identity lines.
  ASSERT_TRUE(fakesource::writeScript("FakeSourceB", "identity Fake B\n"));
  plat::ui::script::Script choices;
  // The first selection picks Fake B and the second is cancelled, which must leave the earlier
  // choice as the default.
  choices.listItem("Fake B").listItem(std::nullopt);
  selectDS(owner);
  selectDS(owner);  // cancelled: no warning
  EXPECT_EQ(choices.asked().size(), 2u);
  EXPECT_TRUE(notices.empty());
  TWAP_SCANPARAM p{};
  // Called directly, since scanWith would replace the script of FakeSourceA. No message loop is
  // needed because the source is opened within the call.
  scan(owner, 1, &p);
  EXPECT_EQ(fakesource::recordOf("FakeSourceB", "IDENTITY OPENDS").size(), 1u);
  EXPECT_TRUE(fakesource::recordOf("FakeSourceA", "IDENTITY OPENDS").empty());
}

TEST_F(TwainAcquisition, SettingsAreReadToTheirRecordsEndOnly) {
  // The record as the last bytes before an inaccessible page: reading past
  // its 46 bytes would fault.
  long page = ::sysconf(_SC_PAGESIZE);
  void* area = ::mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(area) + page, size_t(page), PROT_NONE), 0);
  // With a page of 4096 bytes the record starts at offset 4050. That is not a multiple of 4, which
  // is allowed because the packed record has an alignment of 1.
  auto* settings = reinterpret_cast<TWAP_SCANPARAM*>(static_cast<char*>(area) + page - sizeof(TWAP_SCANPARAM));
  *settings = TWAP_SCANPARAM{};
  settings->wPageCountNego = 1;
  settings->nPageCount = 7;
  // Passed on by reference, so the library reads the record at the edge of the page and not a copy
  // elsewhere.
  scanWith("", *settings);
  EXPECT_EQ(int(bound.nPageCount), 7);
  ::munmap(area, size_t(page) * 2);
}

}  // namespace

namespace {

// With the library started and its debug log on, each operation and step
// leaves its trace line in adjunct.log, indented by call depth.
TEST_F(TwainAcquisition, TracesEveryStepIntoTheDebugLog) {
  // Loaded under the same name as in SetUp; the start made here also turns on the log for the
  // functions of the fixture.
  plat::Library adjunctLib = plat::Library::load("Adjunct.dll");
  auto start = adjunctLib.function<decltype(&CommSubRoutinesInit)>("CommSubRoutinesInit");
  auto stop = adjunctLib.function<decltype(&CommSubRoutinesExit)>("CommSubRoutinesExit");
  ASSERT_TRUE(start && stop);
  std::string config = rootPath("config/Adjunct.cfg");
  ASSERT_TRUE(plat::path::ensureFolder(plat::path::folderOf(config)));
  ASSERT_TRUE(testkit::writeFile(config, adjtest::configText("ScribeStandInFull.dll", "1")));
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, adjtest::kComponentKey, key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.setString("File I/O library path", ADJUNCT_STAND_IN_DIR), plat::registry::Result::Ok);
  ASSERT_EQ(start(config.c_str()), 1);

  TWAP_SCANPARAM p{};
  p.wPageCountNego = 1;
  p.nPageCount = 1;
  scanWith(kOneImage, p);
  // Comes before stop so that its own line still reaches the log.
  end(owner);
  stop();

  std::ifstream in(plat::path::join(plat::path::folderOf(config), "adjunct.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Cuts off the time stamp and the trailing carriage return. With the bracket at 24 and the
    // last character at 58, the text starts at 26 and is 58 - 24 - 1 = 33 long. Further tabs
    // belong to the text and are kept.
    auto tab = line.find("]\t");
    if (tab != std::string::npos) lines.push_back(line.substr(tab + 2, line.find_last_not_of('\r') - tab - 1));
  }
  std::vector<std::string> twain;
  for (const auto& l : lines) {
    if (l.find("Twain interface") != std::string::npos) twain.push_back(l);
  }
  std::vector<std::string> wanted{
      "\tTwain interface : TWAPScanImage()",
      "\t\tTwain interface : TWAPScanPageCount()",
      "\tTwain interface : TWAPProcMessage() [MSG_XFERREADY]",
      "\t\tTwain interface : TWAPTransferImage() [DG_IMAGE/DAT_IMAGEINFO/MSG_GET]",
      "\t\tTwain interface : TWAPTransferImage() [DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET]",
      "\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER]",
      "\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER -TWRC_XFERDONE-]",
      "\tTwain interface : TWAPProcMessage() [MSG_CLOSEDSREQ]",
      "\tTwain interface : TWAPProcEnd()"};
  // Compares order and depth together: TWAPScanPageCount has one tab more than TWAPScanImage
  // because it runs inside it.
  EXPECT_EQ(twain, wanted);
}

}  // namespace
