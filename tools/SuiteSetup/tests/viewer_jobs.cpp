// The first jobs of the document manager and the two viewers.
#include "first_jobs.h"

#include <plat/path.h>

namespace programs {

// The document manager's first job on its first start: the three-page
// sample fax that the installer named, a document on the Desktop of its
// own folder.
bool sampleOnDesktop(Suite& suite, Job&) {
  const std::string document = suite.folder("Paperdesk/Desktop/doc0's1");
  return plat::path::exists(document + ".pdk") && plat::path::exists(document + ".00003.tif");
}

namespace {

bool windowShowsPage(Suite& suite, const std::string& title) {
  const std::string ids = suite.display().xdotool({"search", "--onlyvisible", "--name", title}).out;
  return !ids.empty() && suite.showsPage(ids.substr(0, ids.find('\n')));
}

}  // namespace

// The image viewer's first job: the sample fax it was given, its first
// page drawn in the window.
bool viewerShowsPage(Suite& suite, Job&) { return windowShowsPage(suite, "Viewer - \\[SampleFax\\]"); }

// The codec test viewer's first job: the file it was given read through
// the fax codecs, one page of three drawn.
bool codecViewerShowsPage(Suite& suite, Job&) {
  return windowShowsPage(suite, "SampleFax.tif - Page Information = 1 / 3");
}

}  // namespace programs
