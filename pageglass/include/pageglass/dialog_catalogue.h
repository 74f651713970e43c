#pragma once
// The viewer's windows for a catalogue of the suite's dialogs, opened from
// outside the program as the program opens them: the main window over a
// page file, on the fax codec library and TONEFIT loaded once for the
// process, and the commands that show its help window, its About box and
// the progress box of a print.
#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace pageglass {

class CMainFrame;

namespace catalogue {

// Loads the libraries at the first call (the later calls answer the
// first's result); false with the reason when one is missing.
bool loadLibraries(std::string& error);

class Viewer {
 public:
  // The main window over `pageFile` (none when empty), 900 by 700 and
  // shown.  The libraries must have loaded.
  explicit Viewer(const std::string& pageFile);
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  QWidget& window();
  // Help, Contents; the help window it shows, or null.
  void showHelp();
  QWidget* helpWindow() const;
  // Help, About.
  void showAbout();
  // Prints the page file's pages on the printer `choose` sets up (false
  // cancels); the progress box stands between the bands.
  void print(std::function<bool(QPrinter&)> choose);

 private:
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace catalogue
}  // namespace pageglass
