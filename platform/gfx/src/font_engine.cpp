/*
 * Turns a Font into a pango description with Win32-style cell metrics, and caches the result. Each
 * thread has its own FontEngine, reached through current(), which rebuilds the font map, the
 * context and an empty cache whenever the font generation has changed. resolve() then finds the
 * face, reads its tables in font units, derives the em size from the asked height and scales the
 * metrics to whole pixels. References that it returns last until the next rebuild on that thread.
 */
#include "font_engine.h"

#include "font_libraries.h"
#include <plat/bytes.h>
#include <plat/gfx/dc.h>
#include <plat/gfx/fonts.h>
#include <plat/gfx/surface.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "font_setup.h"

namespace plat::gfx::detail {

namespace {

// Cell metrics of a face in font units, as Win32 took them:
// the Win32 ascent and descent and the average character width of the
// OS/2 table, the widest advance of the hhea table.
struct FaceUnits {
  int unitsPerEm = 2048;
  int ascent = 1901;
  int descent = 483;
  int averageWidth = 1038;
  int maxAdvance = 2048;
};

FaceUnits faceUnits(PangoFont* font) {
  FaceUnits u;
  hb_font_t* hb = pango_font_get_hb_font(font);
  if (!hb) return u;
  hb_face_t* face = hb_font_get_face(hb);
  u.unitsPerEm = int(hb_face_get_upem(face));
  hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
  unsigned length = 0;
  const char* d = hb_blob_get_data(os2, &length);
  // 78 bytes reach to the end of the Win32 descent, the two bytes at offset 76.
  bool haveOs2 = d && length >= 78;
  if (haveOs2) {
    u.averageWidth = int16_t(plat::bytes::be16(d + 2));
    u.ascent = plat::bytes::be16(d + 74);
    u.descent = plat::bytes::be16(d + 76);
  }
  hb_blob_destroy(os2);
  // Without usable OS/2 heights the line extents of an unscaled font serve, which are in font
  // units. HarfBuzz gives the descender as negative below the baseline, hence the sign change. If
  // these are no use either, the em is split 4 to 1, so the sum that resolve() divides by stays
  // above zero for a normal em.
  if (!haveOs2 || u.ascent + u.descent <= 0) {
    hb_font_extents_t e{};
    hb_font_t* plain = hb_font_create(face);
    hb_font_get_h_extents(plain, &e);
    hb_font_destroy(plain);
    u.ascent = e.ascender;
    u.descent = -e.descender;
    if (u.ascent + u.descent <= 0) {
      u.ascent = u.unitsPerEm * 4 / 5;
      u.descent = u.unitsPerEm / 5;
    }
    if (!haveOs2) u.averageWidth = u.unitsPerEm / 2;
  }
  hb_blob_t* hhea = hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a'));
  d = hb_blob_get_data(hhea, &length);
  u.maxAdvance = d && length >= 12 ? plat::bytes::be16(d + 10) : u.unitsPerEm;
  hb_blob_destroy(hhea);
  return u;
}

bool japaneseFamily(const std::string& families) { return families.find("IPA") != std::string::npos; }

// The em size of a cell height of 16 pixels: the size a font of height 0 gets.
constexpr int kDefaultCellHeight = 16;
// Larger fonts are drawn at this em size: no page needs more.
constexpr double kLargestEm = 8192;

}  // namespace

ResolvedFont::~ResolvedFont() {
  if (description) pango_font_description_free(description);
}

namespace {

thread_local std::unique_ptr<FontEngine> t_engine;

}  // namespace

// Touches the thread's slot without building an engine; current() does that on first use.
void FontEngine::prepareThisThread() { (void)t_engine.get(); }

FontEngine& FontEngine::current() {
  if (!t_engine) t_engine.reset(new FontEngine);
  if (t_engine->generation_ != fontGeneration()) t_engine->rebuild(fontGeneration());
  return *t_engine;
}

FontEngine::~FontEngine() {
  // Cached fonts and the context go before the font map that they were made from.
  fonts_.clear();
  if (context_) g_object_unref(context_);
  if (fontMap_) g_object_unref(fontMap_);
}

void FontEngine::rebuild(unsigned) {
  fonts_.clear();
  if (context_) g_object_unref(context_);
  if (fontMap_) g_object_unref(fontMap_);
  unsigned generation = 0;
  // The generation stored at the end is the one obtained with this configuration, so a change
  // during the rebuild shows up at the next current().
  FcConfig* config = currentFontConfig(generation);
  // A new font map reads the default set-up too (on a thread of its own).
  waitForDefaultSetUp();
  fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (config) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    // The font map holds a reference of its own, so this one can be dropped.
    FcConfigDestroy(config);
  }
  context_ = pango_font_map_create_context(fontMap_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, TRUE);
  pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
  generation_ = generation;
}

