// The viewer program in the test's process: start-up in its order with its
// failures, the document of the command line, the save question, saving
// whole, by pages and by area (checked with tiffinfo and pdfinfo), page
// turning by hand and by the timer, the bars of the run modes, the scanner
// entries of the page-adding menus, the window state written at close and
// read at the next start, and the cfg keys the program asked for.
#include <gtest/gtest.h>
#include <plat/gfx/fonts.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/menu.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <plat/unsent.h>
#include <testkit/editor_run.h>
#include <testkit/full_disk.h>
#include <testkit/pipe_wait.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>
#include <testkit/wait.h>
#include <zelcmn/annotation.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/settings.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "cfg_texts.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "main_frame.h"
#include "page_image_wnd.h"
#include "viewer_program_support.h"
#include "zelmain_test_support.h"

namespace frame_test {

using zelmain::CMainFrame;
using zelmaintest::ViewerProgram;
namespace script = plat::ui::script;
namespace mb = plat::ui::mb;
namespace id = plat::ui::id;

std::string cfgText(const std::string& program, const std::string& section, const std::string& key) {
  std::ifstream in(program + "/ZelSet.cfg", std::ios::binary);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') current = line.substr(1, line.find(']') - 1);
    else if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

int tiffPages(const std::string& path) {
  const testkit::ToolRun r = testkit::runTool({"tiffinfo", path});
  int n = 0;
  for (size_t at = r.out.find("TIFF Directory"); at != std::string::npos; at = r.out.find("TIFF Directory", at + 1))
    ++n;
  return n;
}

// Start-up binds in its order; a missing cfg file, correction, sub-routine
// or image file library ends the program with its message, a missing
// outside library only leaves its flag 0.
TEST_F(ViewerProgram, StartUpEndsOnAMissingCfgOrLibraryAndGoesOnWithoutAnOutsideOne) {
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    bool starts;
    std::string caption, text;
  } cases[] = {
      {"no cfg file", "", "", "", false, "ZelMain",
       "Not found configuration file.\nIt maybe not in the directory that application was started."},
      {"no correction library", "Dll", "ImgCtrl", "absent-Retouch.dll", false, "Viewer",
       cfgText(program_, "ErrMsgStr", "LoadRetouch")},
      {"no sub-routine library", "Dll", "CmnSub", "absent-Adjunct.dll", false, "Viewer",
       cfgText(program_, "ErrMsgStr", "LoadCmnLib_1") + "\n" + cfgText(program_, "ErrMsgStr", "LoadCmnLib_2")},
      {"no image file library", "Dll", "Scribe", "absent-Scribe.dll", false, "Viewer",
       cfgText(program_, "ErrMsgStr", "LoadScribe")},
      {"no document access library", "Dll", "FleAcs", "absent-QmbFuncLib.dll", true, "", ""},
  };
  const std::string saved = program_ + "/ZelSet.saved";
  std::filesystem::copy_file(program_ + "/ZelSet.cfg", saved);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(saved, program_ + "/ZelSet.cfg", std::filesystem::copy_options::overwrite_existing);
    if (std::string(c.section).empty()) std::filesystem::remove(program_ + "/ZelSet.cfg");
    else setCfg("ZelSet.cfg", c.section, c.key, c.value);
    script::Script s;
    if (!c.starts) s.messageBox(id::Ok);
    EXPECT_EQ(start({}), c.starts);
    const auto asked = s.asked();
    if (!c.starts) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].caption, c.caption);
      EXPECT_EQ(asked[0].text, c.text);
      EXPECT_EQ(asked[0].style, mb::Ok | mb::IconWarning);
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(app().LibraryFlags().fleAcs, 0);
      EXPECT_EQ(app().LibraryFlags().tnLib, 1);
      EXPECT_EQ(app().LibraryFlags().cmmLib, 1);
    }
    stop();
  }
}

