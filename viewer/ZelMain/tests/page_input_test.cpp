// Page input on a real frame: TWAIN acquisitions from the platform's
// source manager with the fake data sources (new documents with numbered
// titles, replacing and inserting pages, a source closed by its user),
// the scanner programs' stand-in started by the viewer library, the
// scanner entries the scan settings file leaves, and the checks on the
// DIBs a source delivers.
#include <devsim/chain.h>
#include <devsim/scanner.h>
#include <gtest/gtest.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>
#include <testkit/twain_app.h>
#include <testkit/twain_fake_source.h>
#include <testkit/wait.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/win32.h>
#include <zelmain/thumb_ctrl.h>

#include <QCoreApplication>
#include <QMenu>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "acquired_dib.h"
#include "cfg_texts.h"
#include "main_frame.h"
#include "page_commands.h"
#include "protocol_dib.h"
#include "viewer_program_support.h"

namespace page_input_test {

namespace fs = std::filesystem;
namespace script = plat::ui::script;
namespace id = plat::ui::id;

// The folder of the test programs and their libraries.
std::string testsFolder() { return fs::canonical("/proc/self/exe").parent_path().string(); }

class PageInput : public zelmaintest::ViewerProgram {
 protected:
  void SetUp() override {
    ViewerProgram::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"ScanEnrol", "Scanlet", "LuTwainScan"})
      fs::create_symlink(bin_ + "/" + name, program_ + "/" + name);
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\TWAIN",
                                          key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Source Folders", bin_ + "/../tests/twain_sources"), plat::registry::Result::Ok);
    pump_ = std::make_unique<plat::qt::MessagePump>();
  }
  void TearDown() override {
    if (app_ && app_->MainFrame() && app_->MainFrame()->Document()) {
      script::Script s;
      s.messageBox(id::No);
      frame().CloseDocument();
    }
    ViewerProgram::TearDown();
    pump_.reset();
  }
  // Every fake source scans these images.
  static void sheets(const std::vector<std::string>& images, const std::string& extra = "") {
    std::string text = "notice enable xferready\nnotice end closedsreq\n" + extra;
    for (const std::string& i : images) text += "image " + i + "\n";
    for (const char* source : {"FakeSourceA", "FakeSourceB"}) ASSERT_TRUE(fakesource::writeScript(source, text));
  }
  // A TWAIN command, run until the acquisition ended.
  void acquire(int command) {
    ASSERT_TRUE(frame().command(command));
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          QCoreApplication::processEvents();
          return frame().isEnabled() && frame().TwainPurpose() == -1;
        },
        std::chrono::seconds(30)));
  }
  std::string title() {
    char text[1024] = {};
    ZelILGetImgTitle(frame().Document(), text);
    return text;
  }
  // The width (or height) of each page in order.
  std::vector<int32_t> widths(bool heights = false) {
    std::vector<int32_t> out;
    for (uint32_t n = 1; n <= frame().PageCount(); ++n) {
      int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
      ZelILGetPageImageInfoFromImg(frame().Document(), int32_t(n), 1, &type, &w, &h, &x, &y, nullptr, nullptr);
      out.push_back(heights ? h : w);
    }
    return out;
  }
  void select(std::vector<uint32_t> pages) { zelmaintest::selectThumbnails(frame(), std::move(pages)); }
  // The page-edit dialog answers with every source page, or cancels.
  void answerPageEdit(int32_t result = 1) {
    zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
    hooks.pageEdit = [this, result](ZelPageEditInfo& info) {
      asked_.push_back(info);
      info.allPages = 1;
      info.result = result;
      return int32_t(0);
    };
    frame().SetPageDialogs(hooks);
  }

  std::unique_ptr<plat::qt::MessagePump> pump_;
  std::vector<ZelPageEditInfo> asked_;
};

TEST_F(PageInput, ThreeSheetsMakeANumberedDocumentWithOneUndoStep) {
  ASSERT_TRUE(start({}));
  sheets({"1 200 100 100 set done", "1 210 100 100 set done", "8 220 100 150 set done"});
  acquire(32947);
  EXPECT_EQ(widths(), (std::vector<int32_t>{200, 210, 220}));
  EXPECT_EQ(title(), "IMG_00000");
  EXPECT_TRUE(frame().NeedSaveAs());
  EXPECT_EQ(frame().CurrentPage(), 3u);
  // The first page started the document: one step takes the other two.
  EXPECT_EQ(frame().GetUndoCount(), 1u);
  frame().UndoLast();
  EXPECT_EQ(widths(), (std::vector<int32_t>{200}));
  // The next document of the frame's life continues the counter; the
  // changed one is asked about first.
  sheets({"1 230 100 100 set done"});
  script::Script s;
  s.messageBox(id::No);
  acquire(32947);
  EXPECT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(title(), "IMG_00001");
  EXPECT_EQ(widths(), (std::vector<int32_t>{230}));
  EXPECT_EQ(frame().GetUndoCount(), 0u);
}