const ResolvedFont& FontEngine::resolve(const Font& font) {
  // Underline, strike-out and escapement are left out, as nothing below depends on them. The
  // separators keep height 12 with weight 400 apart from height 1 with weight 2400.
  std::string key = font.face + '\x1f' + std::to_string(font.height) + '\x1f' + std::to_string(font.weight) +
                    (font.italic ? "i" : "r") + '\x1f' + std::to_string(font.width) + '\x1f' +
                    std::to_string(font.charSet) + '\x1f' + std::to_string(font.pitchAndFamily);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return *found->second;

  auto r = std::make_unique<ResolvedFont>();
  std::string families = fonts::familyList(font.face, font.charSet, font.pitchAndFamily);
  r->language = japaneseFamily(families) ? "ja" : "en";
  int weight = font.weight <= 0 ? 400 : std::min(font.weight, 1000);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, families.c_str());
  pango_font_description_set_weight(d, PangoWeight(weight));
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // A provisional size, just to find the face; its metrics are read in font units, and the real
  // size is set further down.
  pango_font_description_set_absolute_size(d, 1024.0 * PANGO_SCALE);

  // The metrics come from the face that the description finds first.
  pango_context_set_language(context_, pango_language_from_string(r->language.c_str()));
  PangoFont* reference = pango_context_load_font(context_, d);
  FaceUnits u;
  if (reference) {
    u = faceUnits(reference);
    PangoFontDescription* found = pango_font_describe(reference);
    if (const char* family = pango_font_description_get_family(found)) r->metrics.family = family;
    pango_font_description_free(found);
    g_object_unref(reference);
  }
  int cell = font.height > 0 ? font.height : 0;
  double em;
  // A cell height has to be converted to an em size: with the default FaceUnits, 16 gives 16 x
  // 2048 / 2384, about 13.74. A negative height is the em size already.
  if (font.height < 0) em = -double(font.height);
  else em = double(cell ? cell : kDefaultCellHeight) * u.unitsPerEm / (u.ascent + u.descent);
  if (em > kLargestEm || em < 1.0) {
    em = std::clamp(em, 1.0, kLargestEm);
    cell = 0;  // the cell follows the em size that is drawn
  }
  double scale = em / u.unitsPerEm;
  FontMetrics& m = r->metrics;
  m.ascent = int(std::lround(u.ascent * scale));
  // The descent takes what the ascent leaves, so that rounding cannot change the asked height:
  // cell 16 with ascent 13 gives 3.
  m.descent = cell ? cell - m.ascent : int(std::lround(u.descent * scale));
  m.height = m.ascent + m.descent;
  m.internalLeading = std::max(0, m.height - int(std::lround(em)));
  m.aveCharWidth = std::max(1, int(std::lround(u.averageWidth * scale)));
  m.maxCharWidth = std::max(1, int(std::lround(u.maxAdvance * scale)));
  // An average width of 7 with 14 asked gives a scale of 2, and a widest advance of 14 becomes 28.
  if (font.width > 0) {
    // Glyphs are stretched to the asked average width (within reason).
    r->xScale = std::clamp(double(std::min(font.width, 1 << 16)) / m.aveCharWidth, 1.0 / 64, 64.0);
    m.aveCharWidth = std::max(1, int(std::lround(m.aveCharWidth * r->xScale)));
    m.maxCharWidth = std::max(1, int(std::lround(m.maxCharWidth * r->xScale)));
  }
  m.weight = weight;
  // Pango counts 1024 units to the pixel, so an em of 13.74 keeps its fraction here.
  pango_font_description_set_absolute_size(d, std::max(1.0, std::round(em * PANGO_SCALE)));
  // From here on the ResolvedFont owns the description and frees it in its destructor.
  r->description = d;

  // Decoration lines from the face's own metrics, as whole rows.
  if (PangoFont* sized = pango_context_load_font(context_, d)) {
    PangoFontMetrics* fm = pango_font_get_metrics(sized, nullptr);
    auto rows = [](int pangoUnits) { return int(std::lround(double(pangoUnits) / PANGO_SCALE)); };
    r->underlineThickness = std::max(1, rows(pango_font_metrics_get_underline_thickness(fm)));
    // Pango measures both positions upwards from the baseline, the offsets here run downwards:
    // -1536 units become 2 rows below. An underline above the baseline is moved to it, and a
    // strike-out stays at least one row above.
    r->underlineOffset = std::max(0, -rows(pango_font_metrics_get_underline_position(fm)));
    r->strikeThickness = std::max(1, rows(pango_font_metrics_get_strikethrough_thickness(fm)));
    r->strikeOffset = -std::max(1, rows(pango_font_metrics_get_strikethrough_position(fm)));
    pango_font_metrics_unref(fm);
    g_object_unref(sized);
  }
  // The map holds pointers, so adding further fonts does not move this one.
  return *fonts_.emplace(key, std::move(r)).first->second;
}

}  // namespace plat::gfx::detail