// `ZelMain <path>` and the read-only switch from an argument list, as the
// document manager starts the viewer: the document shows at page 1 and the
// title is composed from the caption, the read-only text and the title.
TEST_F(ViewerProgram, TheDocumentOfTheArgumentsOpensAndTheTitleTellsTheMode) {
  setCfg("ZelSet.cfg", "Option", "SubCaptionAtReadOnlyMode", "Read-only");
  const std::string fax = faxDocument("Sample Fax.tif", 3);
  ASSERT_TRUE(start({fax}));
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer - [Sample Fax]");
  EXPECT_EQ(frame().PageCount(), 3u);
  EXPECT_EQ(frame().CurrentPage(), 1u);
  // The keyboard starts on the page, not in the zoom box.
  EXPECT_EQ(frame().focusWidget(), frame().PageView());
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Image | zelpsi::Page;
  ZelPageScrollGetInfo(frame().PageView(), &i);
  EXPECT_EQ(i.image, frame().Document());
  EXPECT_EQ(i.page, 1);
  ZelThumbInfo t{};
  t.flags = zelthumb::ImageList;
  ZelThumbCtrlGetInfo(frame().Thumbnails(), &t);
  EXPECT_NE(t.imageList, nullptr);
  stop();
  ASSERT_TRUE(start({"/R", fax}));
  EXPECT_EQ(app().GetRunMode(), kRunReadOnly);
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer(Read-only) - [Sample Fax]");
  stop();
  ASSERT_TRUE(start({"/R"}));
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer(Read-only)");
  EXPECT_EQ(frame().Document(), nullptr);
  stop();
  // A file the library cannot open: its message, and no document.
  const std::string junk = rootPath("junk.tif");
  std::ofstream(junk) << "not an image";
  script::Script s;
  s.messageBox(id::Ok);
  ASSERT_TRUE(start({junk}));
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].text, cfgText(program_, "ErrMsgStr", "NonSupportFile"));
  EXPECT_EQ(frame().Document(), nullptr);
  stop();
  // A picture larger than a page may be: the same message, and why on a
  // line of its own.
  testkit::TiffBuilder colour;
  colour.claimedColourPage(16000, 16000, 8);
  const std::string large = rootPath("large.tif");
  std::ofstream(large, std::ios::binary) << colour.build();
  s.messageBox(id::Ok);
  ASSERT_TRUE(start({large}));
  ASSERT_EQ(s.asked().size(), 2u);
  EXPECT_EQ(s.asked()[1].text,
            cfgText(program_, "ErrMsgStr", "NonSupportFile") +
                "\nThe picture is 16000 by 16000 dots, which take 732 MB; the viewer takes a page of "
                "at most 512 MB.");
  EXPECT_EQ(frame().Document(), nullptr);
  stop();
  // A file that is not there, or is empty, is named and told as such; a
  // PDF, whatever its name, is told as one, with what to use instead; a
  // picture cut short, as a copy that did not finish, is told as damaged.
  const std::string empty = rootPath("empty.tif");
  std::ofstream{empty};
  const std::string folder = rootPath("folder.tif"), pipe = rootPath("pipe.tif"), vpfPipe = rootPath("pipe.vpf");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(vpfPipe.c_str(), 0600), 0);
  const std::string cut = rootPath("cut.tif");
  {
    const std::string whole = testkit::readFile(faxDocument("whole.tif", 1));
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  }
  const std::string gif = rootPath("photo.tif");
  std::ofstream(gif, std::ios::binary) << std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  const std::string pdf = rootPath("minutes.tif");
  std::ofstream(pdf) << "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n";
  const struct {
    std::string path;
    std::string why;
  } faults[] = {
      {rootPath("missing.tif"), "There is no file \"" + rootPath("missing.tif") + "\"."},
      {empty, "The file \"" + empty + "\" is empty."},
      {folder, "\"" + folder + "\" is a folder, not a file."},
      {pipe, "\"" + pipe + "\" is not a file but a pipe or a device, which the viewer does not read from."},
      {vpfPipe, "\"" + vpfPipe + "\" is not a file but a pipe or a device, which the viewer does not read from."},
      {pdf, "The file \"" + pdf +
                "\" is a PDF document. The viewer saves pages as PDF but does not open PDF files: open it with a PDF "
                "reader, or open its pages saved as TIFF, JPEG, PNG or bitmap files."},
      {gif, "The file \"" + gif +
                "\" is a GIF picture, not a TIFF file whatever its name: the viewer does not read GIF pictures. Open "
                "the picture saved as a TIFF, JPEG, PNG or bitmap file."},
      {cut, "The file \"" + cut +
                "\" is damaged or cut short (as a copy or download that did not finish): its picture cannot be read "
                "whole."},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.path);
    s.messageBox(id::Ok);
    bool started = false;
    EXPECT_TRUE(testkit::endsWithoutWaitingOn(c.path, [&] { started = start({c.path}); }));
    ASSERT_TRUE(started);
    ASSERT_FALSE(s.asked().empty());
    EXPECT_EQ(s.asked().back().text, cfgText(program_, "ErrMsgStr", "NonSupportFile") + "\n" + c.why);
    EXPECT_EQ(frame().Document(), nullptr);
    stop();
  }
  // A cfg without the text of the fault tells the failure alone, and the
  // path still goes to no reader (the imaging kit's probe would wait on a
  // pipe).
  setCfg("ZelSet.cfg", "ErrMsgStr", "FileNotAFile", "");
  for (const std::string& path : {pipe, vpfPipe}) {
    SCOPED_TRACE(path);
    s.messageBox(id::Ok);
    bool started = false;
    EXPECT_TRUE(testkit::endsWithoutWaitingOn(path, [&] { started = start({path}); }));
    ASSERT_TRUE(started);
    ASSERT_FALSE(s.asked().empty());
    EXPECT_EQ(s.asked().back().text, cfgText(program_, "ErrMsgStr", "NonSupportFile"));
    stop();
  }
  // Chosen in the Open dialog, a file is told the same way.
  ASSERT_TRUE(start({}));
  for (const auto& c : faults) {
    if (c.path != empty && c.path != pdf && c.path != cut) continue;
    SCOPED_TRACE(c.path);
    s.openFile(c.path);
    s.messageBox(id::Ok);
    frame().command(32864);
    ASSERT_FALSE(s.asked().empty());
    EXPECT_EQ(s.asked().back().text, cfgText(program_, "ErrMsgStr", "NonSupportFile") + "\n" + c.why);
    EXPECT_EQ(frame().Document(), nullptr);
  }
  stop();
}

