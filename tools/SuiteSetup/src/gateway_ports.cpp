// The gateway database's ports, for its server and for the clients of this
// machine, and the server's address: a fresh install serves the machine
// itself only, until the user opens it to the network ("ListenAddress"
// empty, or an address of the machine).
#include "steps.h"

#include <charconv>

namespace suitesetup {

namespace {

constexpr const char* kServerKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Server";
constexpr const char* kClientKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Client";
constexpr uint16_t kRequestPort = 5001;
constexpr uint16_t kReplyPort = 5002;

bool portNumber(std::string_view text, uint16_t& port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFFFF) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// The given ports replace the earlier ones; without them a value the key
// lacks is written.
void writePorts(const plat::registry::Key& key, const Options& options) {
  if (options.gatewayRequestPort != 0) {
    key.setDword("RequestPort", options.gatewayRequestPort);
    key.setDword("ReplyPort", options.gatewayReplyPort);
  } else {
    chooseDword(key, "RequestPort", kRequestPort);
    chooseDword(key, "ReplyPort", kReplyPort);
  }
}

}  // namespace

bool gatewayPortsOption(const std::string& text, Options& options) {
  const size_t comma = text.find(',');
  uint16_t request = 0, reply = 0;
  if (comma == std::string::npos || !portNumber(std::string_view(text).substr(0, comma), request) ||
      !portNumber(std::string_view(text).substr(comma + 1), reply) || request == reply)
    return false;
  options.gatewayRequestPort = request;
  options.gatewayReplyPort = reply;
  return true;
}

bool installGatewayPorts(const Options& options, Installation& out) {
  plat::registry::Key server, client;
  // A server set up before this installer chose an address keeps serving
  // every address, as it did.  A key without values is not one: a run
  // stopped after making it left it, and the address is written first, so
  // that a run stopped after that keeps the machine's own address.
  const bool earlierServer =
      plat::registry::Key::open(plat::registry::Hive::LocalMachine, kServerKey, server) == plat::registry::Result::Ok &&
      hasValues(server);
  if (!machineKey(kServerKey, server, out) || !machineKey(kClientKey, client, out)) return false;
  chooseString(server, "ListenAddress", earlierServer ? "" : "127.0.0.1");
  writePorts(server, options);
  writePorts(client, options);
  uint32_t request = 0, reply = 0;
  std::string address;
  server.queryDword("RequestPort", request);
  server.queryDword("ReplyPort", reply);
  server.queryString("ListenAddress", address);
  out.report.push_back("Gateway database: ports " + std::to_string(request) + " and " + std::to_string(reply) +
                       (address.empty() ? ", served to the network" : ", served on " + address));
  return true;
}

}  // namespace suitesetup
