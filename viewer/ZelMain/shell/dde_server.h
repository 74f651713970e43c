#pragma once
// The viewer's DDE service: topics "ZelCommand" and "System" (the same
// behaviour), pokes that open, close and turn documents, requests for page
// counts, the current page, page and thumbnail DIBs and the command text,
// and the execute string.  Advise links are accepted (the window layer's
// server keeps them) and never sent data.  The document operations are the frame protocol's;
// the server keeps its own temporary document.
#include <plat/dde.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_protocol.h"

namespace zelmain {

class FrameProtocol;

class CZelDdeServer {
 public:
  CZelDdeServer();
  ~CZelDdeServer();
  CZelDdeServer(const CZelDdeServer&) = delete;
  CZelDdeServer& operator=(const CZelDdeServer&) = delete;
  // The one server of the process, null before one was made.
  static CZelDdeServer* Current();

  // Registers the service for the frame's protocol; false when it cannot be made.
  bool Start(FrameProtocol* owner, const std::string& service);
  plat::message::HWND Handle() const { return server_.handle(); }
  const TmpDocument& Temporary() const { return tmp_; }

  // The transactions, as the service's window hands them over.
  std::optional<std::vector<uint8_t>> Request(const std::string& item);
  bool Poke(const std::string& item, const std::vector<uint8_t>& data);
  bool Execute(const std::string& command);

 private:
  FrameProtocol* owner_ = nullptr;
  plat::dde::Server server_;
  TmpDocument tmp_;
};

}  // namespace zelmain
