// An A4 300 dpi colour page written and read as BMP, JPEG (each
// subsampling) and PNG through Scribe5's exports, beside the same work done
// by direct libjpeg-turbo and libpng calls, so that the ratio shows the cost
// of the kit layer; and ten-page PDF documents of MMR fax pages and of
// colour JPEG pages.
#include "lines.h"
#include "shipped_start.h"

#include <benchmark/benchmark.h>
#include <plat/file.h>
#include <plat/file_identity.h>
#include <plat/path.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tiff_builder.h>
#include <testkit/bench.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <jpeglib.h>
#include <png.h>

namespace {

// Kit and direct benchmarks take their format from the same table and encode the same generated
// colour page, so rows with equal labels can be set against each other. On the kit side a page
// header and a PageBlock are prepared once, and each timed pass then opens, accesses and closes a
// file through Scribe5. The direct side does the matching libjpeg-turbo or libpng calls, with
// library errors turned into a false result by a long jump. The PDF and TIFF benchmarks use the
// same helpers to go through documents page by page. A failure ends the benchmark with an error
// instead of a figure.
constexpr uint32_t kWidth = 2480, kHeight = 3508;

struct KitFormat {
  const char* name;
  uint8_t format, compression;
  // The direct benchmarks choose by the sign: above 0 means JPEG, anything else goes to PNG. BMP's
  // -1 would therefore end up as PNG, which is why their range leaves it out.
  int hSample, vSample;  // JPEG sampling of the luma, 0 for PNG, -1 for BMP
};
// The benchmark argument is an index into this table. BMP has to stay first and the count has to
// match the ranges: 0 to 4 for the kit, 1 to 4 for the direct calls.
const KitFormat kFormats[] = {{"bmp", CFILEFRM_BMP, 0, -1, -1},
                              {"jpeg444", CFILEFRM_JPEG, 1, 1, 1},
                              {"jpeg422", CFILEFRM_JPEG, 2, 2, 1},
                              {"jpeg411", CFILEFRM_JPEG, 3, 2, 2},
                              {"png", CFILEFRM_PNG, 0, 0, 0}};

// The library, started once for the program with its shipped configuration.
struct Library {
  // Members are built before the constructor's body and destroyed after the destructor's, so the
  // folder is there before the library starts and until ScribeExit has returned.
  testkit::TempRoot root;
  bool ok = false;
  Library() { ok = startScribeWithShippedConfig(); }
  ~Library() { ScribeExit(); }
};

// Started on first use, so a run of only the direct benchmarks does not start Scribe5. Callers
// test ok before they go on.
Library& library() {
  static Library l;
  return l;
}

II_PGIMGINFO pageHeader(uint32_t type, uint32_t width, uint32_t height, uint32_t xRes, uint32_t yRes) {
  II_PGIMGINFO p = scribe::plainPageHeader(type, width, height, xRes, yRes);
  if (type == 0) {
    // A two-colour page gets white as its second palette entry, bytes 3 to 5. This goes with the
    // inverted bits of the fax page in pdfDocument, where 0 is black.
    p.wNumColors = 2;
    p.byPalette[3] = p.byPalette[4] = p.byPalette[5] = 255;
  }
  return p;
}

// A whole page in a caller's block: the header and the bits.
struct PageBlock {
  ScribeAccessParam a{};
  // `bits` must hold at least h.dwImgSize bytes; null leaves the bits unset, for a block that a
  // read will fill. The header needs at least one line, because the end line is the count less
  // one.
  explicit PageBlock(const II_PGIMGINFO& h, const uint8_t* bits) {
    a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
    a.PgImg.dwKind = II_MEMBLK_GLOBAL;
    auto* p = static_cast<II_PGIMGINFO*>(fioAllocMemBlk(&a.PgImg, uint32_t(II_PGIMGINFO_BLOCK(h.dwImgSize))));
    std::memcpy(p, &h, II_PGIMGINFO_BITS);
    if (bits) std::memcpy(iiPageBits(p), bits, h.dwImgSize);
    // One access covers the whole page: both block flags are set together and the end line is the
    // last one, 3507 for the A4 page.
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwEndLine = h.dwNumLines - 1;
  }
  // This object alone owns the memory, while copies of `a` merely point to it. Pass a PageBlock by
  // reference, since a copy would free the same block again.
  ~PageBlock() { fioFreeMemBlk(&a.PgImg); }
};

// The rows are in BGR order, so the direct paths ask for JCS_EXT_BGR and png_set_bgr instead of
// swapping bytes themselves.
const testkit::Page& colourPage() {
  static testkit::Page p = testkit::colourPage(kWidth, kHeight, 11, testkit::ColourOrder::BGR);
  return p;
}

ScribeOpenParam openRecord(uint8_t type, const std::string& file, uint8_t format, uint8_t compression, uint32_t page,
                           uint32_t pages, const II_PGIMGINFO& h) {
  ScribeOpenParam p{};
  p.byAType = type;
  // snprintf cuts a path that is too long for the field and still ends it with a zero.
  std::snprintf(p.szFileName, sizeof p.szFileName, "%s", file.c_str());
  p.byPgFileForm = format;
  p.byCmpForm = compression;
  p.dwPgNo = page;
  p.dwNumPgs = pages;
  p.PgImgInfo = h;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  return p;
}

bool scribeWrite(const std::string& file, const KitFormat& f, const PageBlock& block, const II_PGIMGINFO& h) {
  ScribeOpenParam p = openRecord(FIAT_WRITE, file, f.format, f.compression, 1, 1, h);
  int8_t entry = ScribeOpenFile(&p);
  if (entry < 0) return false;
  // Scribe5 gets a writable pointer, so it is given a copy; the block's own record stays the same
  // for the next pass.
  ScribeAccessParam a = block.a;
  bool ok = ScribeWriteFile(entry, &a) == 1;
  // Closed whether or not the write succeeded, so a failure does not keep the entry open. A
  // negative entry never gets this far, as nothing was opened.
  ScribeCloseFile(entry);
  return ok;
}

// Page `page` of `file` read into `block`; the error's text, or none.
const char* scribeRead(const std::string& file, uint8_t format, uint32_t page, const II_PGIMGINFO& h,
                       const PageBlock& block) {
  ScribeOpenParam p = openRecord(FIAT_READ, file, format, 0, page, 0, h);
  int8_t entry = ScribeOpenFile(&p);
  if (entry < 0) return "open failed";
  ScribeAccessParam a = block.a;
  bool ok = ScribeReadFile(entry, &a) == 1;
  ScribeCloseFile(entry);
  return ok ? nullptr : "read failed";
}

// The three JPEG samplings share page.jpg, so what it holds depends on which ran last. kitRead
// therefore writes its own file before timing.
std::string fileFor(const KitFormat& f) {
  return library().root.at(std::string("page.") + (f.format == CFILEFRM_BMP ? "bmp" : f.format == CFILEFRM_PNG ? "png" : "jpg"));
}

void kitWrite(benchmark::State& state) {
  const KitFormat& f = kFormats[state.range(0)];
  if (!library().ok) return state.SkipWithError("the library did not start");
  II_PGIMGINFO h = pageHeader(6, kWidth, kHeight, 300, 300);
  PageBlock block(h, colourPage().bits.data());
  std::string file = fileFor(f);
  for (auto _ : state)
    if (!scribeWrite(file, f, block, h)) return state.SkipWithError("write failed");
  state.SetLabel(f.name);
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(kitWrite)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void kitRead(benchmark::State& state) {
  const KitFormat& f = kFormats[state.range(0)];
  if (!library().ok) return state.SkipWithError("the library did not start");
  II_PGIMGINFO h = pageHeader(6, kWidth, kHeight, 300, 300);
  std::string file = fileFor(f);
  {
    // The inner scope frees this block before the one for reading is made, so two pages of about
    // 26 MB (7440 × 3508 bytes) are not held at once.
    PageBlock block(h, colourPage().bits.data());
    if (!scribeWrite(file, f, block, h)) return state.SkipWithError("write failed");
  }
  PageBlock block(h, nullptr);
  for (auto _ : state)
    if (const char* error = scribeRead(file, f.format, 1, h, block)) return state.SkipWithError(error);
  state.SetLabel(f.name);
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(kitRead)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// --- The same work by direct library calls ------------------------------------

struct DirectFailure {
  // Must stay the first member: directJpegFail casts the address of mgr back to the whole struct
  // to find the jump buffer.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg expects error_exit not to return, and its default ends the program. The jump goes back
// to the setjmp of the function that made the call, which cleans up and returns false.
void directJpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<DirectFailure*>(c->err)->jump, 1); }

bool directJpegWrite(const std::string& file, const KitFormat& f, const testkit::Page& page) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct c;
  DirectFailure err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = directJpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::fclose(out);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = uint32_t(page.width);
  c.image_height = uint32_t(page.height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  // The defaults depend on the input colour space, so that is set first. They also overwrite
  // quality and sampling, so those follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 75, TRUE);
  // Only the luma factors change; the chroma components keep their default 1 × 1. Luma 2 × 1 thus
  // halves the chroma across, 2 × 2 halves it in both directions and 1 × 1 keeps it whole.
  c.comp_info[0].h_samp_factor = f.hSample;
  c.comp_info[0].v_samp_factor = f.vSample;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(page.row(int(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Buffered data may reach the disk only at the close, so its result decides whether the file was
  // written.
  return std::fclose(out) == 0;
}

bool directJpegRead(const std::string& file, std::vector<uint8_t>& pixels) {
  FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  jpeg_decompress_struct d;
  DirectFailure err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = directJpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    std::fclose(in);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, in);
  jpeg_read_header(&d, TRUE);
  // jpeg_read_header sets a default output colour space, so the choice has to come after it and
  // before jpeg_start_decompress.
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  // The output size is set by jpeg_start_decompress. The caller keeps the vector between passes,
  // so only the first has to allocate it.
  pixels.resize(size_t(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + size_t(d.output_scanline) * d.output_width * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(in);
  return true;
}

bool directPngWrite(const std::string& file, const testkit::Page& page) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // With no error handlers given, libpng's own jump back to this point on an error, where the
  // structs and the file are released.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(p, out);
  png_set_IHDR(p, info, uint32_t(page.width), uint32_t(page.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  // PNG stores RGB, so libpng swaps the bytes of each row as it is written.
  png_set_bgr(p);
  for (int y = 0; y < page.height; ++y) png_write_row(p, page.row(y));
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return std::fclose(out) == 0;
}

bool directPngRead(const std::string& file, std::vector<uint8_t>& pixels) {
  FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    std::fclose(in);
    return false;
  }
  png_init_io(p, in);
  png_read_info(p, info);
  png_set_bgr(p);
  // Brings the info up to date with the BGR setting before the first row is read.
  png_read_update_info(p, info);
  uint32_t w = png_get_image_width(p, info), h = png_get_image_height(p, info);
  // Three bytes a pixel fits the 8-bit RGB that directPngWrite stores; another PNG type would need
  // another row size.
  pixels.resize(size_t(w) * h * 3);
  for (uint32_t y = 0; y < h; ++y) png_read_row(p, pixels.data() + size_t(y) * w * 3, nullptr);
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  std::fclose(in);
  return true;
}

// BMP has no outside library: the kit's figures stand alone.
void directWrite(benchmark::State& state) {
  const KitFormat& f = kFormats[state.range(0)];
  testkit::TempRoot root;
  std::string file = root.at("direct");
  for (auto _ : state) {
    bool ok = f.hSample > 0 ? directJpegWrite(file, f, colourPage()) : directPngWrite(file, colourPage());
    if (!ok) return state.SkipWithError("write failed");
  }
  state.SetLabel(f.name);
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(directWrite)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void directRead(benchmark::State& state) {
  const KitFormat& f = kFormats[state.range(0)];
  testkit::TempRoot root;
  std::string file = root.at("direct");
  // The file is made before the timed loop with the same sampling the label names, so only reading
  // is measured.
  bool ok = f.hSample > 0 ? directJpegWrite(file, f, colourPage()) : directPngWrite(file, colourPage());
  if (!ok) return state.SkipWithError("write failed");
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    ok = f.hSample > 0 ? directJpegRead(file, pixels) : directPngRead(file, pixels);
    if (!ok) return state.SkipWithError("read failed");
  }
  state.SetLabel(f.name);
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(directRead)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// --- Ten-page PDF documents ------------------------------------------------------

void pdfDocument(benchmark::State& state) {
  bool fax = state.range(0) == 0;
  if (!library().ok) return state.SkipWithError("the library did not start");
  testkit::Page faxPage = testkit::textPage(testkit::kA4Fine, 3);
  // The fax page with 0 black, as the library's BW pages are.
  for (auto& b : faxPage.bits) b = uint8_t(~b);
  II_PGIMGINFO h = fax ? pageHeader(0, testkit::kA4Fine.width, testkit::kA4Fine.height, 204, 196)
                       : pageHeader(6, kWidth, kHeight, 300, 300);
  PageBlock block(h, fax ? faxPage.bits.data() : colourPage().bits.data());
  std::string file = library().root.at(fax ? "fax.pdf" : "colour.pdf");
  for (auto _ : state) {
    // Pages are numbered from 1, and each one is a full open, write and close of the same
    // document, with the total of 10 given from the first. One iteration is thus ten pages, hence
    // the factor in the rate below.
    for (uint32_t n = 1; n <= 10; ++n) {
      ScribeOpenParam p = openRecord(FIAT_WRITE, file, CFILEFRM_PDF, fax ? 0x03 : 0x10, n, 10, h);
      int8_t entry = ScribeOpenFile(&p);
      if (entry < 0) return state.SkipWithError("open failed");
      ScribeAccessParam a = block.a;
      bool ok = ScribeWriteFile(entry, &a) == 1;
      ScribeCloseFile(entry);
      if (!ok) return state.SkipWithError("write failed");
    }
  }
  state.SetLabel(fax ? "10 MMR fax pages" : "10 colour JPEG pages");
  state.counters["pages/s"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(pdfDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every page of a long TIFF file (which the kit reads), each page opened,
// read and closed as a document copy does: of small grey pages, the cost of
// finding each page among many; of colour pages of 1 MB, the cost of a page
// in a large file.
void kitTiffPages(benchmark::State& state) {
  if (!library().ok) return state.SkipWithError("the library did not start");
  const uint32_t pages = uint32_t(state.range(0));
  const bool colour = state.range(1) != 0;
  // A colour page is 600 × 600 × 3 = 1080000 bytes, so 40 of them make about 43 MB; a grey page is
  // only 256 bytes, which leaves mostly the cost of getting to it.
  const uint32_t side = colour ? 600 : 16;
  testkit::TiffBuilder b;
  for (uint32_t n = 0; n < pages; ++n) {
    // The numbers are TIFF tags: 256 and 257 width and height, 258 bits per sample, 259
    // compression (1 is none), 262 the colour model (2 is RGB, 1 is grey with 0 as black) and 277
    // samples per pixel.
    b.page().longValue(256, side).longValue(257, side);
    if (colour)
      b.shorts(258, {8, 8, 8});
    else
      b.shortValue(258, 8);
    b.shortValue(259, 1).shortValue(262, colour ? 2 : 1).shortValue(277, colour ? 3 : 1);
    // The whole page is one strip, filled with its page number cut to a byte, so the fill repeats
    // after 256 pages.
    b.strips({std::string(size_t(side) * side * (colour ? 3 : 1), char(n))});
  }
  std::string file = library().root.at("pages.tif");
  if (!testkit::writeFile(file, b.build())) return state.SkipWithError("the file cannot be written");
  // Settled, as a document from earlier is: its change time cannot be set
  // back, so a timed run waits for it (the smoke run does not).
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  if (testkit::benchIterations(2) > 1) std::this_thread::sleep_for(std::chrono::nanoseconds(plat::file::kSettleNs));
  // The block takes the page as its open describes it (all pages alike).
  II_PGIMGINFO h = pageHeader(colour ? 6 : 2, side, side, 72, 72);
  // This open reads no page; it is there for the header that Scribe5 puts into the record. That
  // header then sizes the block and goes into every timed open, so it must be taken before the
  // block is made.
  ScribeOpenParam first = openRecord(FIAT_READ, file, CFILEFRM_TIFF, 0, 1, 0, h);
  int8_t opened = ScribeOpenFile(&first);
  if (opened < 0) return state.SkipWithError("open failed");
  ScribeCloseFile(opened);
  h = first.PgImgInfo;
  PageBlock block(h, nullptr);
  for (auto _ : state) {
    for (uint32_t n = 1; n <= pages; ++n)
      if (const char* error = scribeRead(file, CFILEFRM_TIFF, n, h, block)) return state.SkipWithError(error);
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * pages, benchmark::Counter::kIsRate);
}
// The arguments are the page count and whether the pages are colour. One iteration is a pass over
// the whole file, so the number of passes is fixed here and not left to the benchmark library's
// own timing.
BENCHMARK(kitTiffPages)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({40, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(testkit::benchIterations(3));

}  // namespace
