#include <paperdesk/app.h>
#include <plat/text.h>

namespace paperdesk {

int CPaperdeskApp::ReverseFindChar(std::string_view text, char ch) {
  // In UTF-8 no byte of a multi-byte character is below 0x80, so a plain
  // scan finds only real characters; other text is Shift-JIS, whose second
  // bytes may look like ASCII ("表" is 0x95 0x5C).
  const bool shiftJis = !plat::text::isUtf8(text);
  int found = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (shiftJis && plat::text::isLeadByte(932, b)) {
      ++i;
      continue;
    }
    if (text[i] == ch) found = int(i);
  }
  return found;
}

}  // namespace paperdesk
