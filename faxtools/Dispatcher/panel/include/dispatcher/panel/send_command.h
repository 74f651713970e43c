#pragma once
// The send command: the recipients, the cover sheet and the document TIFF
// turned into rows of the send queue with their job TIFFs and device job
// files, each row released once its files are whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dispatcher {

class SendPanel;
struct SendPanelControls;
class Startup;

class SendCommand {
 public:
  SendCommand(Startup& startup, SendPanel& panel);

  // SendFax: a row of the send queue per recipient (one set for a broadcast).
  void sendFax();
  // DeleteCoverWorkFiles, DeleteDocumentWorkFiles.
  void deleteCoverWorkFiles();
  void deleteDocumentWorkFiles();
  // The pause between the queue's retries (tests record it); none: a sleep.
  std::function<void(int ms)> retryPause;

 private:
  bool drawCoverSheet(size_t row);
  // The pages of `source` fitted to the fax width into `fitted` and
  // converted to the resolution `code` into `converted`; false, with the
  // full-disk box or `failLabel`'s, when either failed.
  bool fitAndConvert(const std::string& fitted, const std::string& source, uint32_t pages,
                     const std::string& converted, int32_t code, const char* failLabel, const char* failCaption);
  bool convertCoverSheet(int32_t code);
  // The box of pages that could not be written into the common folder (a
  // full disk).
  void tellPagesNotWritten();
  // Message61 for a send that queued only some rows, naming those queued;
  // with Message63 when the disk filled up.
  void tellPartlyQueued(const std::vector<std::string>& names, bool diskFull);

  Startup& startup_;
  SendPanel& panel_;
  SendPanelControls& c_;
};

}  // namespace dispatcher
