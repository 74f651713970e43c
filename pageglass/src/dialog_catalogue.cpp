// The viewer's windows opened for the suite's catalogue of dialogs.
#include <pageglass/dialog_catalogue.h>

#include <QApplication>
#include <QPrinter>

#include "codec.h"
#include "commands.h"
#include "frame.h"

namespace pageglass::catalogue {

namespace {

// Loaded once, as in the program, and kept to the end of the process.
struct Loaded {
  Libraries libraries;
  bool ok = false;
  std::string error;
};

const Loaded& loaded() {
  static const Loaded* once = [] {
    auto* l = new Loaded;
    l->ok = l->libraries.load(l->error);
    return l;
  }();
  return *once;
}

}  // namespace

bool loadLibraries(std::string& error) {
  if (!loaded().ok) error = loaded().error;
  return loaded().ok;
}

Viewer::Viewer(const std::string& pageFile)
    : frame_(std::make_unique<CMainFrame>(loaded().libraries.codec(), loaded().libraries.toneFit(), pageFile)) {
  frame_->resize(900, 700);
  frame_->show();
  QApplication::processEvents();
}

Viewer::~Viewer() = default;

QWidget& Viewer::window() { return *frame_; }

void Viewer::showHelp() { frame_->command(cmd::HelpContents); }

QWidget* Viewer::helpWindow() const { return frame_->helpWindow(); }

void Viewer::showAbout() { frame_->command(cmd::VersionInformation); }

void Viewer::print(std::function<bool(QPrinter&)> choose) {
  frame_->view().setPrinterChooser(std::move(choose));
  frame_->view().PrintPages();
}

}  // namespace pageglass::catalogue