// A logout while the save question is up: no one answers it, the changes
// are kept in a new file of the unsent folder (the user's alone, a TIFF of
// both pages with the first turned), the user's own file stays as it was,
// and the viewer closes.
TEST_F(ViewerProgram, ALogoutWhileTheSaveQuestionIsUpKeepsTheChangesInACopyAndCloses) {
  const std::string first = faxDocument("first.tif", 2);
  const std::string original = testkit::readFile(first);
  ASSERT_TRUE(start({first}));
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILRotation(frame().Document(), 1, 1, &undo, nullptr), 0);
  ZelILDeleteUndoIdx(undo);
  const LoggedOut end = closeAtALogout();
  const std::string& told = end.told;
  ASSERT_EQ(end.asked, 1u) << "the question came once, and not again at the close";
  const std::string kept = testkit::theOneFileOf(plat::unsent::folder());
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(told.find("The changes to the document \"first\" were kept in " + kept), std::string::npos) << told;
  EXPECT_EQ(testkit::modeOf(kept), 0600u);
  EXPECT_EQ(testkit::readFile(first), original) << "the user's own file was written";
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", kept});
  EXPECT_NE(info.out.find("Image Width: 2287"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("TIFF Directory at offset"), info.out.rfind("TIFF Directory at offset")) << "one page";
}

// A changed document is asked about in the editing modes ("[ %s ] %s",
// Yes, No, Cancel) and given up without a question in the others.
TEST_F(ViewerProgram, TheSaveQuestionComesOnlyInTheEditingModes) {
  const std::string first = faxDocument("first.tif", 2), second = faxDocument("second.tif", 1);
  const std::string question = "[ first ] " + cfgText(program_, "NotifyMsgStr", "Close");
  auto change = [&] {
    ZelIdxInfo* undo = nullptr;
    ASSERT_EQ(ZelILRotation(frame().Document(), 1, 1, &undo, nullptr), 0);
    ZelILDeleteUndoIdx(undo);
    ASSERT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  };
  for (const char* mode : {"/Oe", ""}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(
        start(std::string(mode).empty() ? std::vector<std::string>{first} : std::vector<std::string>{mode, first}));
    change();
    ZelImgHandle* before = frame().Document();
    {
      script::Script s;
      s.messageBox(id::Cancel);
      EXPECT_EQ(frame().OpenDocumentFile(second, 1), 0);
      ASSERT_EQ(s.asked().size(), 1u);
      EXPECT_EQ(s.asked()[0].text, question);
      EXPECT_EQ(s.asked()[0].style, mb::YesNoCancel | mb::IconWarning);
    }
    EXPECT_EQ(frame().Document(), before);
    {
      script::Script s;
      s.messageBox(id::No);
      EXPECT_EQ(frame().OpenDocumentFile(second, 1), 1);
    }
    EXPECT_EQ(frame().windowTitle().toStdString(), app().AppName() + " - [second]");
    stop();
  }
  // Yes saves first: the file holds the turned page.
  ASSERT_TRUE(start({first}));
  change();
  {
    script::Script s;
    s.messageBox(id::Yes);
    EXPECT_EQ(frame().CloseDocument(), 1);
  }
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", first});
  EXPECT_NE(info.out.find("Image Width: 2287"), std::string::npos) << info.out;
  stop();
  // View mode: no question at all.
  ASSERT_TRUE(start({"/Ov", first}));
  change();
  EXPECT_EQ(frame().OpenDocumentFile(second, 1), 1);
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer View - [second]");
}

// The area of a page with unequal resolutions goes to square pixels of
// the lower one, rounded, and stays on the page.
TEST(AreaInPagePixels, RescalesTheAxisOfTheHigherResolutionAndClamps) {
  struct Case {
    RECT in;
    uint32_t x, y, w, h;
    RECT out;
  } cases[] = {
      {{10, 100, 60, 201}, 400, 200, 1000, 1000, {10, 50, 60, 101}},
      {{100, 10, 201, 60}, 200, 400, 1000, 1000, {50, 10, 101, 60}},
      {{-5, -3, 90, 80}, 200, 200, 50, 40, {0, 0, 50, 40}},
  };
  for (const Case& c : cases) {
    const RECT r = CMainFrame::AreaInPagePixels(c.in, c.x, c.y, c.w, c.h);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int32_t>({c.out.left, c.out.top, c.out.right, c.out.bottom}));
  }
}

