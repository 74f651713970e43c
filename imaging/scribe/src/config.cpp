// The configuration reader and loader.  The reader is the libraries' own
// (plat::profile::findCfgValue): CR LF ends a line, names match with their
// letter case, values are taken untrimmed.  The loader reads about 160 keys,
// each through the reader, over one read of the file and one index of its
// sections.
#include <scribe/config.h>

#include <scribe/paths.h>

#include <plat/file.h>
#include <plat/mapped_profile.h>
#include <plat/registry.h>

namespace scribe {

// Reads single values from the configuration text and builds a whole ScribeConfig from it. A
// lookup lays down the fallback first and then lets findCfgValue replace it, a result of 0
// counting as no value. For the full load, CfgLoader copies the text and indexes its sections
// once; load() then fills the general fields, a FormatConfig for each format section, the dialog
// texts and the library paths. The registry names must be read before loadLibraries, since they
// form the key that holds the library folders. The first missing required value ends the load with
// false and leaves the earlier fields filled.
size_t cfgLookup(std::string_view file, std::string_view section, std::string_view key, std::string_view fallback,
                 std::string& out) {
  out.assign(fallback);
  return plat::profile::findCfgValue(file, section, key, out);
}

namespace {

// The file's text through a read-only mapping, handed to `use`; 0 with the
// fallback in `out` when it cannot be opened or is empty.
template <class Use>
size_t withCfgText(const std::string& path, Use&& use) {
  plat::file::File file;
  if (file.open(nativePath(path), plat::file::kRead, plat::file::kShareRead, plat::file::Create::OpenExisting) !=
      plat::file::Status::Ok)
    return 0;
  plat::file::Mapping mapping;
  if (mapping.map(file, false) != plat::file::Status::Ok || !mapping.data()) return 0;
  // The view points into the mapping, which ends with this function, so `use` has to copy whatever
  // it wants to keep.
  return use(std::string_view(reinterpret_cast<const char*>(mapping.data()), mapping.size()));
}

}  // namespace

size_t fioGetCfgValue(std::string_view section, std::string_view key, std::string_view fallback, std::string& out,
                      const std::string& path) {
  // Set before the file is opened: when withCfgText returns early the lambda never runs, and `out`
  // must hold the fallback all the same.
  out.assign(fallback);
  return withCfgText(path, [&](std::string_view text) { return cfgLookup(text, section, key, fallback, out); });
}

// Skips leading blanks and tabs, takes one sign and stops at the first character that is no digit:
// " -12abc" gives -12, while "+-5" and an empty text give 0.
int32_t cfgNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned arithmetic wraps where a signed value would overflow with undefined behaviour:
  // "4294967297" comes out as 1.
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

const char* formatSectionName(FormatSection s) {
  // Indexed directly by FormatSection, so the names must stand in the order of its enumerators.
  static const char* const names[kSecCount] = {
      "Original", "Bitmap", "Tiff", "Tiff-fx", "Jpeg", "Portable network graphics", "Adobe Acrobat PDF"};
  return names[s];
}

namespace {

class CfgLoader {
 public:
  // c_ refers to the caller's object, so a copied loader would write into the same config.
  CfgLoader(const CfgLoader&) = delete;
  CfgLoader& operator=(const CfgLoader&) = delete;
  CfgLoader(const std::string& path, ScribeConfig& c) : c_(c) {
    // The copy lets all lookups of one load see the same text even if the file changes meanwhile.
    // The returned 1 is what makes readable_ true; a file that cannot be mapped leaves it false.
    readable_ = withCfgText(path, [this](std::string_view text) {
      text_.assign(text);
      return size_t{1};
    }) != 0;
    sections_ = plat::profile::indexCfgSections(text_);
  }

  bool load();

