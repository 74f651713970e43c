#pragma once
// The line and text helpers of the settings editor's CFG files.  Texts are
// UTF-8 inside the editor; a file written in the Japanese code page is
// converted when it is read.  A "double-byte character" is a character that
// takes two bytes in that code page: every non-ASCII character except the
// half-width katakana (U+FF61 to U+FF9F), which take one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toollib {

// One "key=value" line taken apart.
class CMfpCfgLine {
 public:
  // The text before the first "=", trimmed; the whole line trimmed when it has none.
  static std::string GetKey(std::string_view line);
  // The text after the first "=", trimmed; empty when there is no "=".
  static std::string GetValue(std::string_view line);
  // Of the text after the first "=", what stands between its first and its
  // last double quote (untrimmed); empty with no "=" or fewer than two quotes.
  static std::string GetQuotedValue(std::string_view line);
};

// Blanks, tabs and line ends removed from both ends.
std::string_view MfpTrimSpace(std::string_view s);
// Tabs removed from both ends.
std::string_view MfpTrimTabs(std::string_view s);

// Splits at every `sep` (no escapes); each part trimmed and, with
// `stripQuotes`, rid of every leading and trailing double quote.  An empty
// text gives no part.  Returns the number of parts.
int MfpSplitChar(std::string_view text, std::vector<std::string>& parts, char sep, bool stripQuotes);
inline int MfpSplitComma(std::string_view text, std::vector<std::string>& parts, bool stripQuotes) {
  return MfpSplitChar(text, parts, ',', stripQuotes);
}
inline int MfpSplitSlash(std::string_view text, std::vector<std::string>& parts, bool stripQuotes) {
  return MfpSplitChar(text, parts, '/', stripQuotes);
}

// Splits at every "," that no backslash escapes; a backslash makes the next
// character literal and is dropped.  Each field is trimmed and, with
// `unquote`, loses one pair of enclosing double quotes.  A field keeps at
// most kMaxFieldBytes bytes (cut at a character boundary).
inline constexpr size_t kMaxFieldBytes = 2047;
int MfpSplitEscaped(std::string_view text, std::vector<std::string>& parts, bool unquote);

// Every backslash-r becomes a carriage return, then every backslash-n a line feed.
void MfpUnescapeCrLf(std::string& text);

// Replaces every occurrence of `pattern` (not empty) from the left; the
// inserted text is not searched again.
void MfpReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

// The JIS X 0208 codes of a text of double-byte characters: two bytes per
// character (row + 0x20, cell + 0x20), high byte first; a character outside
// JIS X 0208 gives two zero bytes.  Stops at the first single-byte
// character and returns 0 (`jis` keeps what was converted); else 1.
int MfpConvertDoubleByte(std::string_view text, std::string& jis);
// True when every double-byte character of the text has a JIS X 0208 code,
// so that the device's JIS text can carry it (a character of no such code
// would reach the device as two zero bytes).
bool MfpHasJisCodes(std::string_view text);
// The text of JIS X 0208 codes read in pairs of bytes; a pair that is no
// JIS X 0208 character, and a lone last byte, give nothing.  Returns 1.
int MfpConvertDoubleByteFromJis(std::string_view jis, std::string& text);
// A value as the device sends it, as the tools show and keep it: JIS X 0208
// codes when the value's type says so (a lone last byte, half a character
// the device cut at the field's end, gives nothing), else text in the
// device's code page (Shift_JIS; bytes that are no Shift_JIS text but UTF-8
// stay as they are).  A value typed JIS that holds bytes no JIS code has is
// read as code-page text, not lost.
std::string MfpDeviceValueToText(std::string_view value, bool jis);
// The text in the device's code page (Shift_JIS), as the device reads
// values that are not JIS codes.  False when some character has no code
// there (`code` then holds '?' in its place, never to be sent).
bool MfpTextToDeviceCode(std::string_view text, std::string& code);
// True when every character of the text has a code in the device's code page.
bool MfpHasCodePageCodes(std::string_view text);
// The message that a value holds a character the device's code page has no
// code for: `text` (the configured text, its first %s the field and its
// second the value), or a text of its own when the configuration has none.
std::string MfpNoCodeMessage(std::string text, std::string_view field, std::string_view value);

// Bytes of the UTF-8 character that starts at `s[i]` (1 for a stray byte).
size_t MfpCharBytes(std::string_view s, size_t i);
// True when the character at `s[i]` is a double-byte character.
bool MfpIsDoubleByteAt(std::string_view s, size_t i);
// True when the text is not empty and holds double-byte characters only.
bool MfpIsAllDoubleByte(std::string_view text);
// True when some character of the text is a double-byte character.
bool MfpHasDoubleByte(std::string_view text);
// The text's length in bytes of the Japanese code page (1 for each
// single-byte character, 2 for each double-byte character).
size_t MfpCodePageLength(std::string_view text);

// What reading a CFG file gave.
enum class CfgRead { Ok, OpenFailed, ReadFailed };

// The lines of a CFG file: the file read as text (UTF-8 as it stands, any
// other text read in the Japanese code page; a leading byte-order mark
// dropped), at most kMaxLineChars characters at a time, each line rid of its
// line feed (and the carriage return before it).  On a read error `lines`
// holds what was read before it.
inline constexpr size_t kMaxLineChars = 4094;
CfgRead MfpReadCfgLines(const std::string& path, std::vector<std::string>& lines);
// The same on text already in memory (never fails); `lines` is emptied first.
void MfpSplitCfgText(std::string_view bytes, std::vector<std::string>& lines);
// The bytes of a file as they stand; on a read error the whole lines read
// before it.
CfgRead MfpReadCfgBytes(const std::string& path, std::string& bytes);

}  // namespace toollib