// Save as: the whole document, the selected pages, an area; each checked
// with the independent readers.
TEST_F(ViewerProgram, SavesTheWholeDocumentTheSelectedPagesAndAnArea) {
  const std::string fax = faxDocument("fax.tif", 3);
  ASSERT_TRUE(start({fax}));
  // The save dialog starts in the folder of the document shown.
  EXPECT_EQ(plat::ui::fileDialogStartFolder(""), std::filesystem::path(fax).parent_path().string());
  const std::string whole = rootPath("whole.tif"), two = rootPath("two.pdf"), area = rootPath("area.tif");
  // The save dialog's formats for black-and-white pages: BMP, TIFF single
  // and multi-page, TIFF-FX single and multi-page, PNG, PDF, Original; for
  // one page each TIFF once.
  {
    script::Script s;
    s.saveFile(whole, 3);
    s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(id::Ok); });
    frame().command(32773);
  }
  EXPECT_EQ(tiffPages(whole), 3);
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer - [whole]");
  ZelThumbInfo sel{};
  ZelILCreateIdxInfo(&sel.selection);
  ZelILAddIdxItemToTop(sel.selection, reinterpret_cast<void*>(intptr_t(3)));
  ZelILAddIdxItemToTop(sel.selection, reinterpret_cast<void*>(intptr_t(1)));
  sel.flags = zelthumb::Selection;
  ZelThumbCtrlSetInfo(frame().Thumbnails(), &sel);
  ASSERT_EQ(ZelThumbCtrlGetSelectedPageCount(frame().Thumbnails()), 2);
  {
    script::Script s;
    s.saveFile(two, 7);
    s.dialog("PDF Options", [](script::DialogDriver& d) { d.click(id::Ok); });
    frame().command(32776);
  }
  const testkit::ToolRun pdf = testkit::runTool({"pdfinfo", two});
  EXPECT_NE(pdf.out.find("Pages:           2\n"), std::string::npos) << pdf.out << pdf.err;
  {
    script::Script s;
    s.saveFile(area, 2);
    s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(id::Ok); });
    EXPECT_EQ(frame().SaveArea(RECT{100, 200, 900, 700}), 1);
  }
  const testkit::ToolRun cut = testkit::runTool({"tiffinfo", area});
  EXPECT_NE(cut.out.find("Image Width: 800 Image Length: 500"), std::string::npos) << cut.out;
  // A cancelled dialog writes nothing and says nothing.
  {
    script::Script s;
    s.saveFile(std::nullopt);
    frame().command(32773);
    EXPECT_EQ(s.asked().size(), 1u);
  }
}

// A rectangle on the document's first page, marked changed as the page
// view marks its edits (`lineWeight` 0: the kind's own).
void addRectangle(ZelImgHandle* document, int lineWeight = 0) {
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(document, 1, &info), 0);
  ZelCreateAntInfo c{};
  ZelILGetCreateAntInfo(ZEL_ANT_RECT, &c);
  c.x1 = 100, c.y1 = 100, c.x2 = 600, c.y2 = 400;
  c.xres = c.yres = 200, c.pageWidth = 1728, c.pageHeight = 2200, c.zoom = 10000;
  c.text = c.title = "";
  if (lineWeight) c.lineWeight = lineWeight;
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info, &item, &c), 0);
  AntSetInfoChanged(info, 1);
}

// A save refused because the document's file is read-only says so, and
// the file stays as it was.
TEST_F(ViewerProgram, ASaveOfAReadOnlyFileSaysWhyItWasRefused) {
  const std::string fax = faxDocument("read-only.tif", 1);
  ASSERT_TRUE(start({fax}));
  const std::string before = testkit::readFile(fax);
  std::filesystem::permissions(fax, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  addRectangle(frame().Document());
  {
    script::Script s;
    s.messageBox(id::Ok).messageBox(id::Ok);  // the annotations drawn in; the refusal
    frame().command(32865);
    ASSERT_EQ(s.asked().size(), 2u);
    EXPECT_EQ(s.asked()[1].text, cfgText(program_, "ErrMsgStr", "SaveReadOnly"));
    EXPECT_NE(s.asked()[1].text.find("the file is read-only"), std::string::npos);
  }
  std::filesystem::permissions(fax, std::filesystem::perms::owner_all);
  EXPECT_EQ(testkit::readFile(fax), before);
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  script::Script s;
  s.messageBox(id::No);
  frame().CloseDocument();
}

// A save that runs out of room says why in the system's words, and leaves
// the document's file as it was with nothing beside it.  A file size limit
// stands in for the full disk: a write past it fails as one does there.
TEST_F(ViewerProgram, ASaveOnAFullDiskSaysWhyAndKeepsTheFile) {
  const std::string fax = faxDocument("full.tif", 2);
  ASSERT_TRUE(start({fax}));
  const std::string before = testkit::readFile(fax);
  const auto folderNames = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(fax).parent_path()))
      names.insert(e.path().filename().string());
    return names;
  };
  const std::set<std::string> namesBefore = folderNames();
  addRectangle(frame().Document(), 40);
  {
    testkit::FullDisk full(512);
    ASSERT_TRUE(full.ok());
    script::Script s;
    s.messageBox(id::Ok).messageBox(id::Ok);  // the annotations drawn in; the failure
    frame().command(32865);
    full.end();
    ASSERT_EQ(s.asked().size(), 2u);
    EXPECT_EQ(s.asked()[1].text, cfgText(program_, "ErrMsgStr", "SaveImg") + "\n" + std::strerror(ENOSPC) + ".");
  }
  EXPECT_EQ(testkit::readFile(fax), before);
  EXPECT_EQ(folderNames(), namesBefore);
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  // A later failure of another kind carries no stale reason.
  std::filesystem::permissions(fax, std::filesystem::perms::owner_read);
  {
    script::Script s;
    s.messageBox(id::Ok).messageBox(id::Ok);
    frame().command(32865);
    ASSERT_EQ(s.asked().size(), 2u);
    EXPECT_EQ(s.asked()[1].text, cfgText(program_, "ErrMsgStr", "SaveReadOnly"));
  }
  std::filesystem::permissions(fax, std::filesystem::perms::owner_all);
  script::Script s;
  s.messageBox(id::No);
  frame().CloseDocument();
}

