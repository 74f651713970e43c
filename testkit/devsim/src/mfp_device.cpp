// The simulated device's "@MFP" text commands on its direct channels.
#include <devsim/mfp_device.h>

#include <mfp/command_block.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace devsim {

namespace {

constexpr std::string_view kUel = "\x1b%-12345X";
constexpr std::string_view kCrLf = "\r\n";

// Formats 14, 15 and 16 open with the code 0x80000000 and sub-kind 1 to 3.
bool mfpChannel(const Channel& c) {
  const std::vector<uint8_t>& p = c.openParams;
  return p.size() >= 6 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0x80 && p[4] >= 1 && p[4] <= 3 && p[5] == 0;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The words of a command line, split at blanks.
std::vector<std::string> wordsOf(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The value of KEY= among the words (keys without regard to case).
std::string valueOf(const std::vector<std::string>& words, std::string_view key) {
  const std::string prefix = std::string(key) + "=";
  for (const std::string& w : words)
    if (w.size() >= prefix.size() && upper(w.substr(0, prefix.size())) == prefix) return w.substr(prefix.size());
  return {};
}

const std::string& nameOf(const std::string& name) { return name; }
template <class Value>
const std::string& nameOf(const std::pair<const std::string, Value>& entry) {
  return entry.first;
}

// The entry of a map or set under a name, without regard to case.
template <class Container>
auto findName(Container& c, const std::string& name) {
  const std::string wanted = upper(name);
  return std::find_if(c.begin(), c.end(), [&](const auto& e) { return upper(nameOf(e)) == wanted; });
}

template <class Map>
std::string listLines(const Map& m) {
  std::string out;
  for (const auto& [name, content] : m) out += "OBJ=" + name + " SIZE=" + std::to_string(content.size()) + "\r\n";
  return out;
}

}  // namespace

uint16_t DeviceErrorForStatus(int32_t status) {
  static constexpr std::pair<int32_t, uint16_t> kCodes[] = {
      {-1, 16},    {-2, 19},    {-3, 17},    {-4, 10},    {-5, 1034},  {-6, 1035},  {-7, 1039},  {-8, 1046},
      {-9, 1047},  {-10, 1041}, {-11, 71},   {-12, 1033}, {-14, 1003}, {-15, 32},   {-16, 1040}, {-17, 73},
      {-18, 70},   {-19, 1022}, {-20, 999},  {-21, 130},  {-22, 131},  {-23, 132},  {-24, 1}};
  for (const auto& [s, code] : kCodes)
    if (s == status) return code;
  return 0;
}

void MfpDevice::refuseOpens(int32_t status, uint32_t times) {
  const uint16_t code = DeviceErrorForStatus(status);
  fax_.with([&](FaxState& s) { s.fail(mfp::DirectChOpen, code, 0, times); });
}

void MfpDevice::allowOpens() {
  fax_.with([](FaxState& s) {
    s.errors.erase(std::remove_if(s.errors.begin(), s.errors.end(),
                                  [](const ErrorRule& r) { return r.code == mfp::DirectChOpen; }),
                   s.errors.end());
  });
}

bool MfpDevice::take(std::string& input, Command& command) {
  if (input.compare(0, kUel.size(), kUel) != 0) {
    // Noise before a command: the device waits for the next UEL.
    if (input.size() < kUel.size() && kUel.compare(0, input.size(), input) == 0) return false;
    const size_t next = input.find('\x1b', 1);
    input.erase(0, next == std::string::npos ? input.size() : next);
    return !input.empty() && take(input, command);
  }
  const size_t lineEnd = input.find(kCrLf, kUel.size());
  if (lineEnd == std::string::npos) return false;
  command.line = input.substr(kUel.size(), lineEnd - kUel.size());
  command.words = wordsOf(command.line);
  const size_t rest = lineEnd + kCrLf.size();
  const bool download = command.words.size() > 1 && upper(command.words[1]) == "DOWNLOADDATA";
  if (download && upper(valueOf(command.words, "ATTR")) == "BINARY") {
    // DATALEN=n, CR LF and n bytes, without a closing UEL.
    const size_t headerEnd = input.find(kCrLf, rest);
    if (headerEnd == std::string::npos) return false;
    const std::string header = input.substr(rest, headerEnd - rest);
    const std::string digits = header.size() > 8 && upper(header.substr(0, 8)) == "DATALEN=" ? header.substr(8) : "";
    command.bad = digits.empty() || digits.size() > 9 ||
                  !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!command.bad) {
      const size_t length = std::stoul(digits);
      const size_t dataAt = headerEnd + kCrLf.size();
      if (input.size() - dataAt < length) return false;
      command.body = input.substr(dataAt, length);
    }
  } else {
    const size_t closing = input.find(kUel, rest);
    if (closing == std::string::npos) return false;
    command.body = input.substr(rest, closing - rest);
  }
  input.clear();
  return true;
}

std::string MfpDevice::answer(const Command& command) {
  MfpDeviceState& s = state_;
  const std::vector<std::string>& words = command.words;
  const std::string& line = command.line;
  const std::string verb = words.size() > 1 && upper(words[0]) == "@MFP" ? upper(words[1]) : std::string();
  const std::string attr = upper(valueOf(words, "ATTR"));
  const std::string object = valueOf(words, "OBJ");
  auto text = [&](const std::string& body) { return line + std::string(kCrLf) + body + "\f"; };
  auto code = [&](const std::string& c) { return text("CODE=" + c + "\r\n"); };
  const std::string name = verb == "LISTPRINT" && words.size() == 3 ? words[2] : object;
  if (auto forced = findName(s.objectCodes, name); !name.empty() && forced != s.objectCodes.end())
    return code(forced->second);

  if (command.bad) return code(kMfpBadCommandCode);
  if (verb == "INFO" && words.size() == 3) {
    const std::string what = upper(words[2]);
    if (what == "ID") return text(s.idLines);
    if (what == "STATUS") return text(s.statusLines);
    if (what == "PAGECOUNT") return text(s.pageCountLines);
    return code("UNDEF");
  }
  if (verb == "UPLOADDATA" && attr == "TEXT" && !object.empty()) {
    auto o = findName(s.textObjects, object);
    return o == s.textObjects.end() ? code("UNDEF") : text("CODE=M0000\r\n" + o->second);
  }
  if (verb == "UPLOADDATA" && attr == "TEXT") {
    const std::string ext = upper(valueOf(words, "EXT"));
    if (ext == "CFG") return text("CODE=M0000\r\n" + (s.textListLines.empty() ? listLines(s.textObjects) : s.textListLines));
    if (ext == "BIN")
      return text("CODE=M0000\r\n" + (s.binaryListLines.empty() ? listLines(s.binaryObjects) : s.binaryListLines));
    return code(kMfpBadCommandCode);
  }
  if (verb == "UPLOADDATA" && attr == "BINARY") {
    auto o = findName(s.binaryObjects, object);
    if (o == s.binaryObjects.end()) return code("UNDEF");
    std::string reply = line + "\r\nCODE=M0000\r\nDATALEN=" + std::to_string(o->second.size()) + "\r\n";
    return reply.append(o->second.begin(), o->second.end());
  }
  if (verb == "DOWNLOADDATA" && !object.empty() && (attr == "TEXT" || attr == "BINARY")) {
    if (attr == "TEXT") {
      auto o = findName(s.textObjects, object);
      (o != s.textObjects.end() ? o->second : s.textObjects[object]) = command.body;
    } else {
      auto o = findName(s.binaryObjects, object);
      (o != s.binaryObjects.end() ? o->second : s.binaryObjects[object]).assign(command.body.begin(),
                                                                              command.body.end());
    }
    return code("M0000");
  }
  if (verb == "LISTPRINT" && words.size() == 3) {
    if (findName(s.printLists, name) == s.printLists.end()) return code("UNDEF");
    s.printed.push_back(name);
    return code("M0000");
  }
  return code(kMfpBadCommandCode);
}

bool MfpDevice::serve(const Channel& channel, const std::vector<uint8_t>& block, std::vector<uint8_t>& reply) {
  if (!mfpChannel(channel)) return false;
  std::lock_guard<std::mutex> g(lock_);
  Exchange& x = exchanges_[&channel];
  if (!block.empty()) {
    if (x.input.empty()) {  // a new command: what is left of the last reply goes
      x.output.clear();
      x.given = 0;
    }
    x.input.append(block.begin(), block.end());
    Command command;
    if (take(x.input, command)) {
      state_.commands.push_back(command.line);
      auto raw = state_.rawReplies.find(command.line);
      x.output = raw != state_.rawReplies.end() ? raw->second : answer(command);
      x.given = 0;
      x.readyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(state_.replyDelayMs);
    }
  }
  reply.clear();
  if (x.given < x.output.size() && std::chrono::steady_clock::now() >= x.readyAt) {
    const size_t chunk = std::max<size_t>(
        state_.chunkBytes != 0 ? std::min(state_.chunkBytes, bufferBytes_) : bufferBytes_, 3);
    const size_t left = x.output.size() - x.given;
    size_t n = std::min(chunk, left);
    // No read of a reply is one byte long: a lone last byte goes with the
    // read before it.
    if (left - n == 1) --n;
    reply.assign(x.output.begin() + static_cast<std::ptrdiff_t>(x.given),
                 x.output.begin() + static_cast<std::ptrdiff_t>(x.given + n));
    x.given += n;
  }
  if (x.input.empty() && x.given >= x.output.size()) exchanges_.erase(&channel);
  return true;
}

std::shared_ptr<MfpDevice> ServeMfpDevice(FaxDevice& fax, const DeviceProfile& profile) {
  auto device = std::make_shared<MfpDevice>(fax, size_t{profile.bufferKilobytes} * 1024);
  fax.with([&](FaxState& s) {
    // Channels of other formats go on to the service that was there.
    s.channelService = [device, other = s.channelService](const Channel& c, const std::vector<uint8_t>& block,
                                                          std::vector<uint8_t>& reply) {
      return device->serve(c, block, reply) || (other && other(c, block, reply));
    };
  });
  return device;
}

}  // namespace devsim
