#pragma once
// The pages of the sample fax document: a three-page letter set in real
// words through the platform's page drawing, A4 fine (1728 x 2287 pixels at
// 204 x 196 dpi), 1 = black, rows packed to bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

struct FaxPage {
  int width = 0;
  int height = 0;
  size_t stride = 0;
  std::vector<uint8_t> bits;
  const uint8_t* row(int y) const { return bits.data() + size_t(y) * stride; }
};

inline constexpr int kSamplePages = 3;

// Page `number` (1 to kSamplePages); an empty page when drawing fails.
FaxPage samplePage(int number);
