// The support queries: the formats, compressions and paper sizes that the
// configuration offers, and the fixed rules of what may be written how.
#include <scribe/frame.h>
#include <scribe/paths.h>

#include <scribe/scribe.h>

#include <cstring>

namespace scribe {
namespace {

// Tells callers which formats, compressions and paper sizes they can offer, and checks whether an
// image type, resolution or quality factor goes with a format. The lists come from the
// configuration: a format has to be offered, and bits in its masks switch the single choices on.
// ChoiceBuilder puts the default in entry 0, and buildChoices feeds it from fixed tables whose
// order is the order of the list. The check functions use fixed rules, apart from the Tiff-fx
// resolutions, which follow a configured mask.
void addFormat(ScribeFormatList& list, uint8_t code, std::string_view name, const FormatConfig& c, uint8_t defaultComp,
               uint32_t mask) {
  // A full list drops further formats silently, and the count stays at the maximum.
  if (list.dwNumFormats >= SCRIBE_MAX_FORMATS) return;
  ScribeFormatEntry& e = list.aFormat[list.dwNumFormats++];
  e.byPgFileForm = code;
  plat::text::putTerminated(e.szFormatName, name);
  plat::text::putTerminated(e.szExtension, c.extension);
  e.byDefaultComp = defaultComp;
  e.dwCompMask = mask;
}

// Tiff and Tiff-fx: one entry when exactly one variant is switched on,
// otherwise both.
void addPagedFormats(ScribeFormatList& list, const FormatConfig& c, uint8_t single, uint8_t multi,
                     uint8_t defaultComp) {
  // With both variants switched off neither flag is set, so both entries are added, just as with
  // both switched on.
  bool onlySingle = c.singlePage == 1 && c.multiPage != 1;
  bool onlyMulti = c.singlePage != 1 && c.multiPage == 1;
  if (!onlyMulti) addFormat(list, single, c.singleName, c, defaultComp, c.compMask);
  if (!onlySingle) addFormat(list, multi, c.multiName, c, defaultComp, c.compMask);
}

// A choice list with the default in entry 0 and the other offered choices
// after it, in the order given.
class ChoiceBuilder {
 public:
  // Entry 0 is reserved for the default before it is known, so the count starts at 1. If no
  // default turns up, entry 0 remains as code 0 with an empty name and still counts.
  explicit ChoiceBuilder(ScribeChoiceList& list) : list_(list) {
    list_.dwNumChoices = 1;
    list_.byCode[0] = 0;
    std::memset(list_.szChoiceName[0], 0, sizeof list_.szChoiceName[0]);
  }
  void add(uint32_t code, bool isDefault, std::string_view name) {
    // The default goes into the reserved entry without raising the count; another choice takes the
    // next free one. A second default would overwrite the first, so a table must not match twice.
    uint32_t slot = isDefault ? 0 : list_.dwNumChoices;
    if (slot >= SCRIBE_MAX_CHOICES) return;
    if (!isDefault) ++list_.dwNumChoices;
    list_.byCode[slot] = static_cast<uint8_t>(code);
    plat::text::putTerminated(list_.szChoiceName[slot], name);
  }

 private:
  ScribeChoiceList& list_;
};

// A code without a configured name gives an empty name; the choice is still listed. The view
// points into the map and is valid as long as the configuration's entry is.
std::string_view nameOf(const std::map<uint32_t, std::string>& names, uint32_t code) {
  auto it = names.find(code);
  return it == names.end() ? std::string_view() : std::string_view(it->second);
}

struct ChoiceRow {
  uint32_t bit;  // 0: always offered
  uint32_t code;
};

// For the Jpeg table with mask 0x05 and default 3, code 1 goes to entry 1, code 2 is skipped
// because bit 0x02 is off, and code 3 goes to entry 0. The list reads 3, 1 with a count of 2.
void buildChoices(ScribeChoiceList& list, const FormatConfig& c, const ChoiceRow* rows, size_t n,
                  bool (*matches)(uint8_t defaultComp, uint32_t code)) {
  ChoiceBuilder b(list);
  for (size_t i = 0; i < n; ++i) {
    if (rows[i].bit && !(c.compMask & rows[i].bit)) continue;
    b.add(rows[i].code, matches(c.defaultComp, rows[i].code), nameOf(c.compNames, rows[i].code));
  }
}

bool sameCode(uint8_t defaultComp, uint32_t code) { return defaultComp == code; }
bool samePdfCode(uint8_t defaultComp, uint32_t code) {
  // The configured default 0x20 counts as code 4 too; 0x20 is also the mask bit of that row.
  return code == 4 ? (defaultComp == 4 || defaultComp == 0x20) : defaultComp == code;
}

}  // namespace
}  // namespace scribe

