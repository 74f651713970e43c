// The conversion of pages for a sending place on small fixture pages: the
// image type chains and their halftones, the order of burning and type
// conversion, the square-pixel burn of a fax page, the scale of the
// document's annotations, noise removal, resolution and the TIFF-FX codes.
#include <cstring>
#include <filesystem>

#include <testkit/adjunct_builders.h>
#include "memblk_ops.h"
#include "send_internal.h"
#include "send_support.h"

namespace {

namespace pb = adjunct::pluginbar;
namespace ap = adjunct::plugin;
using sendtest::pageImage;
using sendtest::pixelAt;

const uint8_t kBlack[3] = {0, 0, 0};
const uint8_t kRed[3] = {255, 0, 0};

// An annotation of one filled rectangle item (w x h at x, y) in an area
// of `areaKind`.
II_MEMBLK rectangle(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t colour[3], uint32_t areaKind = 0) {
  return adjtest::info({adjtest::area(
      areaKind, x, y, w, h,
      {adjtest::item(II_ITEM_BLACK, 0, 0, 0, 0, w, h, {adjtest::figure(0, 0, w, h, 0, 6, colour, 0, colour)})})});
}

struct Owned {
  II_PGIMGINFO* p;
  ~Owned() { iiGlobalFree(p); }
};

class Conversion : public sendtest::SendTest {
 protected:
  pb::PluginApplication& app() { return pb::barState().table.apps[0]; }
  void SetUp() override {
    SendTest::SetUp();
    programPlace(CFILEFRM_TIFF);
  }
  // Page 1 of a written file, read through the image file library.
  II_PGIMGINFO* readFile(const std::string& file, uint8_t format) {
    ap::ScribeSession session;
    ap::ScribeCalls sc = ap::scribeCalls();
    ScribeOpenParam p{};
    p.byAType = FIAT_READ;
    std::snprintf(p.szFileName, sizeof p.szFileName, "%s", file.c_str());
    p.byPgFileForm = format;
    p.dwPgNo = 1;
    p.dwNumPgs = 1;
    p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p.byAnnoMode = 2;
    int8_t e = sc.open(&p);
    if (e < 0) return nullptr;
    uint32_t lines = p.PgImgInfo.dwNumLines ? p.PgImgInfo.dwNumLines : p.PgImgInfo.dwNumVPxl;
    uint64_t size = II_PGIMGINFO_BLOCK(uint64_t(p.PgImgInfo.dwLineBytes) * lines);
    auto* img = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(size));
    std::memcpy(img, &p.PgImgInfo, 823);
    img->dwSize = uint32_t(size);
    ScribeAccessParam a{};
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwEndLine = lines - 1;
    a.PgImg.dwSize = a.Anno.dwSize = a.Tmb.dwSize = II_MEMBLK_SIZE;
    a.PgImg.dwKind = II_MEMBLK_GLOBAL;
    a.PgImg.hGlobal = a.PgImg.lpData = img;
    bool ok = sc.read(e, &a) != 0;
    sc.close(e);
    if (!ok) {
      iiGlobalFree(img);
      return nullptr;
    }
    return img;
  }
  // Sends one document to the place (whose program changes nothing) and
  // reads page `k`'s file back.
  II_PGIMGINFO* sendAndRead(ImageInformation* doc, uint32_t k, uint32_t pages) {
    for (const auto& f : std::filesystem::directory_iterator(sendFolder())) std::filesystem::remove(f.path());
    std::vector<ImageInformation*> docs{doc};
    EXPECT_EQ(send(0, docs), 0);
    std::string file = sendFolder() + "Doc" + (pages > 1 ? "_" + std::to_string(k) : "") + ".tif";
    return readFile(file, CFILEFRM_TIFF);
  }
};

