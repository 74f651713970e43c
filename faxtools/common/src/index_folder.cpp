// The index folder of a phone-book name.
#include <faxtools/fax_database.h>

#include <plat/text.h>

namespace dispatcher {

namespace {

// The code page 932 bytes of each character of a UTF-8 text; a character
// the code page lacks gives two bytes, so that it is never taken for kana.
std::vector<std::string> sjisCharacters(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const size_t take = std::min(text.size(), plat::text::utf8Length(static_cast<unsigned char>(text[0])));
    std::string bytes;
    if (!plat::text::convertCodePage(text.substr(0, take), 65001, 932, bytes) || bytes.empty()) bytes = "??";
    out.push_back(std::move(bytes));
    text.remove_prefix(take);
  }
  return out;
}

int16_t latinFolder(std::string_view name) {
  if (name.empty()) return 110;
  char c = name[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  static constexpr struct {
    char last;
    int16_t folder;
  } kRows[] = {{'C', 102}, {'F', 103}, {'I', 104}, {'L', 105}, {'O', 106}, {'S', 107}, {'V', 108}, {'Z', 109}};
  if (c < 'A' || c > 'Z') return 110;
  for (const auto& row : kRows)
    if (c <= row.last) return row.folder;
  return 110;
}

int16_t kanaFolder(std::string_view name) {
  const std::vector<std::string> chars = sjisCharacters(plat::text::trim(name));
  auto code = [](const std::string& c) { return c.size() == 1 ? static_cast<unsigned char>(c[0]) : 0u; };
  if (chars.empty() || code(chars[0]) < 0xB1 || code(chars[0]) > 0xDC) return 112;
  for (size_t i = 1; i < chars.size(); ++i)
    if (code(chars[i]) < 0xA6 || code(chars[i]) > 0xDF) return 112;
  // The row of the untrimmed name's first character: a leading blank gives 112.
  const unsigned first = code(sjisCharacters(name).front());
  static constexpr struct {
    unsigned last;
    int16_t folder;
  } kRows[] = {{0xB5, 102}, {0xBA, 103}, {0xBF, 104}, {0xC4, 105}, {0xC9, 106},
               {0xCE, 107}, {0xD3, 108}, {0xD6, 109}, {0xDB, 110}, {0xDC, 111}};
  if (first < 0xB1) return 112;
  for (const auto& row : kRows)
    if (first <= row.last) return row.folder;
  return 112;
}

}  // namespace

int16_t indexFolderId(std::string_view name, int32_t countryCode) {
  if (countryCode == 1) return latinFolder(name);
  if (countryCode == 81) return kanaFolder(name);
  return 0;
}

}  // namespace dispatcher
