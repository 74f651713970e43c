// Draws the status monitor's icon files: the application icon and the four
// level pictures into the "cfg" folder (first argument), the model picture
// and the status pictures into the model folder (second argument).  Each
// ".ico" holds 16, 32 and 48 pixel images of 32 bits with their AND masks;
// the device pictures are 24-bit ".bmp" files.  Further arguments name
// files that get the model picture as the setting tools read it: one
// 32 x 32 image of 16 colours.
//   sentinel_icons CFG-FOLDER MODEL-FOLDER [TOOL-MODEL-ICON ...]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kRed{200, 30, 30}, kYellow{230, 180, 0}, kGreen{20, 160, 60}, kBlue{40, 90, 200}, kGrey{130, 130, 140},
    kDark{60, 60, 70}, kWhite{250, 250, 250}, kPaper{240, 240, 225};

// Pixels of one square image, top row first; alpha 0 is transparent.
struct Canvas {
  int size;
  std::vector<uint32_t> argb;
  explicit Canvas(int s) : size(s), argb(static_cast<size_t>(s) * s, 0) {}
  void put(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < size && y < size)
      argb[static_cast<size_t>(y) * size + x] = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
  }
  // A rectangle in fractions of the size.
  void rect(double x0, double y0, double x1, double y1, Rgb c) {
    for (int y = static_cast<int>(y0 * size); y < static_cast<int>(y1 * size); ++y)
      for (int x = static_cast<int>(x0 * size); x < static_cast<int>(x1 * size); ++x) put(x, y, c);
  }
  void disc(double cx, double cy, double r, Rgb c) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double dx = (x + 0.5) / size - cx, dy = (y + 0.5) / size - cy;
        if (std::sqrt(dx * dx + dy * dy) <= r) put(x, y, c);
      }
  }
};

using Drawing = std::function<void(Canvas&)>;

// The device seen from the front: paper on top, the body, an output slot
// and a lamp of the given colour; with a duplex unit below it.
Drawing device(Rgb lamp, bool duplex) {
  return [=](Canvas& c) {
    c.rect(0.25, 0.08, 0.75, 0.3, kPaper);
    c.rect(0.08, 0.28, 0.92, duplex ? 0.72 : 0.86, kGrey);
    c.rect(0.2, 0.45, 0.8, 0.52, kDark);
    c.disc(0.78, 0.36, 0.07, lamp);
    if (duplex) c.rect(0.12, 0.74, 0.88, 0.9, kDark);
  };
}

// A level picture: a disc of the colour with a white mark.
Drawing level(Rgb colour, bool bar) {
  return [=](Canvas& c) {
    c.disc(0.5, 0.5, 0.46, colour);
    if (bar) c.rect(0.44, 0.2, 0.56, 0.62, kWhite);
    c.disc(0.5, 0.76, 0.07, kWhite);
  };
}

void appendU16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
void appendU32(std::string& out, uint32_t v) {
  appendU16(out, v & 0xFFFF);
  appendU16(out, v >> 16);
}