TEST_F(Conversion, ImageTypeChains) {
  struct Case {
    uint32_t source;
    int32_t target;
    int32_t halftone;
    uint32_t type;  // the type that comes out
    uint32_t bpp;
    uint32_t dark, light;  // what a dark and a light pixel become
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0, 1},                 // the page's own type: untouched
      {2, 255, 0, 2, 8, 0x00, 0xFF},         // keep the type
      {1, 0, 0, 0, 1, 0, 1},                 // 16 grey through full colour and 256 grey
      {2, 1, 0, 1, 4, 0, 15},                // one conversion only
      {2, 0, 1, 0, 1, 0, 1},                 // dither
      {6, 0, 2, 0, 1, 0, 1},                 // error diffusion
      {0, 6, 0, 6, 24, 0x000000, 0xFFFFFF},  // black and white to full colour
      {6, 3, 0, 3, 4, 0, 7},                 // 8 colours, plain threshold
      {6, 3, 1, 3, 4, 0, 7},                 // 8 colours, dither
      {6, 5, 0, 5, 8, 0, 255},               // 256 colours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.target) + " h" + std::to_string(c.halftone));
    app().imageType = c.target;
    app().halftoneType = c.halftone;
    // A black left half and a white right half: halftones (error diffusion
    // picks its weights at random) leave them as they are.
    auto value = [&](bool dark) -> uint32_t {
      switch (c.source) {
        case 0: return dark ? 0 : 1;
        case 1: return dark ? 0 : 15;
        case 2: return dark ? 0x00 : 0xFF;
        default: return dark ? 0x000000 : 0xFFFFFF;
      }
    };
    II_PGIMGINFO* page = pageImage(c.source, 32, 16, 200, 200, [&](uint32_t x, uint32_t) { return value(x < 16); });
    II_PGIMGINFO* before = page;
    ASSERT_EQ(ap::ConvertSendImageType(0, &page), 1u);
    Owned owned{page};
    if (c.type == c.source) {
      EXPECT_EQ(page, before);
    }
    EXPECT_EQ(page->dwImgType, c.type);
    EXPECT_EQ(page->dwBpp, c.bpp);
    EXPECT_EQ(page->dwSize, page->dwLineBytes * page->dwNumLines + 823);
    EXPECT_EQ(page->dwXRes, 200u);
    if (c.type == 5) {
      // A palette of 256 colours: look the pixels up.
      auto rgb = [&](uint32_t i) {
        return page->byPalette[3 * i] + page->byPalette[3 * i + 1] + page->byPalette[3 * i + 2];
      };
      EXPECT_LT(rgb(pixelAt(page, 2, 8)), 150);
      EXPECT_GT(rgb(pixelAt(page, 30, 8)), 600);
    } else {
      EXPECT_EQ(pixelAt(page, 2, 8), c.dark);
      EXPECT_EQ(pixelAt(page, 30, 8), c.light);
    }
  }
}

TEST_F(Conversion, ColourPagesAreBurnedBeforeTheirTypeChangesOtherPagesAfter) {
  app().annotationStick = 1;
  // Full colour to black and white: the red burn takes part in the
  // threshold (red is darker than middle grey) and comes out black.
  app().imageType = 0;
  ImageInformation* colour = sendtest::document(
      "Doc", {sendtest::pageInfo(1, pageImage(6, 32, 32, 200, 200, [](uint32_t, uint32_t) { return 0xFFFFFFu; }),
                                 rectangle(8, 8, 8, 8, kRed))});
  Owned bw{sendAndRead(colour, 1, 1)};
  sendtest::freeDocument(colour);
  ASSERT_TRUE(bw.p);
  EXPECT_EQ(bw.p->dwImgType, 0u);
  EXPECT_EQ(pixelAt(bw.p, 12, 12), 0u);
  EXPECT_EQ(pixelAt(bw.p, 20, 20), 1u);
  // Black and white to full colour: converted first, so the burn keeps its red.
  app().imageType = 6;
  ImageInformation* mono = sendtest::document(
      "Doc", {sendtest::pageInfo(1, sendtest::bwPage(32, 32, 200, 200, 0), rectangle(8, 8, 8, 8, kRed))});
  Owned full{sendAndRead(mono, 1, 1)};
  sendtest::freeDocument(mono);
  ASSERT_TRUE(full.p);
  EXPECT_EQ(full.p->dwImgType, 6u);
  uint32_t red = pixelAt(full.p, 12, 12);
  if (full.p->dwChannelOrder) red = (red & 0xFF) << 16 | (red & 0xFF00) | red >> 16;
  EXPECT_EQ(red, 0xFF0000u);
}

