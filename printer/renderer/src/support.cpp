/*
 * Backs the renderer's small shared needs: engine pool memory, job text formatting, code-page
 * conversion, and bounded or case-blind string handling. An allocation list lives in the pool
 * itself and chains its blocks through a link placed before the bytes handed out, so one final
 * call gives everything back. The formatter builds on two local number writers. The conversions
 * take code page 0 to mean the current one, a process-wide setting that falls back to the engine's
 * own while unset.
 */
#include "support.h"

#include <plat/spool_ddi.h>
#include <plat/text.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace renderer {

void* poolAlloc(size_t size) { return plat::ddi::EngAllocMem(0, size, kGeneralTag); }
void poolFree(void* block) { plat::ddi::EngFreeMem(block); }

// The list object is constructed inside a pool block, so it has to end through releaseAll, not
// `delete`.
AllocList* AllocList::create() {
  void* mem = plat::ddi::EngAllocMem(plat::ddi::FL_ZERO_MEMORY, sizeof(AllocList), kListTag);
  return mem ? new (mem) AllocList : nullptr;
}

void* AllocList::alloc(size_t size, bool zero) {
  // Without this check a huge size would wrap when the link is added and yield a block smaller
  // than asked for.
  if (size > SIZE_MAX - sizeof(Link)) return nullptr;
  auto* link = static_cast<Link*>(plat::ddi::EngAllocMem(zero ? plat::ddi::FL_ZERO_MEMORY : 0, sizeof(Link) + size,
                                                         kListTag));
  if (!link) return nullptr;
  link->next = head_;
  head_ = link;
  // The caller's bytes start right after the link; release relies on the same offset to recognise
  // a block.
  return link + 1;
}

void AllocList::release(void* block) {
  if (!block) return;
  // `at` points at the pointer leading to the current block, so unlinking the head needs no
  // special case. The given address is only compared, not read through.
  for (Link** at = &head_; *at; at = &(*at)->next) {
    if (*at + 1 == block) {
      Link* gone = *at;
      *at = gone->next;
      plat::ddi::EngFreeMem(gone);
      return;
    }
  }
}

// The list frees its own memory last, so the pointer to it is dead after this call.
void AllocList::releaseAll() {
  while (head_) {
    Link* gone = head_;
    head_ = gone->next;
    plat::ddi::EngFreeMem(gone);
  }
  this->~AllocList();
  plat::ddi::EngFreeMem(this);
}

size_t AllocList::count() const {
  size_t n = 0;
  for (Link* l = head_; l; l = l->next) ++n;
  return n;
}

// --- Text --------------------------------------------------------------------

namespace {

void fmtHex(std::string& out, uint32_t v) {
  static const char digitsUpper[] = "0123456789ABCDEF";
  int top = 1;  // at least two digits
  // Finds the highest nonzero digit above the lowest two: 0x1A3 starts at position 2 and gives
  // "1A3", while 5 keeps position 1 and gives "05".
  for (int pos = 7; pos >= 2; --pos) {
    if ((v >> (pos * 4)) & 0xF) {
      top = pos;
      break;
    }
  }
  for (int pos = top; pos >= 0; --pos) out += digitsUpper[(v >> (pos * 4)) & 0xF];
}

void fmtFixed(std::string& out, int32_t v) {
  // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
  int64_t x = v;
  if (x < 0) {
    out += '-';
    x = -x;
  }
  out += std::to_string(x / 256);
  uint32_t f = uint32_t(x & 0xFF);
  if (!f) return;
  out += '.';
  // Rounds the fraction to thousandths: 128 gives 500, and 255 gives 996, so it cannot carry into
  // the whole part.
  uint32_t d = (((f * 100000) >> 8) + 50) / 100;
  const uint32_t scale[3] = {100, 10, 1};
  for (int i = 0; i < 3; ++i) {
    out += char('0' + (d / scale[i]) % 10);
    // Stops once only zeros would follow: -384 is written "-1.5", and a fraction of 64 gives
    // ".25".
    if (d % scale[i] == 0) break;
  }
}

}  // namespace

