// Double-byte characters to and from JIS X 0208 row-cell codes, through
// their Shift_JIS bytes and the published arithmetic between the two.
#include <toollib/cfg_text.h>

#include <plat/text.h>

#include <algorithm>

#include <iconv.h>

namespace toollib {
namespace {

// Rows of JIS X 0208 that hold characters (1 to 8 symbols and kana, 16 to
// 84 the kanji); the others belong to vendor extensions.
bool isJisRow(int row) { return (row >= 1 && row <= 8) || (row >= 16 && row <= 84); }

// One character between UTF-8 and code page 932 (the one the suite reads
// its files in); empty when it has no counterpart.  The converters are
// opened once per thread.
std::string convertOne(bool toCp932, std::string_view in) {
  thread_local iconv_t toSjis = iconv_open("CP932", "UTF-8"), fromSjis = iconv_open("UTF-8", "CP932");
  iconv_t cd = toCp932 ? toSjis : fromSjis;
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[8];
  char* src = const_cast<char*>(in.data());
  char* dst = out;
  size_t srcLeft = in.size(), dstLeft = sizeof out;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft) return {};
  return std::string(out, dst);
}

}  // namespace

int MfpConvertDoubleByte(std::string_view text, std::string& jis) {
  for (size_t i = 0; i < text.size();) {
    if (!MfpIsDoubleByteAt(text, i)) return 0;
    const size_t n = MfpCharBytes(text, i);
    const std::string sjis = convertOne(true, text.substr(i, n));
    i += n;
    int row = 0, cell = 0;
    if (sjis.size() == 2) {
      const int lead = static_cast<unsigned char>(sjis[0]), trail = static_cast<unsigned char>(sjis[1]);
      row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
      cell = trail - 0x3F - (trail >= 0x80 ? 1 : 0);
      if (cell > 94) {
        ++row;
        cell -= 94;
      }
    }
    if (!isJisRow(row) || cell < 1 || cell > 94) row = cell = -0x20;
    jis.push_back(static_cast<char>(row + 0x20));
    jis.push_back(static_cast<char>(cell + 0x20));
  }
  return 1;
}

bool MfpHasJisCodes(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += MfpCharBytes(text, i)) {
    if (!MfpIsDoubleByteAt(text, i)) continue;
    std::string jis;
    MfpConvertDoubleByte(text.substr(i, MfpCharBytes(text, i)), jis);
    if (jis.size() != 2 || jis[0] == '\0') return false;
  }
  return true;
}

int MfpConvertDoubleByteFromJis(std::string_view jis, std::string& text) {
  for (size_t i = 0; i + 1 < jis.size(); i += 2) {
    const int row = static_cast<unsigned char>(jis[i]) - 0x20, cell = static_cast<unsigned char>(jis[i + 1]) - 0x20;
    if (!isJisRow(row) || cell < 1 || cell > 94) continue;
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    int trail = row % 2 ? cell + 0x3F : cell + 0x9E;
    if (row % 2 && trail >= 0x7F) ++trail;
    const char sjis[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    text += convertOne(false, std::string_view(sjis, 2));
  }
  return 1;
}

std::string MfpDeviceValueToText(std::string_view value, bool jis) {
  const bool codes = std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
  std::string text;
  if (jis && codes) {
    MfpConvertDoubleByteFromJis(value, text);
    return text;
  }
  // The code page first: half-width kana such as "\xC3\xB1" are also UTF-8.
  // Only bytes that are no code-page text at all are taken as UTF-8.
  std::string_view code = value;
  for (size_t i = 0; i < code.size(); i += plat::text::isLeadByte(932, static_cast<unsigned char>(code[i])) ? 2 : 1)
    if (i + 1 == code.size() && plat::text::isLeadByte(932, static_cast<unsigned char>(code[i])))
      code.remove_suffix(1);  // half a character the device cut at the field's end
  if (plat::text::convert(code, plat::text::Encoding::ShiftJis, plat::text::Encoding::Utf8, text) ||
      !plat::text::isUtf8(value))
    return text;
  return std::string(value);
}

bool MfpTextToDeviceCode(std::string_view text, std::string& code) {
  code.clear();
  return plat::text::convert(text, plat::text::Encoding::Utf8, plat::text::Encoding::ShiftJis, code);
}

bool MfpHasCodePageCodes(std::string_view text) {
  std::string code;
  return MfpTextToDeviceCode(text, code);
}

std::string MfpNoCodeMessage(std::string text, std::string_view field, std::string_view value) {
  if (text.empty())
    text = "%s: %s\nThis text holds a character the device cannot hold, so nothing was sent.\n"
           "Change the text, then send again.";
  size_t at = 0;
  for (std::string_view part : {field, value}) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, part);
    at += part.size();
  }
  return text;
}

}  // namespace toollib
