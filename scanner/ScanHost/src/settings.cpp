/*
 * Carries the panel's settings and the preview page from one run to the next. Restoring starts
 * from the panel's defaults, lays the registry's text values over them, and returns to the
 * defaults when the essential ones do not fit the configuration table. For the newer panel it can
 * then build a preview buffer and a master image, which drvcfg.dat may fill and which is converted
 * into the preview. Saving reads the settings back from the panel, writes both stores, then frees
 * the images and releases the libraries, so it belongs at the end of a run.
 */
#include "settings.h"

#include <scanhost/host.h>
#include "scan_memory.h"
#include "trace.h"

#include <plat/file.h>
#include <plat/registry.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace scanhost {

namespace {

using plat::registry::Key;
using scanner::E_ManInfo;
using scanner::E_ManInfoV1;
using scanner::GetBytesPerLine;
using scanner::kMaxTypes;
using scanner::MMSO_TWAIN;
using scanner::PrescanInfo;
using scanner::ScanArea;
using scanner::ScanConfigTable;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanSettingsHead;
using scanner::ScanTypeEntry;
using scanner::SelArea;

// The position is the index into head.Values and into the ranges array of readSaved, so the three
// orders must change together.
constexpr const char* kValueNames[9] = {"Threshold",  "Brightness", "Contrast",  "Gamma Curve", "Hue",
                                        "Saturation", "Luminance",  "Highlight", "Shadow"};
// These strings are the stored names, used for writing and reading alike. Any change of spelling,
// "Numver" included, makes values saved earlier count as missing.
constexpr const char* kWholeNames[4] = {"Left Whole Number Value", "Top Whole Number Value",
                                        "Right Whole Numver Value", "Bottom Whole Number Value"};
constexpr const char* kFractionNames[4] = {"Left Fraction Value", "Top Fraction Value", "Right Fraction Value",
                                           "Bottom Fraction Value"};
// Edge order shared by the loops below: odd positions are vertical and measured against the
// height, and positions 0 and 1 are the near edges, which fall back to 0 where the far ones fall
// back to size - 1.
constexpr const char* kEdgeNames[4] = {"Left", "Top", "Right", "Bottom"};
constexpr size_t kValueRoom = 260;

// A number as the reader takes it: a value of 260 characters or more counts
// as missing; leading blanks and a sign, digits up to the first other
// character, none giving 0.
std::optional<int64_t> readNumber(const Key& key, const char* name) {
  std::string text;
  if (key.queryString(name, text) != plat::registry::Result::Ok || text.size() >= kValueRoom) return std::nullopt;
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // The sign is taken once, ahead of the digits: " -12abc" gives -12, and "abc" gives 0 rather
  // than a missing value.
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  uint64_t v = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    v = v * 10 + static_cast<uint64_t>(text[at] - '0');  // wraps as the 32-bit fields do
  const auto s = static_cast<int64_t>(v);
  return negative ? -s : s;
}

// A value of a range: on its grid between Min and Max.  A step of 0 or
// less leaves only Min.
bool inRange(const ScanParamRange& r, int32_t v) {
  if (v < r.Min || v > r.Max) return false;
  if (r.Step <= 0) return v == r.Min;
  // The grid starts at Min, not at 0. With Min -100 and Step 5, 15 passes since 115 % 5 is 0,
  // while 17 leaves 2 and is refused. The subtraction is done in 64 bits because v - Min can
  // exceed an int32_t.
  return (static_cast<int64_t>(v) - r.Min) % r.Step == 0;
}

void traceStepless(const ScanTypeEntry& e) {
  // Diagnostic help alone: the first range without a positive step is enough for one trace line,
  // and the settings are not changed.
  for (const ScanParamRange* r : {&e.Threshold, &e.Brightness, &e.Contrast, &e.GammaCurve, &e.Hue, &e.Saturation,
                                  &e.Luminance, &e.Highlight, &e.Shadow})
    if (r->Step <= 0) {
      Trace("\t\t[Device I/F] DevIfRestoreSettings() : a range without a step takes its Min alone");
      return;
    }
}

// Takes the handle by reference so that the owner's copy becomes 0, which is what the tests
// against 0 elsewhere go by.
void freeGlobal(uint32_t& handle) {
  plat::memory::globalFree(handle);
  handle = 0;
}

// The saved values into the block's head, area and (from version 2) paper
// and hundredths.  False when the saved settings cannot stand.
bool readSaved(const Key& key, Host& h, ScanSettingsHead& head, ScanArea& area, uint8_t* paper, SelArea* sel) {
  // A null `paper` selects the older block, whose area is measured against the table's maximum
  // size. With a paper, `sel` must be given too, since the hundredths are written through it.
  // Fields are stored as they are read, so after a false return the caller has to reset the block.
  const ScanConfigTable& t = h.table;
  const auto type = readNumber(key, "Image Type");
  // The same low byte is tested and then stored, so the index checked here is the one used on the
  // table. Type and resolution have no fallback, because the ranges and page size below depend on
  // them.
  if (!type || static_cast<uint8_t>(*type) >= t.TypeNum) return false;
  head.ImageType = static_cast<uint8_t>(*type);
  const ScanTypeEntry& e = t.Types[head.ImageType];
  const auto resolution = readNumber(key, "Resolution");
  if (!resolution || static_cast<uint8_t>(*resolution) >= e.ResolutionNum) return false;
  head.Resolution = static_cast<uint8_t>(*resolution);
  traceStepless(e);
  const ScanParamRange* ranges[9] = {&e.Threshold, &e.Brightness, &e.Contrast, &e.GammaCurve, &e.Hue,
                                     &e.Saturation, &e.Luminance,  &e.Highlight, &e.Shadow};
  for (int k = 0; k < 9; ++k) {
    const auto v = readNumber(key, kValueNames[k]);
    // A missing or unfit value costs just itself: it takes the range's default and the other saved
    // values still count.
    head.Values[k] = v && inRange(*ranges[k], static_cast<int32_t>(*v)) ? static_cast<int32_t>(*v) : ranges[k]->Default;
  }
  const auto drop = readNumber(key, "Drop Out Color");
  head.DropOutColor = drop ? static_cast<uint8_t>(*drop) : 0;
  const auto edge = readNumber(key, "Edge Enhancement");
  const auto edgeByte = static_cast<uint8_t>(edge.value_or(0));
  // Edge enhancement has limits but no step, so a plain range test replaces inRange. A missing
  // value takes the type's default, not the 0 held in edgeByte.
  head.EdgeEnhancement = edge && e.EdgeMin <= edgeByte && edgeByte <= e.EdgeMax ? edgeByte : e.EdgeDefault;
  head.Invert = static_cast<uint8_t>(readNumber(key, "Invert").value_or(0));
  const ScanResEntry& r = e.Resolutions[head.Resolution];
  uint32_t* edges[4] = {&area.Left, &area.Top, &area.Right, &area.Bottom};
  uint32_t W = 0, H = 0;
  if (paper == nullptr) {
    W = PixelsAtEntry(t.MaxWidth, r, false);
    H = PixelsAtEntry(t.MaxHeight, r, true);
    for (int k = 0; k < 4; ++k) {
      const uint32_t size = k % 2 ? H : W;
      const auto v = readNumber(key, kEdgeNames[k]);
      const auto u = static_cast<uint32_t>(v.value_or(0));
      *edges[k] = k < 2 ? (v && u <= size ? u : 0) : (v && u < size ? u : size - 1);
    }
  } else {
    const auto p = readNumber(key, "Paper Size");
    *paper = p && static_cast<uint8_t>(*p) < t.PaperNum ? static_cast<uint8_t>(*p) : 0;
    W = PixelsAtEntry(t.PaperWidth[*paper], r, false);
    H = PixelsAtEntry(t.PaperHeight[*paper], r, true);
    int32_t* whole[4] = {&sel->Left_W, &sel->Top_W, &sel->Right_W, &sel->Bottom_W};
    int32_t* fraction[4] = {&sel->Left_F, &sel->Top_F, &sel->Right_F, &sel->Bottom_F};
    for (int k = 0; k < 4; ++k) {
      const uint32_t size = k % 2 ? H : W;
      const auto v = readNumber(key, kEdgeNames[k]);
      const auto u = static_cast<uint32_t>(v.value_or(0));
      // An edge has to lie on the page: on a height of 3300 pixels a Bottom of 3299 is kept, and
      // 3300 falls back to 3299.
      const bool kept = v && u < size;
      *edges[k] = kept ? u : (k < 2 ? 0 : size - 1);
      *whole[k] = static_cast<int32_t>(*edges[k]);
      *fraction[k] = 0;
      // The hundredths refine a pixel edge, so they are dropped once that edge has been replaced.
      // The whole number and fraction set just above then stand for the fallback edge.
      if (!kept) continue;
      const auto w = readNumber(key, kWholeNames[k]);
      // The whole part may not lie beyond the pixel edge it belongs to. Compared as unsigned, a
      // negative number becomes a large one and is refused as well.
      if (!w || static_cast<uint32_t>(*w) > *edges[k]) continue;
      const auto f = readNumber(key, kFractionNames[k]);
      if (!f) continue;
      *whole[k] = static_cast<int32_t>(*w);
      *fraction[k] = static_cast<int32_t>(*f);
    }
  }
  // The subtraction is unsigned: a Left of 500 with a Right of 100 wraps far above W and is
  // refused along with areas that are too wide.
  return !(area.Right - area.Left + 1 > W || area.Bottom - area.Top + 1 > H);
}

// The preview copy and the selection in preview pixels from the restored
// settings.
void previewCopy(Host& h) {
  E_ManInfo& m = h.manInfo;
  PrescanInfo& p = m.Prescan;
  p.TypeIndex = m.Head.ImageType;
  std::memcpy(p.Values, m.Head.Values, sizeof p.Values);
  p.DropOutColor = m.Head.DropOutColor;
  p.EdgeEnhancement = m.Head.EdgeEnhancement;
  p.Invert = m.Head.Invert;
  p.PaperIndex = m.PaperSize;
  const ScanTypeEntry& e = h.table.Types[m.Head.ImageType];
  const ScanResEntry& r = e.Resolutions[m.Head.Resolution];
  const double d = p.PreviewDpi;
  const double scale = r.Unit == 1 ? 1.0 : 25.4;
  // Factors from scan pixels to preview pixels. With Unit 1, 300 dots and a preview of 75 dpi the
  // factor is 0.25, so a Left of 100 becomes 25 and a Right of 2549 becomes 637 after adding 0.5
  // and truncating.
  const double fx = d / (r.XResolution * scale), fy = d / (r.YResolution * scale);
  const uint32_t w = PixelsAtDpi(h.table.PaperWidth[m.PaperSize], d);
  const uint32_t ht = PixelsAtDpi(h.table.PaperHeight[m.PaperSize], d);
  p.SelLeft = TruncU32(m.Area.Left * fx + 0.5);
  // A near edge outside the preview returns to 0, while the far edges below are held at the last
  // pixel, which keeps the four inside the buffer.
  if (p.SelLeft > w - 1) p.SelLeft = 0;
  p.SelTop = TruncU32(m.Area.Top * fy + 0.5);
  if (p.SelTop > ht - 1) p.SelTop = 0;
  p.SelRight = std::min(TruncU32(m.Area.Right * fx + 0.5), w - 1);
  p.SelBottom = std::min(TruncU32(m.Area.Bottom * fy + 0.5), ht - 1);
}

// drvcfg.dat into the white master and from it into the panel's preview.
// Anything that does not fit this run's master leaves it white.
void loadSavedPreview(Host& h, const ScanTypeEntry& e, const PreviewSize& previewSize) {
  PreviewMaster& m = h.master;
  plat::file::File file;
  if (file.open(h.config.DriverDir + "drvcfg.dat", plat::file::kRead, 0, plat::file::Create::OpenExisting) !=
      plat::file::Status::Ok)
    return;
  PreviewMaster head;
  uint64_t fileSize = 0;
  // The head is read into a local first, so a file refused here or by the checks below leaves the
  // current master as it was.
  if (file.readAt(0, &head, sizeof head) != plat::file::Status::Ok || head.type != m.type ||
      file.size(fileSize) != plat::file::Status::Ok)
    return;
  const uint64_t imageBytes = uint64_t{head.bytesPerLine} * head.lines;
  const uint8_t depth = head.type == 7 ? 8 : 24;
  // The head must describe this run's master block, and the file hold it.
  if (head.bytesPerLine != m.bytesPerLine || head.lines != m.lines || head.resolution != kMasterDpi ||
      head.height > head.lines || GetBytesPerLine(depth, head.width) > head.bytesPerLine ||
      head.palette.Count > 256 || fileSize - sizeof head < imageBytes) {
    Trace("\t\t[Device I/F] DevIfRestoreSettings() : drvcfg.dat does not fit this configuration");
    return;
  }
  // Only the descriptive fields are taken over. The handle and bits stored in the file belonged to
  // the process that wrote it, and the master keeps its own.
  m.halftone = head.halftone;
  m.paperType = head.paperType;
  m.width = head.width;
  m.height = head.height;
  m.palette = head.palette;
  uint8_t* bits = Bits(m.handle);
  // A failed read may have filled part of the image, so the whole block is cleared to white again.
  if (file.readAt(sizeof head, bits, imageBytes) != plat::file::Status::Ok) {
    DevIfMemWhClr(h.libs.conversion, m.type, 0, bits, m.bytesPerLine, m.lines);
    return;
  }
  PrescanInfo& p = h.manInfo.Prescan;
  // The preview is not stored itself. It is made from the master for the current type and size,
  // and the palette that the conversion returns replaces the one set before.
  ImgCvConvParam c = MasterConversion(m, e, p, previewSize, Bits(p.PreviewBits));
  if (h.libs.conversion.ImgConv(&c) == 1) {
    p.Palette.Count = c.dstPalette.count;
    std::memcpy(p.Palette.Entries, c.dstPalette.entries, sizeof p.Palette.Entries);
  } else {
    // Without a conversion both images go back to white, so that master and preview do not show
    // different pages.
    DevIfMemWhClr(h.libs.conversion, m.type, 0, bits, m.bytesPerLine, m.lines);
    DevIfMemWhClr(h.libs.conversion, e.ImageType, 0, Bits(p.PreviewBits), p.PreviewBytesPerLine, p.PreviewLines);
  }
}

void writeText(const Key& key, const char* name, const std::string& text) { key.setString(name, text); }
void writeNumber(const Key& key, const char* name, int64_t v) { key.setString(name, std::to_string(v)); }

void saveValues(Host& h, const Key& key) {
  // The panel fills the block of its own version, and the references below let the common fields
  // be written by the same code. Units and paper differ in place or presence and are chosen
  // separately.
  const bool v2 = h.NewPanel();
  E_ManInfo m{};
  E_ManInfoV1 v1{};
  h.libs.panel.GetParameter(v2 ? static_cast<void*>(&m) : static_cast<void*>(&v1));
  const ScanSettingsHead& head = v2 ? m.Head : v1.Head;
  const ScanArea& area = v2 ? m.Area : v1.Area;
  writeNumber(key, "Image Type", head.ImageType);
  writeNumber(key, "Resolution", head.Resolution);
  for (int k = 0; k < 9; ++k) writeNumber(key, kValueNames[k], head.Values[k]);
  writeNumber(key, "Drop Out Color", head.DropOutColor);
  writeNumber(key, "Edge Enhancement", head.EdgeEnhancement);
  writeNumber(key, "Invert", head.Invert);
  writeNumber(key, "Units", v2 ? m.Units : v1.Units);
  if (v2) writeNumber(key, "Paper Size", m.PaperSize);
  const uint32_t edges[4] = {area.Left, area.Top, area.Right, area.Bottom};
  for (int k = 0; k < 4; ++k) writeNumber(key, kEdgeNames[k], edges[k]);
  if (v2) {
    const int32_t whole[4] = {m.Sel.Left_W, m.Sel.Top_W, m.Sel.Right_W, m.Sel.Bottom_W};
    const int32_t fraction[4] = {m.Sel.Left_F, m.Sel.Top_F, m.Sel.Right_F, m.Sel.Bottom_F};
    for (int k = 0; k < 4; ++k) {
      // Written as unsigned decimals: a fraction of -1 is stored as 4294967295, and the cast to
      // int32_t on reading gives -1 back.
      writeNumber(key, kWholeNames[k], static_cast<uint32_t>(whole[k]));
      writeNumber(key, kFractionNames[k], static_cast<uint32_t>(fraction[k]));
    }
  }
  writeText(key, "Save Directory", h.config.SaveDirectory);
  writeText(key, "Save File Name", h.config.SaveFileName);
}

// drvcfg.dat: the head as it is in memory, then the image; a file that
// could not be written whole is removed.
void saveMaster(const Host& h) {
  const PreviewMaster& m = h.master;
  const std::string path = h.config.DriverDir + "drvcfg.dat";
  // The old file goes first, so if the new one cannot be opened the next run finds no image rather
  // than an outdated one.
  plat::file::remove(path);
  plat::file::File file;
  if (file.open(path, plat::file::kWrite, 0, plat::file::Create::Always) != plat::file::Status::Ok) return;
  const uint64_t imageBytes = uint64_t{m.bytesPerLine} * m.lines;
  const uint8_t* bits = Bits(m.handle);
  // The file is given its full size before anything is written, and the chain stops at the first
  // step that fails.
  const bool ok = bits != nullptr && file.resize(sizeof m + imageBytes) == plat::file::Status::Ok &&
                  file.writeAt(0, &m, sizeof m) == plat::file::Status::Ok &&
                  file.writeAt(sizeof m, bits, imageBytes) == plat::file::Status::Ok;
  // close() stands first so that it runs even when a write has failed; the file is then already
  // closed when it is removed.
  if (file.close() != plat::file::Status::Ok || !ok) plat::file::remove(path);
}

}  // namespace