std::string format(std::string_view fmt, std::span<const FormatArg> args) {
  std::string out;
  size_t next = 0;
  // Arguments are taken in order; once they run out, each further one reads as value 0 with no
  // text, so %d writes "0" and %s nothing.
  auto arg = [&]() -> FormatArg { return next < args.size() ? args[next++] : FormatArg(uint32_t(0)); };
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= fmt.size()) break;  // a final "%" is dropped
    switch (fmt[i]) {
      case 'X':
      case 'x':
        fmtHex(out, arg().value);
        break;
      case 'b':
        out += arg().value ? "true" : "false";
        break;
      case 'c':
        out += char(arg().value);
        break;
      case 'd':
      case 'l':
        out += std::to_string(int32_t(arg().value));
        break;
      case 'u':
        out += std::to_string(arg().value);
        break;
      case 's': {
        const char* s = arg().text;
        if (s) out += s;
        break;
      }
      case 'f':
        fmtFixed(out, int32_t(arg().value));
        break;
      default:
        out += fmt[i];
        break;
    }
    if (out.size() >= kFormatLimit) break;
  }
  // A long string argument can overshoot the limit before the loop stops, hence the cut here.
  if (out.size() > kFormatLimit) out.resize(kFormatLimit);
  return out;
}

std::string integerToText(int32_t value, unsigned radix) {
  if (radix < 2 || radix > 36) return {};
  bool negative = radix == 10 && value < 0;
  uint64_t v = negative ? uint64_t(-int64_t(value)) : uint64_t(uint32_t(value));
  std::string digits;
  // Runs at least once, so zero gives "0". In radix 16, -1 gives "ffffffff".
  do {
    unsigned d = unsigned(v % radix);
    digits.insert(digits.begin(), char(d < 10 ? '0' + d : 'a' + d - 10));
    v /= radix;
  } while (v);
  return negative ? "-" + digits : digits;
}

// --- Code pages --------------------------------------------------------------

namespace {

unsigned& currentCp() {
  static unsigned cp = 0;
  return cp;
}

}  // namespace

bool isDoubleByteCharSet(unsigned cs) { return cs == 128 || cs == 129 || cs == 134 || cs == 136; }

// Zero marks "not set", so setting 0 returns to the engine's code page.
unsigned currentCodePage() { return currentCp() ? currentCp() : plat::ddi::EngGetCurrentCodePage(); }
void setCurrentCodePage(unsigned codePage) { currentCp() = codePage; }

std::u16string toUtf16(std::string_view text, unsigned codePage) {
  std::string utf16;
  plat::text::convertCodePage(text, codePage ? codePage : currentCodePage(), plat::text::kCodePageUtf16, utf16);
  // The converter delivers bytes, two for each UTF-16 unit.
  std::u16string out(utf16.size() / 2, u'\0');
  std::memcpy(out.data(), utf16.data(), out.size() * 2);
  return out;
}

std::string fromUtf16(std::u16string_view text, unsigned codePage) {
  std::string in(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  std::string out;
  plat::text::convertCodePage(in, plat::text::kCodePageUtf16, codePage ? codePage : currentCodePage(), out);
  return out;
}

size_t characterCount(std::string_view text, unsigned codePage) {
  unsigned cp = codePage ? codePage : currentCodePage();
  size_t n = 0;
  // A lead byte at the very end has no follower and counts as one character by itself.
  for (size_t i = 0; i < text.size(); ++i, ++n)
    if (plat::text::isLeadByte(cp, uint8_t(text[i])) && i + 1 < text.size()) ++i;
  return n;
}

// --- Strings -----------------------------------------------------------------

std::string_view fileNamePart(std::string_view path) {
  auto at = path.find_last_of("\\/");
  // A path ending in a separator gives an empty name. The result is a view into the caller's text.
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::u16string_view fileNamePart(std::u16string_view path) {
  auto at = path.find_last_of(u"\\/");
  return at == std::u16string_view::npos ? path : path.substr(at + 1);
}

namespace {
template <class C>
C foldAz(C c) {
  return c >= 'a' && c <= 'z' ? C(c - 32) : c;
}
template <class S>
bool equalsAz(S a, S b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAz(a[i]) != foldAz(b[i])) return false;
  return true;
}
template <class C>
bool copyFill(C* dst, size_t n, std::basic_string_view<C> src) {
  // With no room nothing is written, not even a terminator.
  if (!n) return !src.empty();
  // One unit is held back so the result is zero-terminated: with n = 32, a 40-unit source gives 31
  // units and a zero, and returns true.
  size_t take = std::min(src.size(), n - 1);
  std::memcpy(dst, src.data(), take * sizeof(C));
  std::memset(dst + take, 0, (n - take) * sizeof(C));
  return take < src.size();
}
}  // namespace

bool equalsAsciiNoCase(std::string_view a, std::string_view b) { return equalsAz(a, b); }
bool equalsAsciiNoCase(std::u16string_view a, std::u16string_view b) { return equalsAz(a, b); }
bool copyZeroFill(char16_t* dst, size_t n, std::u16string_view src) { return copyFill(dst, n, src); }
bool copyZeroFill(char* dst, size_t n, std::string_view src) { return copyFill(dst, n, src); }

}  // namespace renderer
