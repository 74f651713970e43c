// ReadPsfFile and WritePsfFile of the designer window.
#include <coverlet/designer/sheet_file.h>
#include <coverlet/psf_lookup.h>

#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>

#include <sheetkit/bmp_reader.h>

#include <cmath>
#include <map>
#include <cstdlib>

namespace coverlet::designer {

namespace {

constexpr std::string_view kAbsent = "@@@@@@";   // a frame's presence probe
constexpr std::string_view kNoSize = "@@@@@@@";  // the sheet's "SIZE" probe

std::string key(std::string_view stem, int i) { return std::string(stem) + std::to_string(i); }

// The defaults of the text-frame keys differ by section.
struct FrameDefaults {
  std::string_view fontName;
  int fontSize;
};

class Loader {
 public:
  Loader(SheetModel& m, const PsfLookup& file, const SheetServices& s) : m_(m), file_(file), s_(s) {}

  // The names and texts are read from the label file once for each load.
  const std::string& label(int n) const {
    auto it = labels_.find(n);
    if (it == labels_.end()) it = labels_.emplace(n, m_.labels().get(n)).first;
    return it->second;
  }
  bool present(std::string_view section, const std::string& k) const {
    return file_.text(section, k, kAbsent) != kAbsent;
  }
  float scaled(std::string_view section, const std::string& k, int def) const {
    return float(file_.number(section, k, def)) * m_.zoomFactor;
  }

  void applyFont(Item& f, std::string_view section, int i, const FrameDefaults& d) const {
    f.font.name = file_.text(section, key(label(112), i), d.fontName);
    f.font.size = scaled(section, key(label(113), i), d.fontSize);
    f.font.italic = file_.number(section, key(label(114), i), 0) != 0;
    f.font.bold = file_.number(section, key(label(115), i), 0) != 0;
    f.font.underline = file_.number(section, key(label(116), i), 0) != 0;
    f.font.strikeout = file_.number(section, key(label(117), i), 0) != 0;
  }
  void applyPlace(Item& f, std::string_view section, int i) const {
    f.top = scaled(section, key(label(107), i), 0);
    f.left = scaled(section, key(label(108), i), 0);
    f.width = scaled(section, key(label(109), i), 0);
    f.height = scaled(section, key(label(110), i), 0);
    f.tag = std::to_string(file_.number(section, key(label(111), i), 0));
  }
  void applyTextFrame(Item& f, std::string_view section, int i, const FrameDefaults& d) const {
    applyFont(f, section, i, d);
    applyPlace(f, section, i);
  }
  // Made visible, aligned by its code (the frame has the focus), focused.
  void finishFrame(Item& f) {
    f.visible = true;
    const ControlRef c = *m_.activeControl;
    m_.alignActive(plat::profile::parseInt(f.tag).value_or(0));
    m_.focus(c);
  }

  // A free-text line as the writer stored it: the writer quotes a line
  // whose blanks at an end would be trimmed (the space before a wrap, a
  // typed indent), so the blanks inside the quotes are kept here; trimming
  // them would change the text at every save after a reload.  An unquoted
  // value reads trimmed as before.  A line longer than 259 bytes keeps its
  // first 259, cut at a whole character, as the fax page draws it: the
  // frame then shows what every fax carries.
  std::string freeTextLine(std::string_view section, const std::string& k) const {
    const std::string* v = file_.find(section, k);
    if (!v) return {};
    std::string_view t = plat::text::cutAtBoundary(*v, 259);
    return std::string(t.substr(0, t.find('\0')));
  }

  std::string freeText(std::string_view section, int i) const {
    const int n = file_.number(section, key(label(125), i), 0);
    std::string text;
    for (int j = 0;; ++j) {
      const std::string line = freeTextLine(section, std::string(label(119)) + std::to_string(i) + std::to_string(j));
      if (j + 1 == n) return text + line;
      text += line + "\r\n";
      if (j >= n) return text;
    }
  }

  void fields(bool recipient) {
    const std::string section = label(recipient ? 102 : 101);
    const int count = recipient ? kRecipientFields : kSenderFields;
    for (int i = 0; i < count; ++i) {
      if (!present(section, key(label(107), i))) continue;
      Item* f = recipient ? m_.toggleRecipientField(i) : m_.toggleSenderField(i);
      if (!f) continue;
      applyTextFrame(*f, section, i, {"", recipient ? 0 : 2});
      finishFrame(*f);
    }
  }