// Saving and restoring both build the path here, which keeps them on the same key. The last part
// is a stored name, so its spelling must stay.
std::string ParametersKeyPath(const Host& h) {
  return std::string("SOFTWARE\\") + h.setup.Manufacturer + "\\" + h.setup.ProductFamily + "\\" + h.setup.Name +
         "\\Parameteres";
}

int DevIfSaveSettings(Host& h) {
  // The values come from the panel itself, so they are saved only when the device interface was
  // ready and the panel has GetParameter.
  if (h.DevIfReady == 1 && h.libs.panel.GetParameter) {
    Key key;
    if (Key::create(plat::registry::Hive::LocalMachine, ParametersKeyPath(h), key) == plat::registry::Result::Ok)
      saveValues(h, key);
  }
  // The master goes to the file before its memory is freed below. The handle test skips runs in
  // which no master was allocated.
  if (h.config.Preview == 1 && h.NewPanel() && h.config.PrescanMode == 1 && h.master.handle != 0) saveMaster(h);
  freeGlobal(h.master.handle);
  h.master.bits = 0;
  if (h.manInfo.Prescan.PreviewHandle != 0) {
    freeGlobal(h.manInfo.Prescan.PreviewHandle);
    h.manInfo.Prescan.PreviewBits = 0;
  }
  // Released last, because saveValues still calls into the panel library.
  h.libs.Release();
  return 1;
}

