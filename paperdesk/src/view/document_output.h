#pragma once
// The selected documents given out of the suite, part of the area's view
// half (CPaperdeskViewPane), whose methods of the same names hand on here:
// printed as one job and sent to a sending place of the plug-in bar
// (print_send.cpp), and written into image files, each whole or removed
// (export_files.cpp).
#include <scribe/records.h>

#include <cstdint>
#include <vector>

namespace paperdesk {

class CFdrDocCtrl;
class CPaperdeskViewPane;

class DocumentOutput {
 public:
  explicit DocumentOutput(CPaperdeskViewPane& pane) : pane_(pane) {}
  DocumentOutput(const DocumentOutput&) = delete;
  DocumentOutput& operator=(const DocumentOutput&) = delete;

  int PrintSelectedFolderDocument();
  int SendingToPluginApplicationSelectedFolderDocument(uint32_t index);
  int ExportDocumentToFile();

 private:
  void writeDocument(CFdrDocCtrl& tile, uint8_t* info, std::vector<ScribeOpenParam>& entries);

  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