using scribe::frame;

NV_ENTRY uint32_t ScribeGetSupportFormat(ScribeFormatList* list) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    if (!list) return 0;
    const scribe::ScribeConfig& c = frame().config;
    // The count is cleared first because addFormat appends at it. The order of the blocks below is
    // the order in which the caller sees the formats.
    list->dwNumFormats = 0;
    const auto& bmp = c.format(scribe::kSecBitmap);
    if (bmp.offered()) scribe::addFormat(*list, CFILEFRM_BMP, bmp.name, bmp, bmp.defaultComp, bmp.compMask);
    const auto& tiff = c.format(scribe::kSecTiff);
    if (tiff.offered()) scribe::addPagedFormats(*list, tiff, CFILEFRM_TIFF, CFILEFRM_TIFFMLTPG, tiff.defaultComp);
    const auto& fx = c.format(scribe::kSecTiffFx);
    // Only the low two bits of the default are passed on, which keeps it within the codes 0 to 3.
    if (fx.offered())
      scribe::addPagedFormats(*list, fx, CFILEFRM_FxPages, CFILEFRM_FxPagesMLTPG,
                              static_cast<uint8_t>(fx.defaultComp & 0x03));
    const auto& jpeg = c.format(scribe::kSecJpeg);
    if (jpeg.offered()) scribe::addFormat(*list, CFILEFRM_JPEG, jpeg.name, jpeg, jpeg.defaultComp, jpeg.compMask);
    const auto& png = c.format(scribe::kSecPng);
    // There is no compression to choose for this format, so default and mask are 0 whatever the
    // configuration says.
    if (png.offered()) scribe::addFormat(*list, CFILEFRM_PNG, png.name, png, 0, 0);
    const auto& pdf = c.format(scribe::kSecPdf);
    if (pdf.offered()) scribe::addFormat(*list, CFILEFRM_PDF, pdf.name, pdf, pdf.defaultComp, pdf.compMask);
    const auto& original = c.format(scribe::kSecOriginal);
    if (original.offered()) scribe::addFormat(*list, CFILEFRM_RQTN, original.name, original, 0, 0);
    return list->dwNumFormats > 0 ? 1 : 0;
  });
}

NV_ENTRY uint32_t ScribeGetSupportOperation(uint8_t format, uint32_t* readable, uint32_t* writable) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    // The outputs are written only for a valid code and two non-null pointers; on 0 they keep
    // their old values.
    if (format < 1 || format > 9 || !readable || !writable) return 0;
    *readable = format == CFILEFRM_PDF ? 0 : 1;
    *writable = 1;
    return 1;
  });
}