// Save As over an Original document (the document's own file, as the
// user meets it after a first Save As) that runs out of room says why, and
// the Original document the user agreed to replace stays as it was.
TEST_F(ViewerProgram, ASaveAsOverAnOriginalOnAFullDiskKeepsTheOldOne) {
  const std::string fax = faxDocument("fax.tif", 2), pdk = rootPath("kept.pdk");
  ASSERT_TRUE(start({fax}));
  {
    script::Script s;
    s.saveFile(pdk, 8);
    frame().command(32773);
    EXPECT_EQ(s.asked().size(), 1u);
  }
  const std::string before = testkit::readFile(pdk);
  ASSERT_FALSE(before.empty());
  addRectangle(frame().Document(), 40);
  {
    testkit::FullDisk full(512);
    ASSERT_TRUE(full.ok());
    script::Script s;
    s.saveFile(pdk, 8).messageBox(id::Ok).messageBox(id::Ok);  // the replace question; the failure
    frame().command(32773);
    full.end();
    ASSERT_EQ(s.asked().size(), 3u);
    EXPECT_EQ(s.asked()[2].text, cfgText(program_, "ErrMsgStr", "SaveAsAll") + "\n" + std::strerror(ENOSPC) + ".");
  }
  EXPECT_TRUE(testkit::readFile(pdk) == before);
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  script::Script s;
  s.messageBox(id::No);
  frame().CloseDocument();
}

// A page whose document file went from the disk while it was open is told
// as a page that cannot be shown, and why.
TEST_F(ViewerProgram, APageOfADocumentGoneFromTheDiskSaysWhy) {
  const std::string fax = faxDocument("gone.tif", 12);
  ASSERT_TRUE(start({fax}));
  std::filesystem::remove(fax);
  script::Script s;
  s.messageBox(id::Ok);
  frame().GoToPage(12, 1);
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].text, cfgText(program_, "ErrMsgStr", "LoadImgFile") + "\nThere is no file \"" + fax + "\".");
}

// A file another program changed while the document was open is not saved
// over: the user is told why and the file keeps that program's change. A
// file deleted meanwhile, its later pages not yet read, is told as gone,
// and nothing takes its place.
TEST_F(ViewerProgram, ASaveOverAFileAnotherProgramChangedIsRefusedInWords) {
  const std::string other = faxDocument("other.tif", 2);
  const struct {
    const char* name;
    int pages;
    bool remove;
    const char* key;
    const char* words;
  } cases[] = {
      {"changed.tif", 1, false, "SaveChangedElsewhere", "another program changed its file"},
      {"deleted.tif", 3, true, "SaveFileGone", "its file was deleted or moved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fax = faxDocument(c.name, c.pages);
    ASSERT_TRUE(start({fax}));
    addRectangle(frame().Document());
    if (c.remove) std::filesystem::remove(fax);
    else std::filesystem::copy_file(other, fax, std::filesystem::copy_options::overwrite_existing);
    const std::string changed = c.remove ? std::string() : testkit::readFile(fax);
    {
      script::Script s;
      s.messageBox(id::Ok);
      frame().command(32865);
      ASSERT_EQ(s.asked().size(), 1u);
      EXPECT_EQ(s.asked()[0].text, cfgText(program_, "ErrMsgStr", c.key));
      EXPECT_NE(s.asked()[0].text.find(c.words), std::string::npos);
    }
    if (c.remove) EXPECT_FALSE(std::filesystem::exists(fax));
    else EXPECT_EQ(testkit::readFile(fax), changed);
    EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
    script::Script s;
    s.messageBox(id::No);
    frame().CloseDocument();
    stop();
  }
}

// A TIFF cannot keep annotations: a save draws them into its pages only
// after the user agreed (OK); Cancel keeps the file and the document as
// they were, also under the close question's Yes, and a save as in that
// type asks again; saved as an Original document they stay annotations,
// unasked.
TEST_F(ViewerProgram, AnnotationsAreDrawnIntoATiffOnlyAfterTheUserAgrees) {
  const std::string fax = faxDocument("fax.tif", 2), kept = rootPath("kept.pdk");
  ASSERT_TRUE(start({fax}));
  const std::string before = testkit::readFile(fax);
  addRectangle(frame().Document(), 8);
  ASSERT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  const std::string question = "[ fax ] " + cfgText(program_, "NotifyMsgStr", "BurnInAnnotation");
  {
    script::Script s;
    s.messageBox(id::Cancel);
    frame().command(32865);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].text, question);
    EXPECT_EQ(s.asked()[0].style, mb::OkCancel | mb::IconWarning);
  }
  {
    script::Script s;
    s.messageBox(id::Yes).messageBox(id::Cancel);
    EXPECT_EQ(frame().CloseDocument(), 0);
    EXPECT_EQ(s.asked().size(), 2u);
  }
  {
    script::Script s;
    s.saveFile(fax, 3);
    s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(id::Ok); });
    s.messageBox(id::Cancel);
    s.saveFile(std::nullopt);
    frame().command(32773);
    EXPECT_EQ(s.asked().size(), 4u);
  }
  EXPECT_EQ(testkit::readFile(fax), before);
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  {
    script::Script s;
    s.messageBox(id::Ok);
    frame().command(32865);
    EXPECT_EQ(s.asked().size(), 1u);
  }
  EXPECT_NE(testkit::readFile(fax), before);
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 0);
  {
    script::Script s;
    s.saveFile(kept, 8);
    frame().command(32773);
    EXPECT_EQ(s.asked().size(), 1u);  // the file dialog alone
  }
  ZelImgHandle* again = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx(&again, kept.c_str(), 0, "", "", nullptr), 0);
  ZelAntInfo* keptInfo = nullptr;
  int32_t items = 0;
  ASSERT_EQ(ZelILGetAntInfo(again, 1, &keptInfo), 0);
  ZelILGetAntItemCount(keptInfo, &items);
  EXPECT_EQ(items, 1);
  ZelILDeleteImgHandle(again);
}