int DevIfRestoreSettings(Host& h) {
  const bool v2 = h.NewPanel();
  // The images of an earlier restore in this process go first.
  freeGlobal(h.master.handle);
  h.master.bits = 0;
  if (v2 && h.manInfo.Prescan.PreviewHandle != 0) {
    freeGlobal(h.manInfo.Prescan.PreviewHandle);
    h.manInfo.Prescan.PreviewBits = 0;
  }
  PanelEntries& panel = h.libs.panel;
  void* block = h.CurrentBlock();
  panel.GetDefParameter(block, &h.table, h.ExecMd);
  // Stays true when the key cannot be opened, so a first run takes the same way back to the
  // defaults as unusable settings do.
  bool error = true;
  Key key;
  if (Key::open(plat::registry::Hive::LocalMachine, ParametersKeyPath(h), key) == plat::registry::Result::Ok) {
    if (v2) {
      E_ManInfo& m = h.manInfo;
      error = !readSaved(key, h, m.Head, m.Area, &m.PaperSize, &m.Sel);
      if (!error) previewCopy(h);
    } else {
      E_ManInfoV1& m = h.manInfoV1;
      m.Units = 1;
      error = !readSaved(key, h, m.Head, m.Area, nullptr, nullptr);
    }
    if (!error) {
      const auto units = readNumber(key, "Units");
      (v2 ? h.manInfo.Units : h.manInfoV1.Units) = static_cast<uint8_t>(units.value_or(1));
    }
  }
  // No partly restored value survives a setting that cannot stand.
  if (error) panel.GetDefParameter(block, &h.table, h.ExecMd);
  (v2 ? h.manInfo.Destination : h.manInfoV1.Destination) = h.ExecMd == MMSO_TWAIN ? 1 : 2;
  // The older panel has no preview images, so its restore is complete here.
  if (!v2) return 1;

  PrescanInfo& p = h.manInfo.Prescan;
  const ScanTypeEntry* e = EntryAt(h.table, p.TypeIndex);
  if (e == nullptr) return 0;
  SetDisplayTables(h.libs.conversion, *e, p);
  if (h.config.Preview != 1) return 1;

  PreviewSize size;
  // A size that cannot be worked out ends the restore before anything is allocated, so there is no
  // image to free on this way out.
  if (!PreviewSizeOf(h.table, p.PaperIndex, p.PreviewDpi, e->BitDepth, size)) return 0;
  p.PreviewHandle = plat::memory::globalAlloc(size.bytes());
  if (p.PreviewHandle == 0) return 0;
  p.PreviewBits = p.PreviewHandle;
  p.PreviewBytesPerLine = size.bytesPerLine;
  p.PreviewLines = size.height;
  ImgCvPalette palette{};
  h.libs.conversion.GetPalette(e->ImageType, &palette);
  p.Palette.Count = palette.count;
  std::memcpy(p.Palette.Entries, palette.entries, sizeof p.Palette.Entries);
  // The fresh buffer is cleared to blank paper, which is what the panel shows if no saved image is
  // loaded later.
  DevIfMemWhClr(h.libs.conversion, e->ImageType, 0, Bits(p.PreviewBits), p.PreviewBytesPerLine, p.PreviewLines);
  CopyToLast(p, h.manInfo.Last);

  if (h.config.PrescanMode != 1) return 1;
  PreviewMaster& m = h.master;
  // The mode is switched off and comes back only if the table offers a type the master can use.
  // Type 22 is looked for first and type 7 is the second choice; with neither, restoring still
  // succeeds without a master.
  h.config.PrescanMode = 0;
  for (uint8_t want : {uint8_t(22), uint8_t(7)}) {
    for (uint8_t i = 0; i < h.table.TypeNum && i < kMaxTypes; ++i)
      if (h.table.Types[i].ImageType == want) {
        m.type = want;
        m.halftone = h.table.Types[i].Halftone;
        h.config.PrescanMode = 1;
      }
    if (h.config.PrescanMode == 1) break;
  }
  if (h.config.PrescanMode != 1) return 1;
  m.resolution = kMasterDpi;
  m.paperType = h.table.PaperType[p.PaperIndex];
  m.width = PixelsAtDpi(h.table.PaperWidth[p.PaperIndex], kMasterDpi);
  m.height = PixelsAtDpi(h.table.PaperHeight[p.PaperIndex], kMasterDpi);
  // The block is sized for the table's maximum page, while width and height follow the chosen
  // paper. That is why loadSavedPreview can accept an image saved with another paper as long as it
  // fits this block.
  m.bytesPerLine = GetBytesPerLine(m.type == 7 ? 8 : 24, PixelsAtDpi(h.table.MaxWidth, kMasterDpi));
  m.lines = PixelsAtDpi(h.table.MaxHeight, kMasterDpi);
  ImgCvPalette masterPalette{};
  h.libs.conversion.GetPalette(m.type, &masterPalette);
  m.palette.Count = masterPalette.count;
  std::memcpy(m.palette.Entries, masterPalette.entries, sizeof m.palette.Entries);
  m.handle = plat::memory::globalAlloc(uint64_t{m.bytesPerLine} * m.lines);
  m.bits = m.handle;
  // A restore that returns 0 here gives the preview buffer back too, so the caller is not left
  // with one image of the two.
  if (m.handle == 0) {
    freeGlobal(p.PreviewHandle);
    p.PreviewBits = 0;
    return 0;
  }
  // White comes before loading, because loadSavedPreview returns without touching the image when
  // the file is missing or does not fit.
  DevIfMemWhClr(h.libs.conversion, m.type, 0, Bits(m.handle), m.bytesPerLine, m.lines);
  loadSavedPreview(h, *e, size);
  return 1;
}

}  // namespace scanhost