  // Each present frame goes into the element the add operation made, with
  // the keys of its own index, so a file with gaps keeps every frame.
  void dates() {
    const std::string section = label(103);
    const int n = std::min(file_.number(psf::kObjCount, psf::kDateCount, 0), int(kMaxDateFrames));
    for (int i = 0; i < n; ++i) {
      if (!present(section, key(label(107), i))) continue;
      Item* f = m_.addDateFrame(s_.formatDate);
      if (!f) break;
      applyTextFrame(*f, section, i, {"", 0});
      const int dateNo = file_.number(section, key(label(118), i), 0);
      f->linkItem = std::to_string(dateNo);
      f->text = s_.formatDate ? s_.formatDate(dateNo) : std::string();
      finishFrame(*f);
    }
  }

  void freeTexts() {
    const std::string section = label(104);
    const int n = std::min(file_.number(psf::kObjCount, psf::kFreeCount, 0), int(kMaxFreeTextFrames));
    for (int i = 0; i < n; ++i) {
      if (!present(section, key(label(107), i))) continue;
      Item* f = m_.addFreeTextFrame();
      if (!f) break;
      applyTextFrame(*f, section, i, {"", 0});
      f->maxLength = 0;
      f->text = freeText(section, i);
      f->visible = true;
      const ControlRef c = *m_.activeControl;
      m_.alignActive(plat::profile::parseInt(f->tag).value_or(0));
      m_.activeControl = c;
    }
  }

  void single(bool comment) {
    const std::string section = label(comment ? 126 : 128);
    if (!present(section, key(label(107), 0))) return;
    Item* f = comment ? m_.showComment() : m_.showSubject();
    if (!f) return;
    applyFont(*f, section, 0, {kAbsent, 1});
    f->maxLength = 0;
    applyPlace(*f, section, 0);
    f->visible = true;
    m_.focus({comment ? Kind::Text5 : Kind::Text6, 0});
  }

  // Lines, image frames and rectangles take the next element of their
  // kind, so that a file with gaps leaves none in the arrays.  All of them
  // are loaded, also beyond the number the user may add by hand, so that a
  // save keeps every one.
  void lines() {
    const std::string section = label(105);
    const int n = std::min(file_.number(psf::kObjCount, psf::kLineCount, 0), int(kMaxFileItems));
    for (int i = 0; i < n; ++i) {
      if (!present(section, key(label(121), i))) continue;
      Item& l = m_.load(Kind::Line1, kFirstSheetElement + m_.lineCount);
      const int w = roundHalfEven(double(file_.number(section, key(label(109), i), 1)) * m_.zoomFactor);
      l.x1 = scaled(section, key(label(121), i), 0);
      l.x2 = scaled(section, key(label(122), i), 0);
      l.y1 = scaled(section, key(label(123), i), 0);
      l.y2 = scaled(section, key(label(124), i), 0);
      l.borderStyle = file_.number(section, key(label(111), i), 0);
      l.borderWidth = keepsWidth(l.borderStyle) && w >= 1 ? w : 1;
      l.visible = true;
      ++m_.lineCount;
    }
  }

  // False when the user gave the sheet up at a missing picture.
  bool images() {
    const std::string section = label(106);
    const int n = std::min(file_.number(psf::kObjCount, psf::kImageCount, 0), int(kMaxFileItems));
    for (int i = 0; i < n; ++i) {
      if (!present(section, key(label(107), i))) continue;
      Item& f = m_.load(Kind::Image1, kFirstSheetElement + m_.imageFrameCount);
      f.top = scaled(section, key(label(107), i), 0);
      f.left = scaled(section, key(label(108), i), 0);
      f.width = scaled(section, key(label(109), i), 0);
      f.height = scaled(section, key(label(110), i), 0);
      f.tag = imagePath(file_.text(section, key(label(120), i), kAbsent), s_.programFolder);
      f.picture = s_.loadPicture ? s_.loadPicture(f.tag) : nullptr;
      if (!f.picture) {
        // A picture that is missing or cannot be read gets the same question.
        const std::string text = label(-196) + "\r" + label(160) + "\r" + f.tag;
        if (!s_.askYesNo || !s_.askYesNo(text, label(3))) {
          m_.clearSheet();
          return false;
        }
        f.tag.clear();
      } else if (!faxPageDraws(f.tag)) {
        undrawn_.push_back(f.tag);
      }
      f.visible = true;
      ++m_.imageFrameCount;
    }
    return true;
  }

  void shapes() {
    const int n = std::min(file_.number(psf::kObjCount, psf::kShapeCount, 0), int(kMaxFileItems));
    for (int i = 0; i < n; ++i) {
      if (!present(psf::kShape, key("top", i))) continue;
      Item& r = m_.load(Kind::Shape3, kFirstSheetElement + m_.rectCount);
      const int w = roundHalfEven(double(file_.number(psf::kShape, key("Lwidth", i), 1)) * m_.zoomFactor);
      r.top = scaled(psf::kShape, key("Top", i), 0);
      r.left = scaled(psf::kShape, key("Left", i), 0);
      r.height = scaled(psf::kShape, key("Height", i), 0);
      r.width = scaled(psf::kShape, key("Width", i), 0);
      r.shape = file_.number(psf::kShape, key("Style", i), 0);
      r.borderStyle = file_.number(psf::kShape, key("Lstyle", i), 0);
      r.borderWidth = keepsWidth(r.borderStyle) && w >= 1 ? w : 1;
      r.fillStyle = file_.number(psf::kShape, key("Fstyle", i), 1);
      r.visible = true;
      ++m_.rectCount;
    }
  }

