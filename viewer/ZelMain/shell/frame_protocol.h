#pragma once
// The frame's side of the viewer command protocol: the document operations
// that the DDE service and the window messages 12024 to 12030 share, the
// messages themselves (for the viewer library's page-list window in this
// process, with the temporary document they open), and the DDE service.
#include <cstdint>
#include <memory>
#include <string>

namespace zelmain {

class CMainFrame;
class CZelDdeServer;
struct TmpDocument;

class FrameProtocol {
 public:
  explicit FrameProtocol(CMainFrame& frame);
  ~FrameProtocol();
  FrameProtocol(const FrameProtocol&) = delete;
  FrameProtocol& operator=(const FrameProtocol&) = delete;

  // The messages 12024 to 12030, answered only when their sender is this process.
  void Register();
  // The DDE service under the application's service name; the frame is
  // whole without it (another viewer may hold the name).
  void StartServer(const std::string& appName);

  // The document operations: 1 done, 0 refused or failed.
  int OpenDocumentFromText(const std::string& text, uint32_t page);
  int CloseDocument();
  uint32_t PageCount() const;
  uint32_t CurrentPageNo() const;
  int GoToPage(int64_t page);

  CMainFrame& Frame() const { return frame_; }
  CZelDdeServer* Server() const { return dde_.get(); }
  const TmpDocument* Temporary() const { return tmp_.get(); }

 private:
  CMainFrame& frame_;
  std::unique_ptr<CZelDdeServer> dde_;
  std::unique_ptr<TmpDocument> tmp_;  // the temporary document of the messages
};

}  // namespace zelmain
