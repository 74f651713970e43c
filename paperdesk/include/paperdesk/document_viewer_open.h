#pragma once
// Opening one document in the viewer program, part of its tile
// (CFdrDocCtrl): the viewer named by the "Viewer" setting is started from
// an argument list with the image file's path as one argument; while it
// runs the document is marked open (in a shared folder an open record
// tells other users who has it) and the document area waits for its end.
// When it ends the tile re-reads what the viewer wrote.
#include <memory>
#include <string>
#include <vector>

namespace plat::process {
class Process;
}

namespace paperdesk {

class CFdrDocCtrl;
struct DocumentInformation;

class DocumentViewerOpen {
 public:
  explicit DocumentViewerOpen(CFdrDocCtrl& tile);
  ~DocumentViewerOpen();
  DocumentViewerOpen(const DocumentViewerOpen&) = delete;
  DocumentViewerOpen& operator=(const DocumentViewerOpen&) = delete;

  // Opens the document in the "Viewer" program and has the document area
  // wait for its end.
  int DocumentOpenByViewer();
  // The start itself; 1 only when the editable viewer was started
  // (`viewerProcess` then holds it).
  int ExecuteViewer();
  // The viewer ended: the open record removed and the document re-read.
  int DocumentCloseOfViewer();
  int ReflectDocumentViewerUpdated();
  // Brings the record in line with the image file (pages, figures, name).
  int UpdateControl(bool showProgress, bool onlyInView, bool reread);
  // The open state of a document handed to another program; the flag after.
  int SetOpenStatus(bool open, bool keepRecord);
  int IsDocumentInUse();
  int GetDocumentOpenUser(std::string& computer, std::string& user);
  // The last started viewer, until the document area takes it.
  plat::process::Process& viewerProcess();

 private:
  void showOpenFailure();
  bool readForViewer(const DocumentInformation& r, bool askMissing);
  bool startViewer(const std::vector<std::string>& arguments, const std::string& folder);

  CFdrDocCtrl& tile_;
  int viewerResult_ = 0;
  std::unique_ptr<plat::process::Process> viewer_;
};

}  // namespace paperdesk