  // Whether the file holds frames of a kind whose count is missing.  The
  // counts are written last, so a file cut short has lost them, and the
  // frames above them, read with a count of 0, are not on the sheet.
  bool framesWithoutCount() const {
    const std::pair<std::string_view, std::string> kinds[] = {{psf::kDateCount, label(103)},
                                                              {psf::kFreeCount, label(104)},
                                                              {psf::kLineCount, label(105)},
                                                              {psf::kImageCount, label(106)},
                                                              {psf::kShapeCount, std::string(psf::kShape)}};
    for (const auto& [count, section] : kinds) {
      const std::string* n = file_.find(psf::kObjCount, count);
      if ((!n || plat::text::trim(*n).empty()) && file_.keyCount(section) > 0) return true;
    }
    return false;
  }

  void background() {
    const std::string value = file_.text(psf::kFileInfo, "Tifffile", "");
    m_.backgroundPicture.reset();
    m_.backgroundPath.clear();
    if (value.empty()) return;
    const std::string path = imagePath(value, s_.programFolder);
    if (!plat::path::exists(path)) return;
    m_.backgroundPath = value;
    if (s_.loadPicture) m_.backgroundPicture = s_.loadPicture(path);
  }

  // The pictures loaded that the fax page leaves out, as one text.
  std::string undrawnPictures() const {
    std::string list;
    for (const std::string& p : undrawn_) list += "\r" + p;
    return list;
  }

 private:
  SheetModel& m_;
  const PsfLookup& file_;
  const SheetServices& s_;
  mutable std::map<int, std::string> labels_;
  std::vector<std::string> undrawn_;
};

// The paper code and the sheet end of a "SIZE" value; nothing unless both
// are there.
bool parseSize(std::string_view v, int& code, int& end) {
  if (v.size() < 2 || v[0] < '0' || v[0] > '9') return false;
  const std::string rest(plat::text::trim(v.substr(1)));
  char* stop = nullptr;
  const double d = std::strtod(rest.c_str(), &stop);
  if (rest.empty() || stop != rest.c_str() + rest.size() || !std::isfinite(d) || std::fabs(d) > 32767) return false;
  code = v[0] - '0';
  end = roundHalfEven(d);
  return true;
}

}  // namespace

std::string imagePath(const std::string& bmfile, const std::string& programFolder) {
  if (bmfile.size() >= 2 && bmfile[1] == ':') return plat::path::fromWindows(bmfile);
  if (!bmfile.empty() && bmfile[0] == '/') return bmfile;  // a native full path, as this designer writes
  if (bmfile.starts_with("\\\\")) return bmfile;           // a network path
  std::string name = bmfile;
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  for (char& c : name)
    if (c == '\\') c = '/';
  return plat::path::join(programFolder, name);
}

Picture loadPictureFile(const std::string& nativePath) {
  // Larger than any page the suite makes at 24 bits, small enough that a
  // crafted file cannot take the memory.
  static constexpr plat::imagekit::Limits kLimits{.maxBitmapBytes = 256ull << 20, .maxSide = 16384};
  auto picture = std::make_shared<plat::imagekit::Bitmap>();
  if (plat::imagekit::load(nativePath, 1, 24, *picture, kLimits) != plat::imagekit::Status::Ok) return nullptr;
  return picture;
}

bool faxPageDraws(const std::string& nativePath) {
  // The fax page's own reader decides: any bitmap it refuses (other bit
  // fields, compression, planes or sizes) is left out of the fax.
  plat::gfx::Surface picture;
  return sheetkit::loadMonoBmp(nativePath, picture) == sheetkit::BmpResult::Ok;
}

LoadEnd loadSheetText(SheetModel& m, std::string_view text, const SheetServices& s) {
  const PsfLookup file(text);
  Loader load(m, file, s);
  m.coverInFront = true;
  m.imageFrameCount = m.lineCount = m.dateFrameCount = m.textFrameCount = 0;
  m.clearSheet();

  int code = 0, end = 0;
  if (!parseSize(file.text(psf::kFileInfo, "SIZE", kNoSize), code, end)) {
    if (s.warn) s.warn(load.label(152), load.label(1));
    m.sheetName.clear();
    m.backgroundPath.clear();
    m.backgroundPicture.reset();
    m.coverInFront = false;
    return LoadEnd::NotASheet;
  }
  m.paperCommand(code);
  m.bandTop = float(end) * m.zoomFactor;
  m.bandHeight = std::max(1.0f, float(m.paperHeight) * m.zoomFactor - m.bandTop - float(m.vScroll()));
  load.background();
  load.fields(false);
  load.fields(true);
  load.dates();
  load.freeTexts();
  load.single(true);
  load.single(false);
  load.lines();
  const bool kept = load.images();
  if (kept) {
    load.shapes();
    m.sheetSaved = true;
  }
  m.coverInFront = false;
  m.activeControl.reset();  // the page picture has the focus
  if (kept && load.framesWithoutCount() && s.warn) s.warn(load.label(188), load.label(1));
  if (const std::string undrawn = load.undrawnPictures(); kept && !undrawn.empty() && s.warn)
    s.warn(load.label(190) + undrawn, load.label(1));
  return kept ? LoadEnd::Complete : LoadEnd::PictureRefused;
}

LoadEnd readPsfFile(SheetModel& m, const std::string& path, const SheetServices& s) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(plat::profile::resolveFile(path), bytes) != plat::file::Status::Ok) bytes.clear();
  return loadSheetText(m, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), s);
}