// Next, previous, first and last; the timer turns pages forward and back
// and stops at the ends; any click stops it at once.
TEST_F(ViewerProgram, PagesTurnByHandAndByTheTimerUntilAClick) {
  const std::string fax = faxDocument("fax.tif", 3);
  ASSERT_TRUE(start({fax}));
  CMainFrame& f = frame();
  f.NextPage();
  EXPECT_EQ(f.CurrentPage(), 2u);
  f.LastPage();
  EXPECT_EQ(f.CurrentPage(), 3u);
  f.NextPage();
  EXPECT_EQ(f.CurrentPage(), 3u);
  f.FirstPage();
  f.PreviousPage();
  EXPECT_EQ(f.CurrentPage(), 1u);
  EXPECT_EQ(f.GoToPage(4, 1), 0);
  app().Settings().Reg.AutoPagerSpeed = 1;
  f.command(32880);  // forward
  EXPECT_TRUE(f.AutoPaging());
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !f.AutoPaging();
  }));
  EXPECT_EQ(f.CurrentPage(), 3u);
  f.command(32910);  // backward
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !f.AutoPaging();
  }));
  EXPECT_EQ(f.CurrentPage(), 1u);
  // A click on the page view stops it before the first tick.
  app().Settings().Reg.AutoPagerSpeed = 50;
  f.command(32880);
  ASSERT_TRUE(f.AutoPaging());
  zelmaintest::click(f.PageView(), QPoint(20, 20));
  EXPECT_FALSE(f.AutoPaging());
  EXPECT_EQ(f.CurrentPage(), 1u);
}

// On a desktop without icon themes every bar of the editing mode shows the
// suite's own pictures: no button falls back to its text and pushes the
// rest of its bar out of sight.
TEST_F(ViewerProgram, WithoutIconThemesEveryBarButtonShowsAPicture) {
  const plat::ui::OwnPicturesOnly ownPictures;
  setRegistryNumber("EditMode", 3, "Viewer Edit");
  ASSERT_TRUE(start({"/Oe"}));
  EXPECT_EQ(plat::ui::barButtonsWithoutPictures(frame()), std::vector<std::string>{});
  stop();
}