TEST_F(PageInput, ReplacingTakesTheFirstRunOfTheSelectionAndInsertingThePageShown) {
  ASSERT_TRUE(start({numberedDocument("six.tif", 6)}));
  select({2, 3, 5});
  sheets({"24 300 80 100 set done", "24 310 80 100 set done"});
  acquire(32938);
  EXPECT_EQ(widths(), (std::vector<int32_t>{101, 300, 310, 104, 105, 106}));
  EXPECT_EQ(frame().GetUndoCount(), 1u);
  EXPECT_EQ(frame().CurrentPage(), 3u);
  // Inserted before the page shown, which keeps its number.
  frame().GoToPage(5, 1);
  sheets({"1 400 80 100 set done"});
  acquire(32937);
  EXPECT_EQ(widths(), (std::vector<int32_t>{101, 300, 310, 104, 400, 105, 106}));
  EXPECT_EQ(frame().CurrentPage(), 5u);
  frame().UndoLast();
  frame().UndoLast();
  EXPECT_EQ(widths(), (std::vector<int32_t>{101, 102, 103, 104, 105, 106}));
  // Added at the end, and a source its user closes without scanning:
  // the frame is enabled again and nothing changed.
  sheets({"1 500 80 100 set done"});
  acquire(32935);
  EXPECT_EQ(widths().back(), 500);
  for (const char* source : {"FakeSourceA", "FakeSourceB"})
    ASSERT_TRUE(fakesource::writeScript(source, "notice enable closedsreq\n"));
  acquire(32935);
  EXPECT_EQ(widths().size(), 7u);
}

// Select source opens the source manager's list; the source chosen there
// scans the next acquisitions.
TEST_F(PageInput, TheSourceChosenInTheManagersListScansNext) {
  ASSERT_TRUE(start({numberedDocument("two.tif", 2)}));
  for (const auto& [source, width] : {std::pair("FakeSourceA", 600), std::pair("FakeSourceB", 700)})
    ASSERT_TRUE(fakesource::writeScript(source, "notice enable xferready\nnotice end closedsreq\nimage 1 " +
                                                    std::to_string(width) + " 100 100 set done\n"));
  for (const auto& [name, width] : {std::pair("FakeSourceB", 700), std::pair("FakeSourceA", 600)}) {
    SCOPED_TRACE(name);
    {
      script::Script s;
      s.listItem(name);
      ASSERT_TRUE(frame().command(32936));
      ASSERT_EQ(s.asked().size(), 1u);
      EXPECT_EQ(s.asked()[0].kind, script::Kind::List);
      EXPECT_EQ(s.asked()[0].text, "FakeSourceA\nFakeSourceB");
    }
    acquire(32935);
    EXPECT_EQ(widths().back(), width);
  }
  // Cancelled: the source stays.
  script::Script s;
  s.listItem(std::nullopt);
  ASSERT_TRUE(frame().command(32936));
  acquire(32935);
  EXPECT_EQ(widths().back(), 600);
  EXPECT_TRUE(frame().isEnabled());
}

TEST_F(PageInput, TheScannerProgramIsStartedAndWhatItScannedIsAdded) {
  ASSERT_TRUE(start({numberedDocument("two.tif", 2)}));
  answerPageEdit();
  sheets({"1 200 100 100 set done", "1 210 100 100 set done"});
  ASSERT_TRUE(frame().command(32913));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(std::tuple(asked_[0].mode, asked_[0].rangeStart, asked_[0].rangeEnd), std::tuple(0, 1, 2));
  EXPECT_EQ(widths(), (std::vector<int32_t>{101, 102, 200, 210}));
  EXPECT_EQ(frame().SelectedPageNumbers(), (std::vector<uint32_t>{3, 4}));
  frame().UndoLast();
  EXPECT_EQ(widths().size(), 2u);
  // Replacing page 2 with the scanned pages.
  frame().GoToPage(2, 1);
  asked_.clear();
  ASSERT_TRUE(frame().command(32921));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(std::tuple(asked_[0].firstPage, asked_[0].lastPage), std::tuple(2, 2));
  EXPECT_EQ(widths(), (std::vector<int32_t>{101, 200, 210}));
  // A program that scans nothing ends the command without a word.
  asked_.clear();
  for (const char* source : {"FakeSourceA", "FakeSourceB"})
    ASSERT_TRUE(fakesource::writeScript(source, "notice enable closedsreq\n"));
  {
    script::Script none;
    ASSERT_TRUE(frame().command(32913));
    EXPECT_TRUE(none.asked().empty());
  }
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(widths().size(), 3u);
  // One that is not there: the error, the document as it was.
  fs::remove(program_ + "/Scanlet");
  script::Script s;
  s.messageBox(id::Ok);
  ASSERT_TRUE(frame().command(32914));
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].text, "The page could not be added.");
  EXPECT_EQ(widths().size(), 3u);
}

