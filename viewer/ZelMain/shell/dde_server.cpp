// The viewer's DDE service over the window layer's DDE server.
#include "dde_server.h"

#include <plat/text.h>
#include <zelcmn/settings.h>

#include <cstring>

#include "frame_protocol.h"
#include "main_frame.h"
#include "protocol_dib.h"

namespace zelmain {

namespace {

// Serves DDE transactions for one frame by passing them to its FrameProtocol. Start must run
// first: it stores the owner, creates the service with the execute handler, then sets the request,
// poke and busy callbacks. Until an owner is set, Request, Poke and Execute refuse their input.
// Items whose names end in Tmp work on the server's own temporary document, the others on the
// frame's document or the application's command text.
CZelDdeServer* current = nullptr;

const char* const kTopics[] = {"ZelCommand", "System"};
// The temporary document's thumbnails.
constexpr ThumbSize kTmpThumb{120, 120};

// DDE counts travel as four bytes, lowest first, whatever the machine's order: 258 becomes 2, 1,
// 0, 0.
std::vector<uint8_t> countData(uint32_t n) {
  std::vector<uint8_t> out(4);
  for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(n >> (8 * i));
  return out;
}

// An empty DIB means none could be made, so the request is answered with no data instead of an
// empty block.
std::optional<std::vector<uint8_t>> dibData(std::vector<uint8_t> dib) {
  if (dib.empty()) return std::nullopt;
  return dib;
}

}  // namespace

CZelDdeServer::CZelDdeServer() { current = this; }

// Clears the pointer only while it still names this server; if a later one was constructed
// meanwhile, Current() keeps returning that one.
CZelDdeServer::~CZelDdeServer() {
  if (current == this) current = nullptr;
}

CZelDdeServer* CZelDdeServer::Current() { return current; }

bool CZelDdeServer::Start(FrameProtocol* owner, const std::string& service) {
  // Stored before the name is checked, so the transactions can be called directly even when no
  // service is registered.
  owner_ = owner;
  if (service.empty()) return false;
  if (!server_.create(service, std::vector<std::string>(std::begin(kTopics), std::end(kTopics)),
                      [this](const std::string& command) { return Execute(command); }))
    return false;
  server_.onRequest([this](const std::string& item, uint32_t) { return Request(item); });
  server_.onPoke([this](const std::string& item, uint32_t, const std::vector<uint8_t>& data) { return Poke(item, data); });
  // While a plug-in holds the document nothing is answered from it.
  server_.setBusy([this] { return owner_ && owner_->Frame().PluginRunning(); });
  return true;
}

std::optional<std::vector<uint8_t>> CZelDdeServer::Request(const std::string& item) {
  if (!owner_) return std::nullopt;
  using plat::text::iequals;
  if (iequals(item, "GetTotalPageCount")) return countData(owner_->PageCount());
  if (iequals(item, "GetCurrentPageNo")) return countData(owner_->CurrentPageNo());
  if (iequals(item, "GetTotalPageCountTmp")) return countData(tmp_.PageCount());
  if (iequals(item, "GetImagePath")) {
    const std::string text = CZelMainApp::Current() ? CZelMainApp::Current()->GetCommandText() : std::string();
    // The terminating zero is part of the reply; an empty text is therefore sent as one byte.
    return std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
  }
  const std::optional<PageItem> p = ParsePageItem(item);
  if (!p || p->page < 0) return std::nullopt;
  const ThumbSize usual = owner_->Frame().ThumbnailSize();
  if (p->name == "GetPageDib" || p->name == "GetThumbDib") {
    // Page 0 in the item stands for the current page. If the current page is 0 as well, the next
    // test refuses the request.
    const uint32_t page = p->page == 0 ? owner_->CurrentPageNo() : uint32_t(p->page);
    if (page == 0 || page > owner_->PageCount()) return std::nullopt;
    return dibData(p->name == "GetPageDib" ? PageDib(owner_->Frame().Document(), page)
                                           : ThumbnailDib(owner_->Frame().Document(), page, usual, usual));
  }
  // The temporary document has no current page, so 0 means its first. With a page count of 0, page
  // 1 fails the test below.
  const uint32_t page = p->page == 0 ? 1 : uint32_t(p->page);
  if (page > tmp_.PageCount()) return std::nullopt;
  return dibData(p->name == "GetPageDibTmp" ? PageDib(tmp_.image, page) : ThumbnailDib(tmp_.image, page, kTmpThumb, usual));
}

bool CZelDdeServer::Poke(const std::string& item, const std::vector<uint8_t>& data) {
  if (!owner_) return false;
  const std::string text(plat::text::terminatedText(reinterpret_cast<const char*>(data.data()), data.size()));
  using plat::text::iequals;
  // The protocol's calls report success as 1, the temporary document's Open as 0.
  if (iequals(item, "OpenImage")) return owner_->OpenDocumentFromText(text, 1) == 1;
  if (iequals(item, "CloseImage")) return owner_->CloseDocument() == 1;
  if (iequals(item, "SetCurrentPageNo")) return owner_->GoToPage(DecimalOf(text)) == 1;
  if (iequals(item, "OpenTmpImage")) return tmp_.Open(text, 1) == 0;
  return false;
}

// True means that the string was parsed and an owner is set, not that its commands worked: they
// run in order, their results are ignored, and unknown names are skipped.
bool CZelDdeServer::Execute(const std::string& command) {
  const std::optional<std::vector<ExecuteCommand>> list = ParseExecuteString(command);
  if (!list || !owner_) return false;
  using plat::text::iequals;
  for (const ExecuteCommand& c : *list) {
    if (iequals(c.name, "OpenImage")) {
      if (const std::optional<std::string> path = QuotedText(c.argument)) owner_->OpenDocumentFromText(*path, 1);
    } else if (iequals(c.name, "CloseImage")) {
      owner_->CloseDocument();
    } else if (iequals(c.name, "SetCurrentPageNo")) {
      owner_->GoToPage(DecimalOf(c.argument));
    }
  }
  return true;
}

}  // namespace zelmain
