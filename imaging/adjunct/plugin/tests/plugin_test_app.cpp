// A sending place's program for the tests: records its arguments and its
// working folder, then edits the file it was given as the environment says,
// and exits.
//   PLUGIN_APP_RECORD  file the record is appended to: "ARGS", one argument a
//                      line, "CWD <folder>", "END"
//   PLUGIN_APP_ACTION  none | invert (every page of a TIFF file) |
//                      append2 (two black pages added to a TIFF file) |
//                      delete:<text> (deletes the file when its name holds text)
//                      sleep (stays a minute, with no message loop)
//   PLUGIN_APP_EXIT    the exit code (0)
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Page {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, compression = COMPRESSION_NONE;
  float xres = 200, yres = 200;
  std::vector<std::vector<uint8_t>> lines;
};

bool readPages(const std::string& file, std::vector<Page>& pages) {
  TIFF* t = TIFFOpen(file.c_str(), "r");
  if (!t) return false;
  do {
    Page p;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PHOTOMETRIC, &p.photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &p.xres);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &p.yres);
    tmsize_t size = TIFFScanlineSize(t);
    for (uint32_t y = 0; y < p.height; ++y) {
      std::vector<uint8_t> line(static_cast<size_t>(size));
      if (TIFFReadScanline(t, line.data(), y, 0) < 0) {
        TIFFClose(t);
        return false;
      }
      p.lines.push_back(std::move(line));
    }
    pages.push_back(std::move(p));
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  return true;
}

bool writePages(const std::string& file, const std::vector<Page>& pages) {
  std::string temp = file + ".new";
  TIFF* t = TIFFOpen(temp.c_str(), "w");
  if (!t) return false;
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& p = pages[i];
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression == COMPRESSION_NONE ? COMPRESSION_NONE : COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, p.xres);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, p.yres);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
    if (pages.size() > 1) {
      TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(pages.size()));
    }
    for (uint32_t y = 0; y < p.height; ++y) {
      std::vector<uint8_t> line = p.lines[y];
      if (TIFFWriteScanline(t, line.data(), y, 0) < 0) {
        TIFFClose(t);
        return false;
      }
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

// A page all black, in the page's own sense of black.
Page blackPage(const Page& like) {
  Page p = like;
  uint8_t black = like.photometric == PHOTOMETRIC_MINISWHITE ? 0xFF : 0x00;
  for (auto& line : p.lines) std::memset(line.data(), black, line.size());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("PLUGIN_APP_RECORD");
  if (record) {
    FILE* out = std::fopen(record, "a");
    if (out) {
      std::fprintf(out, "ARGS\n");
      for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
      char cwd[4096] = {};
      std::fprintf(out, "CWD %s\nPID %d\nEND\n", getcwd(cwd, sizeof cwd) ? cwd : "", int(getpid()));
      std::fclose(out);
    }
  }
  const char* exitText = std::getenv("PLUGIN_APP_EXIT");
  const int exitCode = exitText ? std::atoi(exitText) : 0;
  std::string action = std::getenv("PLUGIN_APP_ACTION") ? std::getenv("PLUGIN_APP_ACTION") : "none";
  if (action == "sleep") {
    sleep(60);
    return exitCode;
  }
  if (argc < 2 || action == "none") return exitCode;
  std::string file = argv[argc - 1];
  if (action.rfind("delete:", 0) == 0) {
    if (file.find(action.substr(7)) != std::string::npos) std::remove(file.c_str());
    return exitCode;
  }
  std::vector<Page> pages;
  if (!readPages(file, pages) || pages.empty()) return 90;
  if (action == "invert") {
    for (Page& p : pages)
      for (auto& line : p.lines)
        for (uint8_t& b : line) b = uint8_t(~b);
  } else if (action == "append2") {
    Page extra = blackPage(pages.back());
    pages.push_back(extra);
    pages.push_back(extra);
  }
  return writePages(file, pages) ? exitCode : 91;
}