// ---- writing ----

namespace {

TextFrame frameOf(const Item& it, int hScroll, int vScroll, float zoom) {
  TextFrame f;
  f.top = sheetUnits(it.top, float(vScroll), zoom);
  f.left = sheetUnits(it.left, float(hScroll), zoom);
  f.width = sheetUnits(it.width, 0, zoom);
  f.height = sheetUnits(it.height, 0, zoom);
  f.style = plat::profile::parseInt(it.tag).value_or(0);
  f.font = it.font;
  f.font.size = it.font.size / zoom;
  return f;
}

}  // namespace

CoverSheet SheetModel::toCoverSheet(const std::function<std::string(const Item&)>& boxText) const {
  CoverSheet s;
  const float z = zoomFactor, h = float(hScroll_), v = float(vScroll_);
  s.background = backgroundPath;
  s.paper = paperChecked >= 0 && paperChecked <= 2 ? Paper(paperChecked) : Paper::Legal;
  s.pageHeight = (bandTop + v) / z;
  for (const ControlRef& c : order_) {
    const Item& it = *find(c.kind, c.index);
    const int field = c.index - kFirstSheetElement;
    if (isTextBox(c.kind)) {
      if (!it.visible || (!isSingle(c.kind) && field < 0)) continue;
      const TextFrame f = frameOf(it, hScroll_, vScroll_, z);
      switch (c.kind) {
        case Kind::Text1:
          if (field < kRecipientFields) s.recipient[field] = f;
          break;
        case Kind::Text2:
          if (field < kSenderFields) s.sender[field] = f;
          break;
        case Kind::Text3: s.dates.push_back({f, plat::profile::parseInt(it.linkItem).value_or(0), {}}); break;
        case Kind::Text4: s.freeTexts.push_back({f, freeTextLines(boxText ? boxText(it) : it.text)}); break;
        case Kind::Text5: s.comment = f; break;
        default: s.subject = f; break;
      }
    } else if (field >= 0) {
      // Only solid styles keep their width; the file holds 1 for the others.
      const float bw = keepsWidth(it.borderStyle) ? float(it.borderWidth) / z : 1.0f;
      if (c.kind == Kind::Line1)
        s.lines.push_back({sheetUnits(it.x1, h, z), sheetUnits(it.x2, h, z), sheetUnits(it.y1, v, z),
                           sheetUnits(it.y2, v, z), bw, it.borderStyle});
      else if (c.kind == Kind::Image1)
        s.images.push_back({sheetUnits(it.top, v, z), sheetUnits(it.left, h, z), sheetUnits(it.width, 0, z),
                            sheetUnits(it.height, 0, z), it.tag});
      else
        s.shapes.push_back({sheetUnits(it.top, v, z), sheetUnits(it.left, h, z), sheetUnits(it.height, 0, z),
                            sheetUnits(it.width, 0, z), it.shape, bw, it.borderStyle, it.fillStyle});
    }
  }
  return s;
}

bool writePsfFile(const SheetModel& m, const std::string& path, const SheetServices& s) {
  CoverSheet sheet = m.toCoverSheet(s.boxText);
  if (s.dateParts)
    for (DateFrame& d : sheet.dates) d.parts = s.dateParts(d.dateNo);
  const WriteStatus status = writeCoverSheet(path, sheet);
  if (status == WriteStatus::Ok) return true;
  if (s.warn) s.warn(m.labels().get(156) + "  " + path, m.labels().get(1));
  return false;
}

}  // namespace coverlet::designer
