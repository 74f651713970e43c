// Byte counts of UTF-8 texts in an ANSI code page.
#include <faxtools/ansi_text.h>

#include <plat/text.h>

namespace dispatcher {

namespace {

// Bytes of the character that begins `text` (its UTF-8 length in `take`).
size_t charBytes(std::string_view text, unsigned codePage, size_t& take) {
  take = std::min(text.size(), plat::text::utf8Length(static_cast<unsigned char>(text[0])));
  if (take == 1 && static_cast<unsigned char>(text[0]) < 0x80) return 1;
  std::string out;
  plat::text::convertCodePage(text.substr(0, take), 65001, codePage, out);
  return out.size() >= 2 ? 2 : 1;
}

}  // namespace

unsigned codePageOfCountry(int32_t countryCode) { return countryCode == 81 ? 932 : 1252; }

size_t ansiByteLength(const std::optional<std::string_view>& text, unsigned codePage) {
  if (!text) return 0;
  size_t bytes = 0;
  for (std::string_view rest = *text; !rest.empty();) {
    size_t take = 0;
    bytes += charBytes(rest, codePage, take);
    rest.remove_prefix(take);
  }
  return bytes;
}

std::string leftAnsiBytes(std::string_view text, size_t maxBytes, unsigned codePage) {
  size_t bytes = 0, kept = 0;
  for (std::string_view rest = text; !rest.empty();) {
    size_t take = 0;
    bytes += charBytes(rest, codePage, take);
    if (bytes > maxBytes) break;
    kept += take;
    rest.remove_prefix(take);
  }
  return std::string(text.substr(0, kept));
}

}  // namespace dispatcher