// Pages from an image file chosen in the open dialog, added, inserted
// after the page shown and put in its place; each command is one undo
// step.  When a source page cannot be read part-way (its file has become
// unreadable), the pages placed before it go again, the error names the
// command, and nothing is left to undo.
TEST_F(PageInput, PagesFromAFileAndARollBackWhenOneCannotBeRead) {
  const std::string source = numberedDocument("source.tif", 3, 60);
  std::string bytes;
  {
    std::ifstream in(source, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(start({numberedDocument("doc.tif", 3)}));
  const auto heights = [&] { return widths(true); };
  const std::vector<int32_t> original{80, 80, 80};
  bool failSecond = false;
  zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
  hooks.pageEdit = [&](ZelPageEditInfo& info) {
    asked_.push_back(info);
    info.allPages = 1;
    info.result = 1;
    if (failSecond) {
      // Pages 1 and 3 are read now; page 2 must be read from the file
      // later, which then holds nothing readable.
      ZelImgHandle* image = nullptr;
      EXPECT_EQ(ZelILGetImgFromMImgByPageNo(static_cast<ZelMultiImgHandle*>(info.source), 1, &image), 0);
      for (const uint32_t n : {1u, 3u}) EXPECT_FALSE(zelmain::PageDib(image, n).empty()) << n;
      ZelPageImg* page = nullptr;
      EXPECT_EQ(ZelILGetPageImg(image, 2, &page, nullptr), 0);
      ZelILClearPageImageTempFile(page);
      std::ofstream(source, std::ios::binary | std::ios::trunc) << "unreadable";
      EXPECT_EQ(std::vector<int32_t>({ZelILIsPageImgLoaded(image, 1), ZelILIsPageImgLoaded(image, 2),
                                      ZelILIsPageImgLoaded(image, 3)}),
                std::vector<int32_t>({1, 0, 1}));
    }
    return int32_t(0);
  };
  frame().SetPageDialogs(hooks);
  struct Row {
    int command;
    const char* error;
    std::vector<int32_t> done;
  } rows[] = {
      {32912, "AddPage", {80, 80, 80, 60, 60, 60}},
      {32916, "InsertPage", {80, 80, 60, 60, 60, 80}},
      {32920, "SwitchPage", {80, 60, 60, 60, 80}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    frame().GoToPage(2, 1);
    failSecond = false;
    asked_.clear();
    {
      script::Script s;
      s.openFile(source);
      ASSERT_TRUE(frame().command(r.command));
      ASSERT_EQ(s.asked().size(), 1u) << "the open dialog alone";
      EXPECT_EQ(s.asked()[0].kind, script::Kind::OpenFile);
    }
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(std::tuple(asked_[0].rangeStart, asked_[0].rangeEnd), std::tuple(1, 3));
    EXPECT_EQ(heights(), r.done);
    EXPECT_EQ(frame().GetUndoCount(), 1u);
    frame().UndoLast();
    ASSERT_EQ(heights(), original);

    failSecond = true;
    std::string error;
    app().Texts().GetErrorText(r.error, &error);
    script::Script s;
    s.openFile(source).messageBox(id::Ok);
    ASSERT_TRUE(frame().command(r.command));
    ASSERT_EQ(s.asked().size(), 2u);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.asked()[1].text, error);
    EXPECT_EQ(heights(), original);
    EXPECT_EQ(frame().GetUndoCount(), 0u);
    EXPECT_FALSE(frame().TrashHasPages());
    std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A cancelled open dialog: nothing asked further, nothing changed.
  script::Script s;
  s.openFile(std::nullopt);
  asked_.clear();
  ASSERT_TRUE(frame().command(32912));
  EXPECT_EQ(s.asked().size(), 1u);
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(heights(), original);
}

TEST_F(PageInput, TheScanSettingsFileKeepsOnlyTheScannersItDeclares) {
  std::ofstream(program_ + "/KvsScan.ini") << "[SCANNER]\r\nHScan=1\r\nScanlet=0\r\nTwain=0\r\n";
  ASSERT_TRUE(start({}));
  const auto commandsBeside = [&](int known) {
    std::vector<int> out;
    for (int i = 0; QMenu* m = frame().menu(i); ++i) {
      QMenu* holder = nullptr;
      if (plat::ui::menuItemPosition(m, known, plat::ui::By::Command, &holder) < 0 || !holder) continue;
      for (int pos = 0; pos < plat::ui::menuItemCount(holder); ++pos)
        out.push_back(plat::ui::menuItemCommand(holder, pos));
      break;
    }
    return out;
  };
  for (const auto& [file, scanner] : {std::pair(32912, 32913), std::pair(32916, 32917), std::pair(32920, 32921)}) {
    const std::vector<int> items = commandsBeside(file);
    EXPECT_NE(std::find(items.begin(), items.end(), scanner), items.end()) << file;
    for (const int absent : {scanner + 1, scanner + 2})
      EXPECT_EQ(std::find(items.begin(), items.end(), absent), items.end()) << absent;
  }
}

// The suite's own TWAIN source with the simulated scanner behind it (its
// scanner host started by the source, the stand-in panel scanning without
// a user): three sheets from the feeder by 32947 make one new document of
// three pages with one undo step; the next acquisition is the next title.
TEST_F(PageInput, ThreeSheetsFromTheSuitesSourceAndTheSimulatedScanner) {
  devsim::ScanSetup feeder;
  feeder.width = 160;
  feeder.height = 120;
  feeder.pages = 3;
  feeder.runningPolls = 0;
  devsim::DeviceChain chain;
  devsim::ChainOptions o;
  o.portName = "COM9";
  o.faults = "any direct\n";
  o.profile.extendedItems = devsim::scannerCapabilityItems();
  o.beforeStart = [&](devsim::Device& d) { devsim::installScanner(d, feeder); };
  // The device stack is installed from the build's program folder.
  ::setenv("NORVALENT_PROGRAM_DIR", bin_.c_str(), 1);
  const bool started = chain.start(root(), o);
  ::setenv("NORVALENT_PROGRAM_DIR", program_.c_str(), 1);
  ASSERT_TRUE(started) << chain.error();
  plat::registry::Key driver;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        "SOFTWARE\\RQTN\\Norvalent-QLS\\QLS Scanner", driver),
            plat::registry::Result::Ok);
  driver.setString("Directory Path", chain.installed.folder);
  const std::string panel = chain.folder("Operface.so");
  ::unlink(panel.c_str());
  ASSERT_EQ(::symlink((testsFolder() + "/OperfaceStandIn.so").c_str(), panel.c_str()), 0);
  // The suite's source is the only one the manager finds.
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\TWAIN",
                                        key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.setString("Source Folders", bin_), plat::registry::Result::Ok);

  // A first session sets the frame of the sheets at 300 dots per inch,
  // which the scanner host keeps for the viewer's session.
  {
    testkit::TwainApp app;
    ASSERT_TRUE(app.openManager());
    ASSERT_TRUE(app.findSource("QLS Scanner"));
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    const auto set = [&](TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
      TW_CAPABILITY c{cap, TWON_ONEVALUE, twGlobalAlloc(sizeof(TW_ONEVALUE))};
      auto* one = static_cast<TW_ONEVALUE*>(c.hContainer);
      one->ItemType = type;
      one->Item = value;
      const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
      twGlobalFree(c.hContainer);
      return rc;
    };
    ASSERT_EQ(set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
    ASSERT_EQ(set(ICAP_XRESOLUTION, TWTY_FIX32, twFix32Bits({300, 0})), TWRC_SUCCESS);
    ASSERT_EQ(set(ICAP_YRESOLUTION, TWTY_FIX32, twFix32Bits({300, 0})), TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    // A quarter pixel more, so that the fixed-point edges truncate to the sheet.
    layout.Frame.Right = twFloatToFix32((160 + 0.25f) / 300);
    layout.Frame.Bottom = twFloatToFix32((120 + 0.25f) / 300);
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
  }
  // The panel's user presses Scan when it opens, and closes it when the
  // scan is done.
  struct PanelScript {
    PanelScript() { ::setenv("OPERFACE_STANDIN_POST", "OperfaceOpenUI:0x4C8,OperfaceSuccessReq:0x4CA", 1); }
    ~PanelScript() { ::unsetenv("OPERFACE_STANDIN_POST"); }
  } pressed;
  ASSERT_TRUE(start({}));
  acquire(32947);
  EXPECT_EQ(frame().PageCount(), 3u);
  EXPECT_EQ(widths(), (std::vector<int32_t>{160, 160, 160}));
  EXPECT_EQ(widths(true), (std::vector<int32_t>{120, 120, 120}));
  EXPECT_EQ(title(), "IMG_00000");
  EXPECT_TRUE(frame().NeedSaveAs());
  EXPECT_EQ(frame().GetUndoCount(), 1u);
  frame().UndoLast();
  EXPECT_EQ(frame().PageCount(), 1u) << "the first sheet made the document";
  script::Script s;
  s.messageBox(id::No);
  acquire(32947);
  EXPECT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(title(), "IMG_00001");
  EXPECT_EQ(frame().PageCount(), 3u);
  chain.stop();
}

// The DIBs a source delivers: the block as it is when it is the library's
// layout, a copy in that layout otherwise, nothing when it is not sound.
TEST(AcquiredDib, HeaderTableAndRowsAreCheckedAgainstTheBlock) {
  const auto dib = [](int32_t width, int32_t height, uint16_t bits, uint32_t used, size_t extra = 0) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width, h.biHeight = height, h.biPlanes = 1, h.biBitCount = bits, h.biClrUsed = used;
    const uint32_t entries = used ? used : bits <= 8 ? 1u << bits : 0;
    const size_t stride = (size_t(width > 0 ? width : 0) * bits + 31) / 32 * 4;
    std::vector<uint8_t> out(sizeof h + 4 * entries + stride * size_t(height < 0 ? -height : height) + extra, 0);
    std::memcpy(out.data(), &h, sizeof h);
    for (size_t i = 0; i < 4 * entries; ++i) out[sizeof h + i] = uint8_t(i);
    for (size_t i = sizeof h + 4 * entries; i < out.size(); ++i) out[i] = uint8_t(i * 7);
    return out;
  };
  std::vector<uint8_t> copy;
  const std::vector<uint8_t> plain = dib(17, 5, 1, 0);
  EXPECT_EQ(zelmain::UsableDib(plain.data(), plain.size(), copy), plain.data());
  EXPECT_EQ(zelmain::UsableDib(plain.data(), plain.size() - 1, copy), nullptr);
  // Two table entries of eight bits, top-down: the whole table, bottom-up.
  const std::vector<uint8_t> short8 = dib(3, -2, 8, 2);
  const auto* made = static_cast<const uint8_t*>(zelmain::UsableDib(short8.data(), short8.size(), copy));
  ASSERT_EQ(made, copy.data());
  ASSERT_EQ(copy.size(), 40u + 1024 + 2 * 4);
  BITMAPINFOHEADER h{};
  std::memcpy(&h, made, sizeof h);
  EXPECT_EQ(std::tuple(h.biHeight, h.biClrUsed), std::tuple(2, 0u));
  EXPECT_EQ(std::vector<uint8_t>(made + 40, made + 48), std::vector<uint8_t>(short8.begin() + 40, short8.begin() + 48));
  EXPECT_EQ(made[48], 0);
  // The rows swapped: the block's last row is the copy's first.
  EXPECT_EQ(std::vector<uint8_t>(made + 1064, made + 1068), std::vector<uint8_t>(short8.begin() + 52, short8.begin() + 56));
  struct Bad {
    const char* what;
    std::vector<uint8_t> block;
  };
  std::vector<Bad> bad = {{"no width", dib(0, 5, 1, 0)},       {"no height", dib(4, 0, 1, 0)},
                          {"32 bits", dib(4, 4, 32, 0)},      {"too many entries", dib(4, 4, 1, 3)},
                          {"wider than a page", dib(70000, 1, 1, 0)}};
  std::vector<uint8_t> big = dib(8, 8, 24, 0);
  reinterpret_cast<BITMAPINFOHEADER*>(big.data())->biSize = uint32_t(big.size() + 1);
  bad.push_back({"header past the block", big});
  std::vector<uint8_t> rle = dib(8, 8, 8, 0);
  reinterpret_cast<BITMAPINFOHEADER*>(rle.data())->biCompression = 1;
  bad.push_back({"compressed", rle});
  for (const Bad& b : bad) EXPECT_EQ(zelmain::UsableDib(b.block.data(), b.block.size(), copy), nullptr) << b.what;
  EXPECT_EQ(zelmain::UsableDib(nullptr, 100, copy), nullptr);
  EXPECT_EQ(zelmain::UsableDib(plain.data(), 39, copy), nullptr);
}

}  // namespace page_input_test