// One image as an ICO entry's bytes: the BITMAPINFOHEADER with the doubled
// height, the pixels bottom row first, then the AND mask.
std::string imageBytes(const Canvas& c) {
  std::string out;
  appendU32(out, 40);
  appendU32(out, static_cast<uint32_t>(c.size));
  appendU32(out, static_cast<uint32_t>(c.size * 2));
  appendU16(out, 1);
  appendU16(out, 32);
  for (int i = 0; i < 6; ++i) appendU32(out, 0);
  for (int y = c.size - 1; y >= 0; --y)
    for (int x = 0; x < c.size; ++x) appendU32(out, c.argb[static_cast<size_t>(y) * c.size + x]);
  const int rowBytes = (c.size + 31) / 32 * 4;
  for (int y = c.size - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(rowBytes), '\0');
    for (int x = 0; x < c.size; ++x)
      if ((c.argb[static_cast<size_t>(y) * c.size + x] >> 24) == 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    out += row;
  }
  return out;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// One 32 x 32 image of 4 bits a pixel: its palette holds the drawing's
// colours (at most 16; transparent pixels are colour 0 under the AND mask).
bool writeSixteenColourIcon(const std::string& path, const Drawing& draw) {
  constexpr int kSize = 32;
  Canvas c(kSize);
  draw(c);
  std::vector<uint32_t> palette = {0};
  std::vector<uint8_t> index(c.argb.size(), 0);
  for (size_t i = 0; i < c.argb.size(); ++i) {
    if ((c.argb[i] >> 24) == 0) continue;
    const uint32_t rgb = c.argb[i] & 0xFFFFFF;
    size_t n = 1;
    while (n < palette.size() && palette[n] != rgb) ++n;
    if (n == palette.size()) {
      if (palette.size() == 16) return false;
      palette.push_back(rgb);
    }
    index[i] = static_cast<uint8_t>(n);
  }
  palette.resize(16, 0);
  std::string image;
  appendU32(image, 40);
  appendU32(image, kSize);
  appendU32(image, kSize * 2);
  appendU16(image, 1);
  appendU16(image, 4);
  for (int i = 0; i < 6; ++i) appendU32(image, 0);
  for (uint32_t rgb : palette) appendU32(image, rgb);  // blue, green, red, 0
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; x += 2) {
      const size_t at = static_cast<size_t>(y) * kSize + x;
      image.push_back(static_cast<char>(index[at] << 4 | index[at + 1]));
    }
  for (int y = kSize - 1; y >= 0; --y) {
    std::string row(4, '\0');
    for (int x = 0; x < kSize; ++x)
      if (index[static_cast<size_t>(y) * kSize + x] == 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    image += row;
  }
  std::string out;
  appendU16(out, 0);
  appendU16(out, 1);
  appendU16(out, 1);
  out.push_back(static_cast<char>(kSize));
  out.push_back(static_cast<char>(kSize));
  out.push_back(16);  // colours
  out.push_back(0);
  appendU16(out, 1);
  appendU16(out, 4);
  appendU32(out, static_cast<uint32_t>(image.size()));
  appendU32(out, 6 + 16);
  return writeFile(path, out + image);
}

bool writeIcon(const std::string& path, const Drawing& draw) {
  const int sizes[] = {16, 32, 48};
  std::vector<std::string> images;
  for (int s : sizes) {
    Canvas c(s);
    draw(c);
    images.push_back(imageBytes(c));
  }
  std::string out;
  appendU16(out, 0);
  appendU16(out, 1);
  appendU16(out, static_cast<unsigned>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<char>(sizes[i]));
    out.push_back(static_cast<char>(sizes[i]));
    out.push_back(0);  // no palette
    out.push_back(0);
    appendU16(out, 1);
    appendU16(out, 32);
    appendU32(out, static_cast<uint32_t>(images[i].size()));
    appendU32(out, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  return writeFile(path, out);
}

// A 24-bit ".bmp" of the drawing, transparent pixels in the picture
// control's grey.
bool writeBitmap(const std::string& path, const Drawing& draw, int size) {
  Canvas c(size);
  draw(c);
  const uint32_t row = static_cast<uint32_t>((size * 3 + 3) & ~3);
  const uint32_t pixels = row * static_cast<uint32_t>(size);
  std::string out = "BM";
  appendU32(out, 54 + pixels);
  appendU32(out, 0);
  appendU32(out, 54);
  appendU32(out, 40);
  appendU32(out, static_cast<uint32_t>(size));
  appendU32(out, static_cast<uint32_t>(size));
  appendU16(out, 1);
  appendU16(out, 24);
  for (int i = 0; i < 6; ++i) appendU32(out, 0);
  for (int y = size - 1; y >= 0; --y) {  // bottom row first
    std::string line;
    for (int x = 0; x < size; ++x) {
      const uint32_t p = c.argb[static_cast<size_t>(y) * size + x];
      const uint32_t rgb = (p >> 24) != 0 ? p : 0xC0C0C0u;
      line.push_back(static_cast<char>(rgb & 0xFF));
      line.push_back(static_cast<char>((rgb >> 8) & 0xFF));
      line.push_back(static_cast<char>((rgb >> 16) & 0xFF));
    }
    line.resize(row, '\0');
    out += line;
  }
  return writeFile(path, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sentinel_icons CFG-FOLDER MODEL-FOLDER [TOOL-MODEL-ICON ...]\n");
    return 2;
  }
  const std::string cfg = std::string(argv[1]) + "/", model = std::string(argv[2]) + "/";
  const std::pair<std::string, Drawing> files[] = {
      {cfg + "Sentinel.ico", device(kGreen, false)},
      {cfg + "PowerSave.ico", level(kBlue, false)},
      {cfg + "Error.ico", level(kRed, true)},
      {cfg + "Warning.ico", level(kYellow, true)},
      {cfg + "Normal.ico", level(kGreen, false)},
      {model + "Model.ico", device(kGrey, false)},
  };
  for (const auto& [path, draw] : files)
    if (!writeIcon(path, draw)) {
      std::fprintf(stderr, "sentinel_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  // The device pictures of the status page.
  const std::pair<std::string, Drawing> pictures[] = {
      {model + "ReadyDuplex.bmp", device(kGreen, true)},     {model + "Ready.bmp", device(kGreen, false)},
      {model + "WarningDuplex.bmp", device(kYellow, true)}, {model + "Warning.bmp", device(kYellow, false)},
      {model + "ErrorDuplex.bmp", device(kRed, true)},       {model + "Error.bmp", device(kRed, false)},
  };
  for (const auto& [path, draw] : pictures)
    if (!writeBitmap(path, draw, 96)) {
      std::fprintf(stderr, "sentinel_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  for (int i = 3; i < argc; ++i)
    if (!writeSixteenColourIcon(argv[i], device(kGrey, false))) {
      std::fprintf(stderr, "sentinel_icons: cannot write %s\n", argv[i]);
      return 1;
    }
  return 0;
}