 private:
  // A text key: true when it is there with a value.
  bool text(const char* section, const char* key, std::string& out, std::string_view fallback = {}) {
    // A key that is present but empty gives false just like a missing one. With an unreadable file
    // each key ends this way, so the first required key fails the load.
    out.assign(fallback);
    return readable_ && plat::profile::findCfgValue(sections_, section, key, out) > 0;
  }
  int32_t number(const char* section, const char* key, int32_t fallback) {
    std::string v;
    // A value without digits is still a value, so it reads as 0 and not as the fallback.
    return text(section, key, v) ? cfgNumber(v) : fallback;
  }
  uint8_t byte(const char* section, const char* key, uint8_t fallback) {
    // The cast keeps the low eight bits: 257 reads as 1 and -1 as 255.
    return static_cast<uint8_t>(number(section, key, fallback));
  }

  bool loadFormat(FormatSection s);
  bool loadChoices(FormatSection s);
  bool loadDialogTexts();
  bool loadLibraries();
  std::string registryFolder(const char* value);

  ScribeConfig& c_;
  std::string text_;  // the file as it was when the load began
  plat::profile::CfgSectionIndex sections_;  // of text_
  bool readable_ = false;
};

// A choice row: switch key, name key, default name, mask bit and code.
struct CfgChoice {
  const char* switchKey;
  const char* nameKey;
  const char* defaultName;
  uint32_t bit;
  uint32_t code;
};

bool CfgLoader::loadFormat(FormatSection s) {
  const char* sec = formatSectionName(s);
  FormatConfig& f = c_.formats[s];
  // Starts afresh because the masks below are built by OR; bits from an earlier load would
  // otherwise stay set.
  f = FormatConfig{};
  f.support = byte(sec, "Support", 0);
  // A format that is not offered is no error, and its other keys need not exist.
  if (!f.offered()) return true;
  if (!text(sec, "FormatExtension", f.extension)) return false;
  if (s == kSecTiff || s == kSecTiffFx || s == kSecJpeg) text(sec, "SubFormatExtension", f.subExtension);
  // The two TIFF sections have a name for each page mode instead, required when that mode's switch
  // is exactly 1.
  if (s != kSecTiff && s != kSecTiffFx && !text(sec, "FormatName", f.name)) return false;
  if (s == kSecTiff || s == kSecTiffFx) {
    f.singlePage = byte(sec, "SinglePage", 0);
    if (f.singlePage == 1 && !text(sec, "SinglePageFormatName", f.singleName)) return false;
    f.multiPage = byte(sec, "MultiPage", 0);
    if (f.multiPage == 1 && !text(sec, "MultiPageFormatName", f.multiName)) return false;
  }
  return loadChoices(s);
}

bool CfgLoader::loadChoices(FormatSection s) {
  const char* sec = formatSectionName(s);
  FormatConfig& f = c_.formats[s];
  // Fills the name alone; no compression has no bit in compMask.
  auto always = [&](const char* nameKey, const char* defaultName, uint32_t code) {
    text(sec, nameKey, f.compNames[code], defaultName);
  };
  switch (s) {
    case kSecBitmap: {
      f.defaultComp = byte(sec, "DefaultCompression", 0);
      always("NoCompressionName", "No Compression", 0);
      // Any non-zero switch counts here, whereas the other formats want exactly 1. Without a name
      // the choice is not offered.
      if (byte(sec, "RLECompression", 0) != 0 && text(sec, "RLECompressionName", f.compNames[1])) f.compMask |= 0x01;
      return true;
    }
    case kSecTiff: {
      // Rule A: the switch at 1 and a name with a value.
      static const CfgChoice rows[] = {
          {"MHCompression", "MHCompressionName", "", 0x01, 1},
          {"T4MHCompression", "T4MHCompressionName", "", 0x04, 3},
          {"T4MRCompression", "T4MRCompressionName", "", 0x08, 4},
          {"T6M2RCompression", "T6M2RCompressionName", "", 0x10, 6},
          {"PackBitsCompression", "PackBitsCompressionName", "", 0x02, 2},
          {"JpegYUV444Compression", "JpegYUV444CompressionName", "", 0x20, 7},
          {"JpegYUV422Compression", "JpegYUV422CompressionName", "", 0x40, 8},
          {"JpegYUV411Compression", "JpegYUV411CompressionName", "", 0x80, 9},
      };
      f.defaultComp = byte(sec, "DefaultCompression", 0);
      always("NoCompressionName", "No Compression", 0);
      for (const auto& r : rows) {
        // The name is looked up after the switch has passed, so a row that is off adds nothing to
        // compNames. With T6M2RCompression at 1 and a name given, compMask gains 0x10 and the name
        // is kept under code 6.
        if (byte(sec, r.switchKey, 0) == 1 && text(sec, r.nameKey, f.compNames[r.code])) f.compMask |= r.bit;
      }
      return true;
    }
    case kSecTiffFx: {
      // Rules B, C, D: the switch at 1, or the default's field is the choice.
      static const CfgChoice comps[] = {
          {"MHCompression", "MHCompressionName", "MH compression", 0x01, 0},
          {"MRCompression", "MRCompressionName", "MR compression", 0x02, 1},
          {"M2RCompression", "M2RCompressionName", "MMR compression", 0x04, 2},
          {"JBIGCompression", "JBIGCompressionName", "JBIG compression", 0x08, 3},
      };
      static const CfgChoice papers[] = {
          {"A4Paper", "A4PaperName", "A4", 0x01, 0},           {"LetterPaper", "LetterPaperName", "Letter", 0x02, 32},
          {"LegalPaper", "LegalPaperName", "Legal", 0x04, 64}, {"B4Paper", "B4PaperName", "B4", 0x08, 96},
          {"A3Paper", "A3PaperName", "A3", 0x10, 128},
      };
      static const CfgChoice resolutions[] = {
          {"Standard", "StandardName", "8x3.35 (dot/mm)", 0x01, 0},
          {"Fine", "FineName", "8x7.7 (dot/mm)", 0x02, 4},
          {"SemiFine", "SemiFineName", "8x15.4 (dot/mm)", 0x04, 8},
          {"SuperFine", "SuperFineName", "16x15.4 (dot/mm)", 0x08, 12},
          {"200x100dpi", "200x100dpiName", "200x100 (dpi)", 0x10, 16},
          {"200x200dpi", "200x200dpiName", "200x200 (dpi)", 0x20, 20},
          {"300x300dpi", "300x300dpiName", "300x300 (dpi)", 0x40, 24},
          {"400x400dpi", "400x400dpiName", "400x400 (dpi)", 0x80, 28},
      };
      // A row is offered by its own switch or by being the default, so the default can't be
      // missing from the choices. Names are filled for rows that are not offered too, from the
      // table when the key has no value.
      auto rowsB = [&](const auto& rows, uint32_t defaultField, uint32_t& mask,
                       std::map<uint32_t, std::string>& names) {
        for (const auto& r : rows) {
          if (byte(sec, r.switchKey, 0) == 1 || defaultField == r.code) mask |= r.bit;
          text(sec, r.nameKey, names[r.code], r.defaultName);
        }
      };
      f.defaultComp = byte(sec, "DefaultCompression", 0);
      rowsB(comps, f.defaultComp & 0x03u, f.compMask, f.compNames);
      f.defaultPaper = byte(sec, "DefaultPaperSize", 0);
      // The masks cut out the bits in which the row codes differ. A DefaultPaperSize of 64 gives
      // 64 & 0xE0 = 64, the Legal row, and sets 0x04. With no keys at all the field is 0, which is
      // the A4 row, so A4 is then offered.
      rowsB(papers, f.defaultPaper & 0xE0u, f.paperMask, f.paperNames);
      f.defaultRes = byte(sec, "DefaultResolution", 0);
      // A DefaultResolution of 20 gives 20 & 0x1C = 20, the 200x200dpi row, and sets 0x20.
      rowsB(resolutions, f.defaultRes & 0x1Cu, f.resMask, f.resNames);
      return true;
    }
    case kSecJpeg: {
      static const CfgChoice rows[] = {
          {"YUV444Compression", "YUV444CompressionName", "YUV 4:4:4", 0x01, 1},
          {"YUV422Compression", "YUV422CompressionName", "YUV 4:2:2", 0x02, 2},
          {"YUV411Compression", "YUV411CompressionName", "YUV 4:1:1", 0x04, 3},
      };
      f.defaultComp = byte(sec, "DefaultCompression", 1);
      f.compMask = 0x01;  // YUV 4:4:4 is always offered
      for (const auto& r : rows) {
        // With DefaultCompression at 3 and the switches off, the YUV 4:1:1 row adds 0x04 to the
        // 0x01 already set, giving 0x05.
        if (byte(sec, r.switchKey, 0) == 1 || f.defaultComp == r.code) f.compMask |= r.bit;
        text(sec, r.nameKey, f.compNames[r.code], r.defaultName);
      }
      return true;
    }
    case kSecPdf: {
      // Rule F: the default byte is tested bit by bit.
      struct PdfRow {
        CfgChoice choice;
        // Each row brings its own test because the default is not compared with the row's code:
        // the bits that the rows look at overlap.
        bool (*inDefault)(uint8_t);
      };
      static const PdfRow rows[] = {
          {{"T4MHCompression", "T4MHCompressionName", "ITU-T.4 MH", 0x01, 1},
           [](uint8_t d) { return (d & 0x01) != 0; }},
          {{"T4MRCompression", "T4MRCompressionName", "ITU-T.4 MR", 0x02, 2},
           [](uint8_t d) { return (d & 0x02) != 0; }},
          {{"T6M2RCompression", "T6M2RCompressionName", "ITU-T.6 M2R", 0x04, 3},
           [](uint8_t d) { return (d & 0x03) == 0x03; }},
          {{"JpegCompression", "JpegCompressionName", "Jpeg", 0x10, 0x10}, [](uint8_t d) { return (d & 0x10) != 0; }},
          {{"ZipCompression", "ZipCompressionName", "ZIP", 0x20, 4}, [](uint8_t d) { return (d & 0x24) != 0; }},
      };
      f.defaultComp = byte(sec, "DefaultCompression", 0);
      always("NoCompressionName", "No Compression", 0);
      for (const auto& r : rows) {
        // A default of 3 has both low bits set and passes the first three tests, giving a mask of
        // 0x07. A default of 4 passes the ZIP test alone, giving 0x20.
        if (byte(sec, r.choice.switchKey, 0) == 1 || r.inDefault(f.defaultComp)) f.compMask |= r.choice.bit;
        text(sec, r.choice.nameKey, f.compNames[r.choice.code], r.choice.defaultName);
      }
      return true;
    }
    // These sections have no compression choices, so the mask stays as the fresh FormatConfig has
    // it.
    case kSecOriginal:
    case kSecPng:
    case kSecCount: break;
  }
  return true;
}

bool CfgLoader::loadDialogTexts() {
  static const struct {
    const char* section;
    const char* keys[14];
  } sections[] = {
      {"Bitmap Option Dialog", {"Caption", "RLECompression", "OKButton"}},
      {"Tiff Option Dialog",
       {"Caption", "CompressForm", "NoCompression", "MHCompression", "T4MHCompression", "T4MRCompression",
        "T6M2RCompression", "PackBitsCompression", "JpegCompression", "Quality", "LowQuality", "HiQuality",
        "OKButton"}},
      {"Tiff-fx Option Dialog", {"Caption", "SaveForm", "CompressForm", "PaperSize", "Resolution", "OKButton"}},
      {"Jpeg Option Dialog", {"Caption", "Option", "Quality", "LowQuality", "HiQuality", "OKButton"}},
      {"Adobe Acrobat PDF Option Dialog",
       {"Caption", "CompressForm", "BWCompress", "GrayRGBCompress", "Quality", "LowQuality", "HiQuality", "OKButton"}},
      {"File Open Dialog", {"FileNotFoundMessage", "SelectedFilesOverMessage"}},
      {"File Save Dialog",
       {"UpdateCheckMessage1", "UpdateCheckMessage2", "UpdateCheckMessage3", "LongFileNameErrorMessage"}},
  };
  for (const auto& s : sections) {
    auto& texts = c_.dialogTexts[s.section];
    for (const char* key : s.keys) {
      // Unused places of a row are null because the initialiser is shorter than the array, and the
      // first null ends the row.
      if (!key) break;
      // Each listed text is required, also for the dialogs of formats that are not offered.
      if (!text(s.section, key, texts[key])) return false;
    }
  }
  return true;
}

// An absent key or value gives an empty folder, which loadLibraries does not treat as a failure.
// With manufacturer A, group B and name C the key is SOFTWARE\A\B\C.
std::string CfgLoader::registryFolder(const char* value) {
  std::string keyPath = "SOFTWARE\\" + c_.manufacturer + "\\" + c_.group + "\\" + c_.name;
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, keyPath, key) != plat::registry::Result::Ok)
    return {};
  std::string folder;
  if (key.queryString(value, folder) != plat::registry::Result::Ok) return {};
  // The value must fit a buffer of 260 bytes with its terminator.
  if (folder.size() >= 260) return {};
  return folder;
}

