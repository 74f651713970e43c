// The fault plan's text format and the device profile.
#include <devsim/device.h>

#include <plat/bytes.h>
#include <plat/profile.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace devsim {

namespace {

// True only when the whole word is a decimal number that fits 32 bits: "", "-1", "+5", "12x" and
// "4294967296" all fail. After "12x" out already holds 12, so callers must look at the result
// before they use it.
bool parseNumber(const std::string& word, uint32_t& out) {
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && p == word.data() + word.size();
}

// Actions and whether they take a count and a time.
struct ActionShape {
  const char* name;
  // A count may be left out, and FaultRule's own default then stands; a time in ms must be given.
  bool count;
  bool ms;
};
// With both, the count comes first: "pieces 3 50" is count 3 and 50 ms. An action added here is
// accepted by the parser, but has an effect only where code looks for its name.
constexpr ActionShape kActions[] = {
    {"nak", true, false},      {"silent", true, false},      {"can", false, false},
    {"ack-only", true, false}, {"badsum", true, false},      {"pieces", true, true},
    {"late-ack", false, true}, {"late-answer", false, true}, {"unplug", false, false},
    {"enq", false, false},     {"direct", false, false},     {"sleep", false, true},
    {"takes", false, true},    {"result", true, false},      {"outcome-at-end", false, false},
    {"error", true, false},    {"pages", true, false},       {"other-job", true, false},
    {"free", true, false},
};

// Reads a comma-separated list and silently drops what is not a 16-bit decimal number: "1, 70000,
// x, 3" gives 1 and 3.
std::vector<uint16_t> numberList(const std::string& text) {
  std::vector<uint16_t> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    uint32_t v = 0;
    const std::string t = std::string(plat::profile::unquote(item));
    size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    // A blank item has no first character to cut from, so it is skipped before b and e are used.
    if (b == std::string::npos) continue;
    if (parseNumber(t.substr(b, e - b + 1), v) && v <= 0xFFFF) out.push_back(static_cast<uint16_t>(v));
  }
  return out;
}

}  // namespace

// Lines are added as they are read, so on failure out holds the rules before the bad line and
// error names that line.
bool FaultPlan::parse(const std::string& text, FaultPlan& out, std::string& error) {
  out.rules.clear();
  std::stringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in an error matches the file.
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::stringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    FaultRule rule;
    // Index of the next word not yet read; each part below moves it past what it took.
    size_t i = 0;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (w[0] == "any") {
      rule.select = FaultRule::Select::Any;
      i = 1;
    } else if ((w[0] == "frame" || w[0] == "code") && w.size() > 1) {
      rule.select = w[0] == "frame" ? FaultRule::Select::Frame : FaultRule::Select::Code;
      if (!parseNumber(w[1], rule.which)) return fail("not a number: " + w[1]);
      i = 2;
      // "code 40 from 3 unplug" sets which to 40 and from to 3 and leaves i at 4, on the action.
      // Frames count from 1, so 0 is refused.
      if (rule.select == FaultRule::Select::Code && i + 1 < w.size() && w[i] == "from") {
        if (!parseNumber(w[i + 1], rule.from) || rule.from == 0) return fail("bad frame after from: " + w[i + 1]);
        i += 2;
      }
    } else if (w[0] == "number" && w.size() > 1) {
      rule.select = FaultRule::Select::Number;
      // Kept as text, because MemorySend looks for it inside the dialled number.
      rule.dialled = w[1];
      i = 2;
    } else {
      return fail("expected \"frame N\", \"code N\", \"number DIGITS\" or \"any\"");
    }
    if (i >= w.size()) return fail("no action");
    rule.action = w[i++];
    const ActionShape* shape = nullptr;
    for (const ActionShape& a : kActions)
      if (rule.action == a.name) shape = &a;
    if (!shape) return fail("unknown action: " + rule.action);
    if (shape->count && i < w.size() && !parseNumber(w[i++], rule.count)) return fail("bad count");
    if (shape->ms) {
      if (i >= w.size() || !parseNumber(w[i++], rule.ms)) return fail("missing milliseconds");
    }
    // Catches a count given to an action without one, such as "any unplug 3".
    if (i != w.size()) return fail("unexpected words after the action");
    // FaxDevice relies on this check: for a number rule it takes every action other than "result"
    // as "pages".
    if (rule.select == FaultRule::Select::Number && rule.action != "result" && rule.action != "pages")
      return fail("a number takes only \"result N\" or \"pages K\"");
    out.rules.push_back(rule);
  }
  return true;
}

// An unreadable path leaves out untouched; an empty file is a valid plan without rules.
bool FaultPlan::load(const std::string& path, FaultPlan& out, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream s;
  s << f.rdbuf();
  return parse(s.str(), out, error);
}

bool DeviceProfile::load(const std::string& path, DeviceProfile& out, std::string& error) {
  // Opened only to learn whether the file can be read; the values below are fetched by path.
  std::ifstream f(path);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  // Starts from the defaults, so a key missing from the file does not keep a value out had before.
  out = DeviceProfile{};
  if (auto v = plat::profile::value("Device", "Name", path)) out.name = std::string(plat::profile::unquote(*v));
  out.bufferKilobytes = static_cast<uint16_t>(plat::profile::getInt("Device", "BufferKilobytes", 32, path));
  if (auto v = plat::profile::value("Device", "DownloadWords", path)) {
    const std::vector<uint16_t> words = numberList(*v);
    // With fewer than three words the rest keep their defaults; extra words are ignored.
    for (size_t i = 0; i < 3 && i < words.size(); ++i) out.downloadWords[i] = words[i];
  }
  if (auto v = plat::profile::value("Device", "Commands", path)) out.commands = numberList(*v);
  if (auto v = plat::profile::value("Extended", "Items", path)) {
    out.extendedItems.clear();
    std::stringstream in(*v);
    // Bytes are hex without a prefix, parted by white space: "1F" is taken, "0x1F" and "1FF" are
    // refused.
    for (std::string byte; in >> byte;) {
      unsigned value = 0;
      auto [p, ec] = std::from_chars(byte.data(), byte.data() + byte.size(), value, 16);
      if (ec != std::errc() || p != byte.data() + byte.size() || value > 0xFF) {
        error = "Items: not a hex byte: " + byte;
        return false;
      }
      out.extendedItems.push_back(static_cast<uint8_t>(value));
    }
  }
  return true;
}

std::vector<uint8_t> DeviceProfile::localCapabilities() const {
  // Words at 22, 24, 26 (sent on by MemoryDownload), the buffer size in
  // kilobytes at 38, the count of command entries at 40, the entries from
  // 42, then the name with a length byte.
  std::vector<uint8_t> p(42, 0);
  plat::bytes::putLe16(&p[22], downloadWords[0]);
  plat::bytes::putLe16(&p[24], downloadWords[1]);
  plat::bytes::putLe16(&p[26], downloadWords[2]);
  plat::bytes::putLe16(&p[38], bufferKilobytes);
  // The count is a single byte, so at most 255 commands are sent. The loop runs to the stored
  // count, which keeps count and entries in step. Two commands and the name "AB" make 42 + 4 + 1 +
  // 2 = 49 bytes.
  p[40] = static_cast<uint8_t>(std::min<size_t>(commands.size(), 255));
  for (size_t i = 0; i < p[40]; ++i) plat::bytes::appendLe16(p, commands[i]);
  const size_t n = std::min<size_t>(name.size(), 255);
  p.push_back(static_cast<uint8_t>(n));
  p.insert(p.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
  return p;
}

}  // namespace devsim
