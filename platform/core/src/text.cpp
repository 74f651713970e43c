#include <plat/text.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace plat::text {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8SequenceAt(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

}  // namespace

bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8SequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string asUtf8(std::string_view s, Encoding legacy) {
  if (isUtf8(s)) return std::string(s);
  std::string out;
  convert(s, legacy, Encoding::Utf8, out);
  return out;
}

namespace {

// Where the incomplete UTF-8 sequence that ends `s` begins (a lead byte and
// fewer continuation bytes than it needs, which some completion makes well
// formed), or npos.
size_t incompleteTailAt(std::string_view s) {
  size_t at = s.size();
  while (at > 0 && s.size() - at < 3 && (static_cast<unsigned char>(s[at - 1]) & 0xC0) == 0x80) --at;
  if (at == 0) return std::string_view::npos;
  --at;
  const size_t need = utf8Length(static_cast<unsigned char>(s[at]));
  if (need < 2 || s.size() - at >= need) return std::string_view::npos;
  // The second byte's range depends on the lead (E0, ED, F0, F4): one of the
  // two extreme continuation bytes completes every valid beginning.
  for (char fill : {'\x80', '\xBF'}) {
    std::string whole(s.substr(at));
    whole.resize(need, fill);
    if (utf8SequenceAt(whole, 0) == need) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string nameAsUtf8(std::string_view s, Encoding legacy) {
  if (isUtf8(s)) return std::string(s);
  const size_t tail = incompleteTailAt(s);
  if (tail != std::string_view::npos) {
    const std::string_view head = s.substr(0, tail);
    const bool asciiHead = std::all_of(head.begin(), head.end(), [](char c) { return (c & 0x80) == 0; });
    if (isUtf8(head) && (!asciiHead || s.size() - tail > 1)) return std::string(head);
  }
  return asUtf8(s, legacy);
}

std::string_view cutAtBoundary(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  size_t n = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of a character.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

size_t characterBytesAt(std::string_view s, size_t at) {
  const size_t n = utf8SequenceAt(s, at);
  return n == 0 ? 1 : n;
}

std::string_view cutToCharacters(std::string_view s, size_t maxChars) {
  size_t at = 0;
  for (size_t chars = 0; chars < maxChars && at < s.size(); ++chars) at += characterBytesAt(s, at);
  return s.substr(0, at);
}

std::string padToCharacters(std::string_view s, size_t width, char pad) {
  const std::string_view cut = cutToCharacters(s, width);
  size_t chars = 0;
  for (size_t at = 0; at < cut.size(); ++chars) at += characterBytesAt(cut, at);
  std::string r(cut);
  r.append(width - chars, pad);
  return r;
}

std::string padField(std::string_view s, size_t width, char pad) {
  std::string r(cutAtBoundary(s, width));
  r.resize(width, pad);
  return r;
}

void putField(char* dst, size_t width, std::string_view s, char pad) {
  std::string_view cut = cutAtBoundary(s, width);
  if (!cut.empty()) std::memcpy(dst, cut.data(), cut.size());
  std::memset(dst + cut.size(), pad, width - cut.size());
}

std::string getField(const char* src, size_t width) {
  size_t n = 0;
  while (n < width && src[n] != '\0') ++n;
  while (n > 0 && (src[n - 1] == ' ' || src[n - 1] == '\t')) --n;
  return std::string(src, n);
}

size_t copyToBuffer(char* dst, size_t size, std::string_view s) {
  if (dst == nullptr || size == 0) return 0;
  std::string_view cut = cutAtBoundary(s, size - 1);
  if (!cut.empty()) std::memcpy(dst, cut.data(), cut.size());
  dst[cut.size()] = '\0';
  return cut.size();
}

void putTerminated(char* dst, size_t size, std::string_view s) {
  if (size == 0) return;
  putField(dst, size - 1, s, '\0');
  dst[size - 1] = '\0';
}

std::string_view terminatedText(const char* src, size_t size) {
  const void* nul = std::memchr(src, 0, size);
  return std::string_view(src, nul ? static_cast<size_t>(static_cast<const char*>(nul) - src) : size);
}

size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

namespace {

unsigned codePageOf(Encoding e) {
  switch (e) {
    case Encoding::Utf8: return kCodePageUtf8;
    case Encoding::ShiftJis: return 932;
    case Encoding::Windows1252: return 1252;
  }
  return kCodePageUtf8;
}

std::string iconvName(unsigned codePage) {
  switch (codePage) {
    case kCodePageUtf8: return "UTF-8";
    case kCodePageUtf16: return "UTF-16LE";
    case 936: return "GBK";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    default: return "CP" + std::to_string(codePage);
  }
}

struct CharSetCodePage {
  unsigned charSet, codePage;
};
constexpr CharSetCodePage kCharSetTable[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};

// Bytes of the character at `src` that cannot be converted, skipped with it.
size_t undecodableLength(unsigned codePage, const char* src, size_t left) {
  const auto lead = static_cast<unsigned char>(*src);
  size_t n = 1;
  if (codePage == kCodePageUtf8) n = utf8Length(lead);
  else if (codePage == kCodePageUtf16) n = 2;
  else if (isLeadByte(codePage, lead)) n = 2;
  return n < left ? n : left;
}

}  // namespace

std::optional<unsigned> codePageOfCharSet(unsigned charSet) {
  for (auto e : kCharSetTable)
    if (e.charSet == charSet) return e.codePage;
  return std::nullopt;
}

std::optional<unsigned> charSetOfCodePage(unsigned codePage) {
  for (auto e : kCharSetTable)
    if (e.codePage == codePage) return e.charSet;
  return std::nullopt;
}

bool isLeadByte(unsigned codePage, unsigned char b) {
  switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

bool convertCodePage(std::string_view in, unsigned from, unsigned to, std::string& out) {
  out.clear();
  if (from == to) {
    out.assign(in);
    return true;
  }
  iconv_t cd = ::iconv_open(iconvName(to).c_str(), iconvName(from).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const std::string_view unknown = to == kCodePageUtf16 ? std::string_view("?\0", 2) : std::string_view("?");
  bool clean = true;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char chunk[1024];
  while (srcLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an input character that cannot be converted, or a
    // sequence cut at the end.  Emit '?' and skip the character.
    clean = false;
    out += unknown;
    const size_t skip = undecodableLength(from, src, srcLeft);
    src += skip;
    srcLeft -= skip;
  }
  char* dst = chunk;
  size_t dstLeft = sizeof chunk;
  ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(chunk, static_cast<size_t>(dst - chunk));
  ::iconv_close(cd);
  return clean;
}

bool convert(std::string_view in, Encoding from, Encoding to, std::string& out) {
  return convertCodePage(in, codePageOf(from), codePageOf(to), out);
}

}  // namespace plat::text
