// The frame's side of the viewer command protocol: the document
// operations, the messages 12024 to 12030 and the start of the DDE service.
#include "frame_protocol.h"

#include <plat/message.h>
#include <plat/text.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <cstring>
#include <unistd.h>

#include "command_protocol.h"
#include "dde_server.h"
#include "main_frame.h"
#include "protocol_dib.h"

namespace zelmain {

namespace {

// The buffer the viewer library's page-list window passes with 12030.
constexpr size_t kCommandTextReply = 264;
constexpr ThumbSize kFrameTmpThumb{120, 120};

enum ProtocolMessage : uint32_t {
  kMsgOpen = 12024,
  kMsgOpenTmp = 12025,
  kMsgPageCount = 12026,
  kMsgGoToPage = 12027,
  kMsgThumb = 12028,
  kMsgThumbTmp = 12029,
  kMsgCommandText = 12030,
};

// The messages carry pointers into the sender's memory: only the viewer's
// own process may send them.
bool fromThisProcess() { return plat::message::messageSenderProcessId() == uint32_t(::getpid()); }

// A new shareable zero-filled block with the DIB, or null.
void* dibBlock(const std::vector<uint8_t>& dib) {
  if (dib.empty()) return nullptr;
  void* block = iiGlobalAlloc(dib.size());
  if (block) std::memcpy(block, dib.data(), dib.size());
  return block;
}

}  // namespace

FrameProtocol::FrameProtocol(CMainFrame& frame) : frame_(frame) {}

FrameProtocol::~FrameProtocol() = default;

int FrameProtocol::OpenDocumentFromText(const std::string& text, uint32_t page) {
  CZelMainApp* app = CZelMainApp::Current();
  if (!app) return 0;
  app->ParseViewerCommandLine(text);
  std::string path = app->GetDocumentPath();
  // A path the file system cannot hold is refused rather than cut to
  // another name.
  if (path.size() > 263) return 0;
  return frame_.OpenDocumentFile(path, page);
}

int FrameProtocol::CloseDocument() { return frame_.CloseDocument(); }

uint32_t FrameProtocol::PageCount() const { return frame_.Document() ? frame_.PageCount() : 0; }

uint32_t FrameProtocol::CurrentPageNo() const { return frame_.Document() ? frame_.CurrentPage() : 0; }

int FrameProtocol::GoToPage(int64_t page) {
  if (page < 1 || page > int64_t(PageCount())) return 0;
  frame_.GoToPage(uint32_t(page), 1);
  return 1;
}

void FrameProtocol::StartServer(const std::string& appName) {
  CZelMainApp* app = CZelMainApp::Current();
  if (!app) return;
  dde_ = std::make_unique<CZelDdeServer>();
  // The frame is whole without the service: another viewer may hold the name.
  if (!dde_->Start(this, app->GetDdeServiceName(appName))) dde_.reset();
}

void FrameProtocol::Register() {
  tmp_ = std::make_unique<TmpDocument>();
  frame_.onMessage(kMsgOpen, [this](uint64_t w, int64_t l) -> int64_t {
    auto* count = reinterpret_cast<uint32_t*>(intptr_t(l));
    if (!fromThisProcess() || !w || frame_.PluginRunning()) return -1;
    if (OpenDocumentFromText(reinterpret_cast<const char*>(uintptr_t(w)), 1) != 1) return -1;
    if (count) *count = PageCount();
    return 0;
  });
  frame_.onMessage(kMsgOpenTmp, [this](uint64_t w, int64_t l) -> int64_t {
    auto* count = reinterpret_cast<uint32_t*>(intptr_t(l));
    if (!fromThisProcess() || !w) return -1;
    if (const int32_t r = tmp_->Open(reinterpret_cast<const char*>(uintptr_t(w)), 0)) return r;
    if (count) *count = tmp_->PageCount();
    return 0;
  });
  frame_.onMessage(kMsgPageCount, [this](uint64_t, int64_t l) -> int64_t {
    auto* count = reinterpret_cast<uint32_t*>(intptr_t(l));
    if (!fromThisProcess() || frame_.PluginRunning()) return -1;
    if (count) *count = PageCount();
    return 0;
  });
  frame_.onMessage(kMsgGoToPage, [this](uint64_t, int64_t l) -> int64_t {
    if (!fromThisProcess() || frame_.PluginRunning()) return -1;
    return GoToPage(l) == 1 ? 0 : -1;
  });
  const auto thumb = [this](bool temporary) {
    return [this, temporary](uint64_t w, int64_t l) -> int64_t {
      auto* out = reinterpret_cast<void**>(intptr_t(l));
      if (!fromThisProcess() || !out) return -1;
      *out = nullptr;
      if (!temporary && frame_.PluginRunning()) return -1;
      const uint32_t count = temporary ? tmp_->PageCount() : PageCount();
      if (w < 1 || w > count) return -1;
      ZelImgHandle* image = temporary ? tmp_->image : frame_.Document();
      const ThumbSize usual = frame_.ThumbnailSize();
      *out = dibBlock(ThumbnailDib(image, uint32_t(w), temporary ? kFrameTmpThumb : usual, usual));
      return *out ? 0 : -1;
    };
  };
  frame_.onMessage(kMsgThumb, thumb(false));
  frame_.onMessage(kMsgThumbTmp, thumb(true));
  frame_.onMessage(kMsgCommandText, [](uint64_t, int64_t l) -> int64_t {
    if (!fromThisProcess() || !l) return -1;
    // The caller's buffer holds 264 bytes: a longer text is cut there, at a
    // character boundary.
    const CZelMainApp* app = CZelMainApp::Current();
    plat::text::copyToBuffer(reinterpret_cast<char*>(intptr_t(l)), kCommandTextReply,
                             app ? app->GetCommandText() : std::string());
    return 0;
  });
}

}  // namespace zelmain