TEST_F(Conversion, AFaxPageIsBurnedOnSquarePixels) {
  app().annotationStick = 1;
  // 64 x 32 pixels at 204 x 98 dpi; the rectangle's 16 lines, drawn on a
  // page stretched to square pixels, come back as about 8.
  II_PGIMGINFO* page = sendtest::bwPage(64, 32, 204, 98, 0);
  II_MEMBLK anno = rectangle(8, 8, 16, 16, kBlack);
  ASSERT_EQ(ap::StickSendAnnotation(0, &page, 1, adjunct::annoInfoOf(&anno)), 1u);
  Owned owned{page};
  EXPECT_EQ(page->dwNumHPxl, 64u);
  EXPECT_EQ(page->dwNumVPxl, 32u);
  EXPECT_EQ(pixelAt(page, 16, 6), 0u);
  EXPECT_EQ(pixelAt(page, 16, 14), 1u);
  EXPECT_EQ(pixelAt(page, 4, 6), 1u);
  adjtest::release(anno);
}

TEST_F(Conversion, DocumentAnnotationsScaleFromTheFirstPagesResolution) {
  app().annotationStick = 1;
  struct Case {
    uint32_t firstRes;  // 0: the first page has no image
    uint32_t inside;    // a pixel inside the burned square on page 2 at 400 dpi
  };
  // Page 1 at 200 dpi: the 10-pixel square is 20 pixels on page 2.  Without
  // a first page image there is no scale: it keeps its 10 pixels.
  for (Case c : {Case{200, 15}, Case{0, 5}}) {
    SCOPED_TRACE(c.firstRes);
    II_PGIMGINFO* first = c.firstRes ? sendtest::bwPage(32, 32, c.firstRes, c.firstRes, 0) : nullptr;
    ImageInformation* doc = sendtest::document(
        "Doc", {sendtest::pageInfo(1, first), sendtest::pageInfo(2, sendtest::bwPage(64, 64, 400, 400, 0))},
        rectangle(0, 0, 10, 10, kBlack, 1));
    Owned page2{sendAndRead(doc, 2, 2)};
    sendtest::freeDocument(doc);
    ASSERT_TRUE(page2.p);
    EXPECT_EQ(pixelAt(page2.p, c.inside, c.inside), 0u);
    EXPECT_EQ(pixelAt(page2.p, c.inside + 6, c.inside + 6), 1u);
  }
}

TEST_F(Conversion, NoiseRemovalTouchesOnlyTheTypesItFilters) {
  app().noiseCorrect = 1;
  for (uint32_t type : {1u, 4u, 5u}) {
    II_PGIMGINFO* page = pageImage(type, 16, 16, 200, 200, [](uint32_t, uint32_t) { return 3u; });
    II_PGIMGINFO* before = page;
    EXPECT_EQ(ap::EliminateSendNoise(0, &page), 1u);
    EXPECT_EQ(page, before) << type;
    iiGlobalFree(page);
  }
  // A lone black pixel on white goes.
  II_PGIMGINFO* page =
      pageImage(0, 16, 16, 200, 200, [](uint32_t x, uint32_t y) { return x == 8 && y == 8 ? 0u : 1u; });
  ASSERT_EQ(ap::EliminateSendNoise(0, &page), 1u);
  Owned owned{page};
  EXPECT_EQ(pixelAt(page, 8, 8), 1u);
}

TEST_F(Conversion, ResolutionChangeRoundsHalvesUp) {
  app().xResolution = 100;
  app().yResolution = 100;
  II_PGIMGINFO* page = sendtest::bwPage(65, 48, 200, 200, 0);
  ASSERT_EQ(ap::ConvertSendResolution(0, &page), 1u);
  Owned owned{page};
  EXPECT_EQ(page->dwNumHPxl, 33u);
  EXPECT_EQ(page->dwNumVPxl, 24u);
  EXPECT_EQ(page->dwXRes, 100u);
  EXPECT_EQ(page->dwSize, page->dwLineBytes * page->dwNumLines + 823);
  // Already there, or no target: untouched.
  II_PGIMGINFO* same = page;
  EXPECT_EQ(ap::ConvertSendResolution(0, &page), 1u);
  EXPECT_EQ(page, same);
}

TEST_F(Conversion, TiffFxResolutionCodes) {
  struct Case {
    int32_t h, v;
    uint8_t code;
  };
  for (Case c : {Case{204, 98, 0}, Case{204, 196, 4}, Case{204, 391, 8}, Case{408, 391, 12}, Case{200, 100, 16},
                 Case{200, 200, 20}, Case{300, 300, 24}, Case{400, 400, 28}, Case{600, 600, 0}, Case{0, 0, 0}}) {
    EXPECT_EQ(ap::tiffFxResolutionCode(c.h, c.v), c.code) << c.h << "x" << c.v;
  }
}

}  // namespace