NV_ENTRY uint32_t ScribeGetSupportCompression(uint8_t format, ScribeChoiceList* list) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    if (!list) return 0;
    const scribe::ScribeConfig& c = frame().config;
    // Cleared before the switch, so a refused format leaves an empty list. Result 1 with a count
    // of 0 means that the format is offered but has nothing to choose.
    list->dwNumChoices = 0;
    using scribe::ChoiceRow;
    switch (format) {
      case CFILEFRM_RQTN: return c.format(scribe::kSecOriginal).offered() ? 1 : 0;
      case CFILEFRM_PNG: return c.format(scribe::kSecPng).offered() ? 1 : 0;
      case CFILEFRM_BMP: {
        const auto& bmp = c.format(scribe::kSecBitmap);
        if (!bmp.offered()) return 0;
        // Without bit 0x01 only the uncompressed form is left, which needs no list.
        if (!(bmp.compMask & 0x01)) return 1;
        // The default (RLE for any non-zero default) first, the other second.
        static const ChoiceRow rows[] = {{0, 0}, {0x01, 1}};
        // A configured default of 5, for example, still counts as code 1, so that entry 0 is
        // filled for any value.
        scribe::buildChoices(*list, bmp, rows, 2, [](uint8_t d, uint32_t code) { return (d != 0) == (code == 1); });
        return 1;
      }
      case CFILEFRM_TIFF:
      case CFILEFRM_TIFFMLTPG: {
        const auto& tiff = c.format(scribe::kSecTiff);
        // The multi-page code is accepted only with the multi-page variant switched on; the
        // single-page code needs just the section offered.
        if (!tiff.offered() || (format == CFILEFRM_TIFFMLTPG && tiff.multiPage != 1)) return 0;
        // Code 0 has no bit and is listed under any mask. The rows are in display order, which is
        // not the order of the codes.
        static const ChoiceRow rows[] = {{0, 0},    {0x01, 1}, {0x04, 3}, {0x08, 4}, {0x10, 6},
                                         {0x02, 2}, {0x20, 7}, {0x40, 8}, {0x80, 9}};
        scribe::buildChoices(*list, tiff, rows, std::size(rows), scribe::sameCode);
        return 1;
      }
      case CFILEFRM_FxPages:
      case CFILEFRM_FxPagesMLTPG: {
        const auto& fx = c.format(scribe::kSecTiffFx);
        if (!fx.offered() || (format == CFILEFRM_FxPagesMLTPG && fx.multiPage != 1)) return 0;
        // Here code 0 depends on a bit like the others, so an empty mask leaves just the reserved,
        // nameless entry.
        static const ChoiceRow rows[] = {{0x01, 0}, {0x02, 1}, {0x04, 2}, {0x08, 3}};
        scribe::buildChoices(*list, fx, rows, std::size(rows), scribe::sameCode);
        return 1;
      }
      case CFILEFRM_JPEG: {
        const auto& jpeg = c.format(scribe::kSecJpeg);
        if (!jpeg.offered()) return 0;
        static const ChoiceRow rows[] = {{0x01, 1}, {0x02, 2}, {0x04, 3}};
        scribe::buildChoices(*list, jpeg, rows, std::size(rows), scribe::sameCode);
        return 1;
      }
      case CFILEFRM_PDF: {
        const auto& pdf = c.format(scribe::kSecPdf);
        if (!pdf.offered()) return 0;
        // For PDF, too, code 0 is listed under any mask, and code 4 comes directly after it.
        static const ChoiceRow rows[] = {{0, 0}, {0x20, 4}, {0x01, 1}, {0x02, 2}, {0x04, 3}, {0x10, 0x10}};
        scribe::buildChoices(*list, pdf, rows, std::size(rows), scribe::samePdfCode);
        return 1;
      }
      default: return 0;
    }
  });
}

NV_ENTRY uint32_t ScribeGetSupportPaperSize(uint8_t format, ScribeChoiceList* list) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    if (!list) return 0;
    list->dwNumChoices = 0;
    const auto& fx = frame().config.format(scribe::kSecTiffFx);
    if ((format != CFILEFRM_FxPages && format != CFILEFRM_FxPagesMLTPG) || !fx.offered()) return 0;
    struct Paper {
      uint32_t bit;
      uint32_t code;
    };
    static const Paper americanFirst[] = {{0x02, 32}, {0x04, 64}, {0x01, 0}, {0x08, 96}, {0x10, 128}};
    static const Paper isoFirst[] = {{0x01, 0}, {0x08, 96}, {0x10, 128}, {0x02, 32}, {0x04, 64}};
    // The default decides which group leads. With default 64 and the five bits on, the list reads
    // 64, 32, 0, 96, 128; with default 96 it reads 96, 0, 128, 32, 64.
    bool american = fx.defaultPaper == 32 || fx.defaultPaper == 64;
    scribe::ChoiceBuilder b(*list);
    for (const Paper& p : american ? americanFirst : isoFirst) {
      if (!(fx.paperMask & p.bit)) continue;
      b.add(p.code, fx.defaultPaper == p.code, scribe::nameOf(fx.paperNames, p.code));
    }
    // Callers read the count alone; the result tells that the list was filled.
    return 1;
  });
}

