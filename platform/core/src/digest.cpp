// Message digests: MD5 as RFC 1321 gives it, computed here so that every
// program linking this library does not load a cryptography library at its
// start for the one digest a few tools use.
#include <plat/bytes.h>
#include <plat/digest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

// Left rotations by step: four rounds of sixteen, each repeating its four amounts.
constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one block into state; block must have 64 readable bytes.
void md5Block(std::array<uint32_t, 4>& state, const unsigned char* block) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = bytes::le32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    // Each round reads all sixteen words once in its own order: the second starts with words 1, 6
    // and 11.
    if (i < 16) f = (b & c) | (~b & d), g = i;
    else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
    else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
    else f = c ^ (b | ~d), g = (7 * i) % 16;
    // Computed from the old a to d before they shift along; the sums wrap modulo 2^32, as the
    // digest needs.
    const uint32_t next = b + std::rotl(a + f + kSine[i] + m[g], int(kShift[i]));
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the state it began with, which chains it to the blocks before.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

std::string md5Text(std::string_view bytes) {
  std::array<uint32_t, 4> state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Whole blocks are hashed in place: of 130 bytes, 128 go this way and 2 are left for the tail.
  size_t whole = bytes.size() / 64 * 64;
  for (size_t at = 0; at < whole; at += 64) md5Block(state, data + at);
  // The tail, a one bit, zeros and the length in bits in one or two blocks.
  unsigned char tail[128] = {};
  const size_t rest = bytes.size() - whole;
  // An empty view may have a null pointer, which memcpy must not get.
  if (rest) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8-byte length need 9 bytes: 55 left over just fill one block, 56 need a
  // second.
  const size_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t(bytes.size()) * 8;
  ::plat::bytes::putLe64(tail + tailSize - 8, bits);
  for (size_t at = 0; at < tailSize; at += 64) md5Block(state, tail + at);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (uint32_t word : state)
    for (int i = 0; i < 4; ++i) {
      // Each word is written low byte first, so 0x67452301 would read 01234567.
      const unsigned byte = (word >> (8 * i)) & 0xff;
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  return text;
}

}  // namespace plat