bool CfgLoader::loadLibraries() {
  struct LibRow {
    const char* section;
    const char* value;
    std::string* path;
  };
  std::string name;
  const LibRow rows[] = {
      {"Tiff library", "Tiff library path", &c_.tiffLibrary},
      {"Codec library", "Codec library path", &c_.codecLibrary},
      {"Image correction library", "Image correction library Path", &c_.retouchLibrary},
      {"Common sub-routine library", "Common sub-routines library path", &c_.adjunctLibrary},
  };
  for (const auto& r : rows) {
    if (!text(r.section, "Name", name)) return false;
    std::string config;
    // The row is recognised by the field it fills. This library alone has a second file, its
    // configuration, which lies in the same folder.
    bool adjunct = r.path == &c_.adjunctLibrary;
    if (adjunct && !text(r.section, "Config", config)) return false;
    std::string folder = registryFolder(r.value);
    *r.path = joinFolder(folder, name);
    if (adjunct) c_.adjunctConfig = joinFolder(folder, config);
  }
  return true;
}

bool CfgLoader::load() {
  // Read ahead of the required keys, so the setting holds even when the load fails further on.
  c_.debug = number("File I/O library", "DebugMode", 0) == 1;
  if (!text("Registry", "Manufacturer", c_.manufacturer)) return false;
  if (!text("Registry", "Group", c_.group)) return false;
  if (!text("Registry", "Name", c_.name)) return false;
  int32_t thumb = number("Thumbnail image", "ThumbanilSize", 120);
  // A stored 0 means the same as a missing key and gives 120.
  c_.thumbnailSize = thumb == 0 ? 120u : static_cast<uint32_t>(thumb);
  c_.allSupport = byte("All Format", "Support", 0);
  c_.allName.clear();
  if (c_.allSupport == 1 && !text("All Format", "FormatName", c_.allName)) return false;
  for (int s = 0; s < kSecCount; ++s) {
    if (!loadFormat(static_cast<FormatSection>(s))) return false;
  }
  return loadDialogTexts() && loadLibraries();
}

}  // namespace

bool fioReadCfgFile(const std::string& path, ScribeConfig& config) { return CfgLoader(path, config).load(); }

}  // namespace scribe