// Tells whether a quality factor applies to the format and compression: for Jpeg whatever the
// compression, for Tiff with 7 to 9, for PDF with 0x10.
NV_ENTRY uint32_t ScribeCheckQualityFactor(uint8_t format, uint8_t compression) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    switch (format) {
      case CFILEFRM_TIFF:
      case CFILEFRM_TIFFMLTPG: return compression >= 7 && compression <= 9 ? 1 : 0;
      case CFILEFRM_JPEG: return 1;
      case CFILEFRM_PDF: return compression == 0x10 ? 1 : 0;
      default: return 0;
    }
  });
}

NV_ENTRY uint32_t ScribeCheckImageType(uint32_t imgType, uint8_t format, uint8_t compression) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    // Image types 2 and 6 are the ones accepted by the compressions that ask this.
    auto greyOrColour = [imgType] { return imgType == 2 || imgType == 6 ? 1u : 0u; };
    switch (format) {
      case CFILEFRM_RQTN:
      case CFILEFRM_PNG: return 1;
      // Compression 1 takes the types 1 to 5; any other value puts no limit on the type.
      case CFILEFRM_BMP: return compression == 1 ? (imgType >= 1 && imgType <= 5 ? 1 : 0) : 1;
      case CFILEFRM_TIFF:
      case CFILEFRM_TIFFMLTPG:
        // These four compressions take type 0 only. The codes 7 to 9 go by the rule above, and the
        // remaining ones accept any type.
        if (compression == 1 || compression == 3 || compression == 4 || compression == 6) return imgType == 0 ? 1 : 0;
        if (compression >= 7 && compression <= 9) return greyOrColour();
        return 1;
      case CFILEFRM_FxPages:
      case CFILEFRM_FxPagesMLTPG: return imgType == 0 ? 1 : 0;
      case CFILEFRM_JPEG: return compression >= 1 && compression <= 3 ? greyOrColour() : 1;
      case CFILEFRM_PDF:
        if (compression >= 1 && compression <= 3) return imgType == 0 ? 1 : 0;
        if (compression == 16) return greyOrColour();
        return 1;
      default: return 0;
    }
  });
}

NV_ENTRY uint32_t ScribeCheckResolution(uint32_t /*unused*/, uint32_t xResolution, uint32_t yResolution,
                                        uint8_t format) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    if (format < 1 || format > 9) return 0;
    if (format == CFILEFRM_FxPages || format == CFILEFRM_FxPagesMLTPG) {
      // Tiff-fx knows fixed pairs, and the order within a pair counts: 204 by 196 passes when bit
      // 0x02 is set in the mask, while 196 by 204 is not in the table and is refused.
      static const struct {
        uint32_t x, y, bit;
      } pairs[] = {{204, 98, 0x01},  {204, 196, 0x02}, {204, 391, 0x04}, {408, 391, 0x08},
                   {200, 100, 0x10}, {200, 200, 0x20}, {300, 300, 0x40}, {400, 400, 0x80}};
      uint32_t mask = frame().config.format(scribe::kSecTiffFx).resMask;
      for (const auto& p : pairs) {
        if (p.x == xResolution && p.y == yResolution) return (mask & p.bit) ? 1 : 0;
      }
      return 0;
    }
    // The other formats just need the same value both ways: 300 by 300 passes, 300 by 600 does
    // not.
    return xResolution == yResolution ? 1 : 0;
  });
}