// View mode shows only the standard and page toolbars, the standard one
// without the editing buttons; the default mode lacks print image and pan.
TEST_F(ViewerProgram, TheRunModeDecidesTheBarsAndTheirButtons) {
  struct Case {
    const char* mode;
    bool antShown;
    std::vector<int> absent, present;
  } cases[] = {
      {"/Ov", false, {32865, 32869, 32870, 32871, 32789, 32790}, {32864, 32905, 32931}},
      {"/Oe", true, {}, {32865, 32871, 32905, 32931}},
      {"", true, {32905, 32931}, {32865, 32871}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Annotation mode: the drag mode would hide the annotation bar too.
    setRegistryNumber("EditMode", 3,
                      std::string(c.mode) == "/Ov"   ? "Viewer View"
                      : std::string(c.mode) == "/Oe" ? "Viewer Edit"
                                                     : "Viewer");
    ASSERT_TRUE(start(std::string(c.mode).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.mode}));
    plat::ui::ToolBar* main = frame().Bar(zelmain::kMainBar);
    EXPECT_EQ(!frame().Bar(zelmain::kAntBar)->isHidden(), c.antShown);
    EXPECT_EQ(!frame().Bar(zelmain::kImgBar)->isHidden(), c.antShown);
    EXPECT_FALSE(frame().Bar(zelmain::kPageBar)->isHidden());
    for (int id : c.absent) EXPECT_EQ(main->buttonAction(id), nullptr) << id;
    for (int id : c.present) EXPECT_NE(main->buttonAction(id), nullptr) << id;
    // The tips come from the cfg file.
    EXPECT_EQ(main->buttonTip(32864), app().Texts().GetCommandTooltip(32864));
    EXPECT_NE(main->buttonTip(32864), "");
    // Every button shows its picture from the icon themes by its standard name.
    EXPECT_TRUE(plat::ui::barButtonsWithoutPictures(frame()).empty());
    for (int b = 0; b < zelmain::kBarCount; ++b) {
      for (QAction* a : frame().Bar(zelmain::BarIndex(b))->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_FALSE(a->icon().name().isEmpty()) << b << " " << a->data().toInt();
      }
    }
    stop();
  }
}

