// The modem dialogue of the simulated device's direct channels.
#include <devsim/at_modem.h>

#include <cctype>

namespace devsim {

namespace {

void takeCommandBytes(AtModem& m, const std::vector<uint8_t>& block, std::string& answer) {
  for (const uint8_t byte : block) {
    if (m.connected) {
      m.data.push_back(static_cast<char>(byte));
      continue;
    }
    if (byte == '\n') continue;
    if (byte != '\r') {
      m.line.push_back(static_cast<char>(byte));
      continue;
    }
    const std::string line = m.line;
    m.line.clear();
    if (line.empty()) continue;
    m.commands.push_back(line);
    const bool at = line.size() >= 2 && std::toupper(static_cast<unsigned char>(line[0])) == 'A' &&
                    std::toupper(static_cast<unsigned char>(line[1])) == 'T';
    if (!at) {
      answer += "\r\nERROR\r\n";
    } else if (line.size() > 2 && std::toupper(static_cast<unsigned char>(line[2])) == 'D') {
      answer += "\r\nCONNECT\r\n";
      m.connected = true;
    } else {
      answer += "\r\nOK\r\n";
    }
  }
}

}  // namespace

std::shared_ptr<AtModem> ServeAtModem(FaxDevice& fax) {
  auto modem = std::make_shared<AtModem>();
  fax.with([&](FaxState& s) {
    s.channelService = [modem](const Channel&, const std::vector<uint8_t>& block, std::vector<uint8_t>& reply) {
      std::string answer;
      if (block.empty())
        ++modem->polls;
      else {
        modem->blocks.push_back(block.size());
        takeCommandBytes(*modem, block, answer);
      }
      answer += modem->offer;
      modem->offer.clear();
      reply.assign(answer.begin(), answer.end());
      return true;
    };
  });
  return modem;
}

}  // namespace devsim
