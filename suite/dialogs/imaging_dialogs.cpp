// The image libraries' dialogs: the common sub-routine library's print,
// print setup and sending-place dialogs, started from the Adjunct.cfg the
// suite ships, and the file library's write options with its Scribe.cfg.
#include <adjunct/adjunct.h>
#include <adjunct/print.h>
#include <plat/spool_dc.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>
#include <testkit/program_folder.h>
#include <testkit/suite_root.h>

#include <unistd.h>

#include <QPushButton>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "catalog.h"
#include "dialogs.h"
#include "modal_walk.h"
#include <adjunct/pluginbar/bar_state.h>
#include <adjunct/pluginbar/place_dialog.h>
#include <adjunct/pluginbar/setup_dialog.h>

namespace {

using suite::Listed;
using suite::Opens;
namespace pb = adjunct::pluginbar;

// The library started over a program folder of its own (the shipped
// configuration files, links to the build's libraries) with a printer to
// print on, and an owner window; ended again with the object.
struct Adjunct {
  Adjunct() {
    for (const auto& e : std::filesystem::directory_iterator(testkit::buildProgramFolder())) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".so") || name == "Scribe.cfg") (void)::symlink(e.path().c_str(), folder.at(name).c_str());
    }
    std::filesystem::copy_file(testkit::buildProgramFolder() + "/Adjunct.cfg", folder.at("Adjunct.cfg"));
    plat::spool::FilePrinter printer;
    printer.name = "Office";
    printer.output = folder.at("office.pdf");
    plat::spool::addFilePrinter(printer);
    plat::spool::setDefaultPrinter("Office");
    started = CommSubRoutinesInit(folder.at("Adjunct.cfg").c_str()) == 1;
    EXPECT_TRUE(started) << "the common sub-routine library did not start";
    handle = plat::ui::attachWindowHandle(&owner, "SuiteDialogOwner");
  }
  ~Adjunct() {
    plat::ui::detachWindowHandle(&owner);
    if (started) CommSubRoutinesExit();
  }
  testkit::TempFolder folder;
  bool started = false;
  QWidget owner;
  plat::message::HWND handle = 0;
};

// The system print dialog the library opens for a range kind (1 pages, 3
// the selected page), shown for real rather than answered by the script.
void openPrint(uint8_t kind, uint32_t from, uint32_t to) {
  Adjunct adjunct;
  plat::ui::script::Script script;
  script.show();
  PrintRtnOpenPrintDialog(adjunct.handle, kind, 12, &from, &to);
}
const Listed kPrintPages{"Adjunct/Print", Opens{[] { openPrint(1, 2, 5); }}};
const Listed kPrintSelected{"Adjunct/Print selected page", Opens{[] { openPrint(3, 0, 0); }}};
const Listed kPrintSetup{"Adjunct/Print setup", Opens{[] {
  Adjunct adjunct;
  PrintRtnOpenPrintSetupDialog(adjunct.handle);
}}};

// The bar's setup list, and its sending-place dialog with the detail group
// closed and open, with two and three rows of types.
const Listed kSendingPlaces{"Adjunct/Sending places", Opens{[] {
  Adjunct adjunct;
  pb::SetupDialog d(&adjunct.owner);
  d.DoModal();
}}};
const Listed kSendingPlace{"Adjunct/Sending place", suite::Walks{[](const suite::Check& check) {
  Adjunct adjunct;
  for (bool threeRows : {false, true}) {
    pb::barState().settings.faxGatewayButton = threeRows;
    pb::SendingPlaceDialog d(&adjunct.owner, pb::PlaceMode::Add, pb::barState().table.count);
    d.show();
    const std::string rows = threeRows ? "three rows" : "two rows";
    check(rows, d);
    d.toggleDetail();
    check(rows + ", detail", d);
    d.reject();
  }
  pb::barState().settings.faxGatewayButton = false;
}}};

// The file library's frame with the shipped configuration.
scribe::Frame& scribeFrame() {
  static scribe::Frame* frame = [] {
    auto* f = new scribe::Frame;  // lives as long as the test program
    EXPECT_TRUE(scribe::fioReadCfgFile(testkit::buildProgramFolder() + "/Scribe.cfg", f->config));
    return f;
  }();
  return *frame;
}

// The file library's Save As of two colour pages and its Open, shown for
// real: the toolkit's file chooser with the library's formats.
const Listed kScribeSave{"Scribe/Save As", Opens{[] {
  plat::ui::script::Script script;
  script.show();
  std::vector<ScribeOpenParam> pages(2);
  for (ScribeOpenParam& p : pages) {
    p = ScribeOpenParam{};
    p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p.PgImgInfo.dwBpp = 24;
    p.PgImgInfo.dwImgType = 6;
  }
  std::strcpy(pages[0].szFileName, "Invoice.tif");
  ScribeSaveDlgParam request{};
  std::strcpy(request.szTitle, "Save As");
  request.dwNumPages = 2;
  scribe::selectSaveName(scribeFrame(), request, pages.data());
}}};
const Listed kScribeOpen{"Scribe/Open", Opens{[] {
  plat::ui::script::Script script;
  script.show();
  std::vector<ScribeOpenParam> files(8);
  for (ScribeOpenParam& f : files) f = ScribeOpenParam{};
  ScribeOpenDlgParam request{};
  std::strcpy(request.szTitle, "Open");
  request.dwMaxFiles = 8;
  scribe::selectOpenName(scribeFrame(), request, files.data());
}}};

const Listed kScribeBitmap{"Scribe/Bitmap options", Opens{[] {
  uint8_t setting = 0;
  scribe::runBitmapOptions(scribeFrame(), setting);
}}};
const Listed kScribeTiff{"Scribe/TIFF options", Opens{[] {
  uint8_t setting = 7, quality = 50;
  scribe::runTiffOptions(scribeFrame(), setting, quality, 0xFFFFFFFFu);
}}};
const Listed kScribeTiffFx{"Scribe/TIFF-FX options", Opens{[] {
  uint8_t setting = 0;
  scribe::runTiffFxOptions(scribeFrame(), setting);
}}};
const Listed kScribeJpeg{"Scribe/JPEG options", Opens{[] {
  uint8_t quality = 50;
  scribe::runJpegOptions(scribeFrame(), quality);
}}};
const Listed kScribePdf{"Scribe/PDF options", Opens{[] {
  uint8_t setting = 0, quality = 50;
  scribe::runPdfOptions(scribeFrame(), setting, quality);
}}};

}  // namespace