// Only the scanners the scan settings declare stay in the page-adding
// menus, and a separator left at the end goes.
TEST_F(ViewerProgram, ThePageAddingMenusKeepOnlyTheDeclaredScanners) {
  std::ofstream(program_ + "/KvsScan.ini") << "[SCANNER]\r\nHScan=0\r\nScanlet=0\r\nTwain=1\r\n";
  ASSERT_TRUE(start({}));
  static constexpr int kSlots[] = {9, 10, 11};
  static constexpr int kIds[3][3] = {{32913, 32914, 32915}, {32917, 32918, 32919}, {32921, 32922, 32923}};
  for (int k = 0; k < 3; ++k) {
    QMenu* menu = app().Texts().GetMenuHandle(kSlots[k]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(plat::ui::findMenuItem(menu, kIds[k][0], plat::ui::By::Command), nullptr);
    EXPECT_EQ(plat::ui::findMenuItem(menu, kIds[k][1], plat::ui::By::Command), nullptr);
    EXPECT_NE(plat::ui::findMenuItem(menu, kIds[k][2], plat::ui::By::Command), nullptr);
    const int last = plat::ui::menuItemCount(menu) - 1;
    EXPECT_FALSE(plat::ui::isSeparatorAt(menu, last));
  }
  // The cfg menus are the frame's menu bar.
  EXPECT_EQ(frame().menu(0), plat::ui::subMenuAt(app().Texts().GetMenuHandle(0), 0));
}

// The window state goes into the registry at close and comes back at the
// next start: placement (no pixel lost), bars docked or floating (one
// saved off the screen comes back docked at the top), side windows.
TEST_F(ViewerProgram, TheWindowStateIsWrittenAtCloseAndReadAtTheNextStart) {
  ASSERT_TRUE(start({}));  // the first start writes the defaults
  stop();
  setRegistryNumber("ToolBarPageStyle", 1);
  setRegistryNumber("ToolBarPageLeft", uint32_t(-5));
  setRegistryNumber("ToolBarPageTop", 40);
  setRegistryNumber("ToolBarImageStyle", 4);
  setRegistryNumber("ToolBarAnnotationStyle", 1);
  setRegistryNumber("ToolBarAnnotationLeft", 300);
  setRegistryNumber("ToolBarAnnotationTop", 200);
  setRegistryNumber("EditMode", 3);
  setRegistryNumber("Left", 50), setRegistryNumber("Top", 60);
  setRegistryNumber("Width", 700), setRegistryNumber("Height", 500);
  ASSERT_TRUE(start({}));
  using Side = plat::ui::Frame::BarSide;
  EXPECT_EQ(frame().commandBarSide(frame().Bar(zelmain::kPageBar)), Side::Top);
  EXPECT_EQ(frame().commandBarSide(frame().Bar(zelmain::kImgBar)), Side::Left);
  EXPECT_EQ(frame().commandBarSide(frame().Bar(zelmain::kAntBar)), Side::Floating);
  EXPECT_EQ(frame().Bar(zelmain::kAntBar)->pos(), QPoint(300, 200));
  EXPECT_EQ(frame().geometry(), QRect(50, 60, 700, 500));
  // The user narrows the window and closes the left window.
  frame().resize(frame().width() - 40, frame().height());
  QCoreApplication::processEvents();
  const QRect narrowed = frame().geometry();
  frame().Client()->ShowLeftWnd(false);
  stop();
  EXPECT_EQ(registryNumber("ToolBarPageStyle"), 2u);
  EXPECT_EQ(registryNumber("ToolBarImageStyle"), 4u);
  EXPECT_EQ(registryNumber("ToolBarAnnotationStyle"), 1u);
  EXPECT_EQ(registryNumber("Width"), uint32_t(narrowed.width()));
  EXPECT_EQ(registryNumber("ViewMode") & 1u, 0u);
  EXPECT_EQ(registryNumber("ViewerStyle"), 0u);
  ASSERT_TRUE(start({}));
  EXPECT_EQ(frame().geometry(), narrowed);
  EXPECT_TRUE(frame().Client()->LeftWnd()->isHidden());
}

// The page view creates annotations with the default attributes of the
// settings: the cfg's text font (size 0 is the system's GUI font, never a
// font of no size), and what the user changed is kept for the next start.
TEST_F(ViewerProgram, ThePageViewCreatesWithTheSettingsDefaultsAndTheyAreKeptAtClose) {
  auto defaultsOf = [&](int32_t kind) {
    ZelDefAntInfo records[ZEL_ANT_KINDS] = {};
    ZelPageScrollInfo i{};
    i.flags = zelpsi::DefaultAntInfo;
    i.defaultAnt = records;
    ZelPageScrollGetInfo(frame().PageView(), &i);
    for (const ZelDefAntInfo& d : records)
      if (d.Kind == kind) return d;
    return ZelDefAntInfo{};
  };
  setCfg("ZelSet.cfg", "DefaultFont", "TextAnnotationFontSize", "0");
  ASSERT_TRUE(start({faxDocument("Sample Fax.tif", 1)}));
  ZelDefAntInfo text = defaultsOf(1);
  EXPECT_EQ(text.Font.lfHeight, plat::gfx::fonts::defaultGuiFont().lfHeight);
  EXPECT_STREQ(text.Font.lfFaceName, plat::gfx::fonts::defaultGuiFont().lfFaceName);
  // The user draws a thicker rectangle; the next start still has it.
  ZelDefAntInfo records[ZEL_ANT_KINDS] = {};
  ZelPageScrollInfo set{};
  set.flags = zelpsi::DefaultAntInfo;
  set.defaultAnt = records;
  ZelPageScrollGetInfo(frame().PageView(), &set);
  for (ZelDefAntInfo& d : records)
    if (d.Kind == 3) d.LineWeight = 7;
  ZelPageScrollSetInfo(frame().PageView(), &set);
  stop();
  setCfg("ZelSet.cfg", "DefaultFont", "TextAnnotationFontSize", "14");
  ASSERT_TRUE(start({}));
  EXPECT_EQ(defaultsOf(3).LineWeight, 7);
  EXPECT_EQ(defaultsOf(1).Font.lfHeight, plat::gfx::fonts::defaultGuiFont().lfHeight);  // saved, not re-read
}

// Every text list key and dialog key the frame asked for while it started,
// opened, asked and failed is in every shipped cfg file.
TEST_F(ViewerProgram, EveryKeyTheProgramAskedForIsInEveryShippedCfgFile) {
  const std::string fax = faxDocument("fax.tif", 2);
  const std::string junk = rootPath("junk.tif");
  std::ofstream(junk) << "junk";
  std::set<std::string> asked;
  for (const char* mode : {"", "/Ov"}) {
    ASSERT_TRUE(start(std::string(mode).empty() ? std::vector<std::string>{fax} : std::vector<std::string>{mode, fax}));
    script::Script s;
    s.messageBox(id::Ok).messageBox(id::No);
    frame().OpenDocumentFile(junk, 1);
    ZelIdxInfo* undo = nullptr;
    if (frame().Document() && ZelILRotation(frame().Document(), 1, 1, &undo, nullptr) == 0) ZelILDeleteUndoIdx(undo);
    frame().CloseDocument();
    // The start-up failures and the closing texts.
    app().Texts().GetErrorText("LoadRetouch", nullptr);
    app().Texts().GetErrorText("LoadCmnLib", nullptr);
    app().Texts().GetErrorText("LoadScribe", nullptr);
    app().Texts().GetErrorText("SaveStamp", nullptr);
    app().Texts().GetNoticeText("PrintCancel2", nullptr);
    for (const std::string& k : app().Texts().AskedKeys()) asked.insert(k);
    stop();
  }
  ASSERT_GT(asked.size(), 8u);
  const char* dir = std::getenv("ZELMAIN_CFG_DIR");
  for (const char* file : {"ZelSet.cfg", "LumoEdit.cfg", "LumoView.cfg", "LumoCheck.cfg", "LumoScan.cfg"}) {
    const std::vector<std::string> keys = zelmaintest::cfgKeys(std::string(dir) + "/" + file);
    const std::set<std::string> have(keys.begin(), keys.end());
    for (const std::string& k : asked) EXPECT_TRUE(have.count(k) || have.count(k + "_1")) << file << ": " << k;
  }
}

// The main window with the sample fax open, as a picture among the artefacts.
TEST_F(ViewerProgram, ScreenshotOfTheMainWindowWithTheSampleFax) {
  const std::string fax = sampleFax("SampleFax.tif");
  ASSERT_TRUE(start({fax}));
  frame().resize(1000, 760);
  QCoreApplication::processEvents();
  testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return frame().isVisible();
  });
  const std::string artefacts =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artefacts").string();
  QDir().mkpath(QString::fromStdString(artefacts));
  const QImage shot = plat::ui::renderWidget(frame());
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString(artefacts + "/zel_main_window.png")));
}

}  // namespace frame_test
