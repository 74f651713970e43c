#pragma once
// The documents the area makes from outside: image files of any format the
// library reads (File > Open, the start request, drops and pastes), files
// that are no image (attached, with pages through the capture printer when
// asked), image buffers in memory and TWAIN acquisitions; part of the
// area's view half (CPaperdeskViewPane), whose methods of the same names
// forward here.  Each import makes one document with its tile and row; a
// failure deletes the document and its number again.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/types.h>
#include <plat/global_memory.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace paperdesk {

struct TwainAcquisition;

class CPaperdeskViewPane;
struct ImageFileFacts;

class DocumentImports {
 public:
  explicit DocumentImports(CPaperdeskViewPane& pane) : pane_(pane) {}
  DocumentImports(const DocumentImports&) = delete;
  DocumentImports& operator=(const DocumentImports&) = delete;

  int ImportDocumentFromSpecificationFile(const std::string& path, int showProgress, DocumentNo* made,
                                          int convertApplicationFile, int pageFileFlag, int attachOnly);
  int ImportDocumentFromFile();
  int ImportDocumentFromApplicationFile(const std::string& path, int convert, float from, float to, int showResult);
  DocumentNo importImageInformation(uint8_t* information, uint32_t type, const OriginalDataInformation* originalData);
  int ImportDocumentFromImageInformation(plat::memory::Global information, int type, DocumentNo* made);
  int ImportDocumentFromTwain(TwainAcquisition* scan);
  // "'<path>'" and the import's failure text, with the system's words for
  // why on a line of their own when the import of that file left any.
  std::string importFailedText(const std::string& path) const;
  // The last tile of the area shown and focused.
  void showLastTile();

 private:
  // The imports' new tiles: one in the next slot bound to the open folder
  // (none past the area's last slot); kept (a row, a free place, selected);
  // or dropped again with its document and number.
  CFdrDocCtrl* newTileInNextSlot(DocumentNo document);
  void keepNewTile(CFdrDocCtrl& tile);
  void dropNewTile(CFdrDocCtrl* tile, DocumentNo document);
  void openCurrentFolder();
  void showImportFailure(const std::string& path);
  // One warning box naming every file that could not be taken in.
  void showImportFailures(const std::vector<std::string>& paths);
  int importApplicationFile(const std::string& path, bool convert, float from, float to);
  int importAttachedFilesOfOriginal(const std::string& path, float from, float to);
  DocumentNo importImageFile(const std::string& path, const ImageFileFacts& facts, uint8_t pageFileFlag,
                             bool showProgress, float& percent, float share);
  // Keeps the system's words for why the import of `path` failed (the file
  // layer's last error, or the size of a picture refused as too large), when
  // there are any, for the failure's box.
  void noteFailureReason(const std::string& path);
  bool storeScannedImage(TwainAcquisition& scan);
  bool joinScannedDocuments(TwainAcquisition& scan);

  CPaperdeskViewPane& pane_;
  // Why the files named at the next failure's box failed, where known.
  std::map<std::string, std::string> failureReasons_;
};

}  // namespace paperdesk
