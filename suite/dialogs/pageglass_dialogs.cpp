// The codec test viewer's windows: its help window, its About box and the
// progress box of a print, from its frame over a page file.
#include <pageglass/dialog_catalogue.h>
#include <testkit/pages.h>
#include <libtiff_files.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QPrinter>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include "catalog.h"
#include "modal_walk.h"

namespace {

using suite::Listed;

// The viewer's frame, shown, over a page file of one page when `pages`.
struct Viewer {
  explicit Viewer(bool pages = false) {
    std::string error;
    if (!pageglass::catalogue::loadLibraries(error)) ADD_FAILURE() << error;
    if (pages) {
      reference::LibtiffSpec spec;
      spec.compression = 4;
      EXPECT_TRUE(reference::writeWithLibtiff(
          folder.at("doc.tif"), {testkit::textPage({1728, 1100}, 1)}, spec));
    }
    frame = std::make_unique<pageglass::catalogue::Viewer>(pages ? folder.at("doc.tif") : "");
  }
  testkit::TempFolder folder;
  std::unique_ptr<pageglass::catalogue::Viewer> frame;
};

const Listed kHelp{"PageGlass/Help", suite::Walks{[](const suite::Check& check) {
  Viewer viewer;
  viewer.frame->showHelp();
  if (QWidget* help = viewer.frame->helpWindow()) check("", *help);
  else ADD_FAILURE() << "no help window";
}}};

const Listed kAboutBox{"PageGlass/About", suite::Opens{[] {
  Viewer viewer;
  viewer.frame->showAbout();
}}};

// The progress box, checked between the bands of a print into a file.
const Listed kPrintProgress{"PageGlass/Printing", suite::Walks{[](const suite::Check& check) {
  Viewer viewer(true);
  auto choose = [&viewer](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(viewer.folder.at("doc.pdf")));
    return true;
  };
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (seen || !w->isVisible() || w->objectName() != "PRINTDLGBOX") continue;
      seen = true;
      check("", *w);
    }
  });
  poll.start(0);
  viewer.frame->print(choose);
  EXPECT_TRUE(seen) << "the progress box was not shown";
}}};

}  // namespace
