#include <jobstream/jobstream.h>
#include <plat/bytes.h>

namespace jobstream {
namespace {

// A digit of a template pair; only the first character of a pair is
// range-checked, so anything above '9' counts as one of A to F.
uint8_t hexDigitValue(char c) {
  const auto u = static_cast<uint8_t>(c);
  if (u >= 'a' && u <= 'f') return static_cast<uint8_t>(u - 'a' + 10);
  if (u <= '9') return static_cast<uint8_t>(u - '0');
  return static_cast<uint8_t>(u - 0x37);
}

uint8_t pairValue(char high, char low) { return static_cast<uint8_t>((hexDigitValue(high) << 4) + hexDigitValue(low)); }

bool pairStarts(char c) {
  const auto u = static_cast<uint8_t>(c);
  return u >= '0' && u <= 0x7F;
}

std::optional<uint8_t> pairAt(std::string_view templ, size_t charIndex) {
  if (charIndex + 1 >= templ.size()) return std::nullopt;
  for (size_t i = 0; i < charIndex; i += 2) {
    if (!pairStarts(templ[i])) return std::nullopt;
  }
  if (!pairStarts(templ[charIndex])) return std::nullopt;
  return pairValue(templ[charIndex], templ[charIndex + 1]);
}

}  // namespace

size_t appendHex(std::string_view templ, std::vector<uint8_t>& out) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < templ.size(); i += 2) {
    if (!pairStarts(templ[i])) break;
    out.push_back(pairValue(templ[i], templ[i + 1]));
    ++n;
  }
  return n;
}

std::optional<uint8_t> pseudoCompression(std::string_view templ) {
  if (templ.size() < 10) return std::nullopt;
  auto letterByte = pairAt(templ, 6);
  if (!letterByte || *letterByte != kPseudoCompression) return std::nullopt;
  return pairAt(templ, 8);
}

bool appendRecord(std::vector<uint8_t>& out, uint8_t letter, std::span<const uint8_t> data) {
  if (data.size() > kMaxRecordData) return false;
  const auto length = static_cast<uint16_t>(data.size() + 1);
  out.push_back(kEsc);
  plat::bytes::appendLe16(out, length);
  out.push_back(letter);
  out.insert(out.end(), data.begin(), data.end());
  return true;
}

bool appendRecord(std::vector<uint8_t>& out, uint8_t letter, std::initializer_list<uint8_t> data) {
  return appendRecord(out, letter, std::span<const uint8_t>(data.begin(), data.size()));
}

void appendByteRecord(std::vector<uint8_t>& out, uint8_t letter, uint8_t value) { appendRecord(out, letter, {value}); }

void appendWordRecord(std::vector<uint8_t>& out, uint8_t letter, uint16_t value) {
  uint8_t word[2];
  plat::bytes::putLe16(word, value);
  appendRecord(out, letter, word);
}

bool appendPinRecord(std::string_view passwordTemplate, std::string_view pin, std::vector<uint8_t>& out) {
  if (passwordTemplate.size() < 8 || pin.size() > 24) return false;
  const uint8_t escByte = pairValue(passwordTemplate[0], passwordTemplate[1]);
  const uint8_t pinLetter = pairValue(passwordTemplate[6], passwordTemplate[7]);
  const auto length = static_cast<uint16_t>(pin.size() + 1);
  out.push_back(escByte);
  plat::bytes::appendLe16(out, length);
  out.push_back(pinLetter);
  out.insert(out.end(), pin.begin(), pin.end());
  return true;
}

}  // namespace jobstream
