/*
 * Turns sheets of values into a BIFF8 stream in memory, then wraps that stream in an OLE2
 * container and puts it at the target path. The stream is built in two passes over the cells: the
 * first checks the size limits and gathers the distinct texts, the second writes records that
 * refer to those texts by index. Every record goes through one byte writer, which fills in lengths
 * and sheet offsets once they are known. Both passes must convert and cut texts alike, or the
 * index lookups would miss.
 */
#include "xls_writer.h"

#include <gsf/gsf.h>

#include <plat/file.h>

#include <cstring>
#include <map>
#include <mutex>

namespace plat::odbc::detail {

namespace {

// Record types.
constexpr uint16_t kRecBof = 0x0809, kRecEof = 0x000A, kRecCodepage = 0x0042, kRecWindow1 = 0x003D,
                   kRecFont = 0x0031, kRecXf = 0x00E0, kRecStyle = 0x0293, kRecBoundSheet = 0x0085,
                   kRecSst = 0x00FC, kRecContinue = 0x003C, kRecDimensions = 0x0200, kRecWindow2 = 0x023E,
                   kRecNumber = 0x0203, kRecLabelSst = 0x00FD;
// Most data bytes of one record.
constexpr size_t kMaxRecordData = 8224;
constexpr size_t kMaxColumns = 256;
// The cell format every cell uses: the first after the 15 style formats.
constexpr uint16_t kCellXf = 15;

// Appends little-endian values to a vector owned by the caller, which must outlive it. Records
// can't nest, since only one length position is remembered: each begin() needs its end() before
// the next begin().
class XlsBytes {
 public:
  explicit XlsBytes(std::vector<uint8_t>& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void f64(double v) {
    uint64_t bits;
    // Copying the bits into an integer and shifting them out gives the same byte order on any
    // host.
    std::memcpy(&bits, &v, 8);
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
  }
  // Starts a record; end() fills in its length.
  void begin(uint16_t type) {
    u16(type);
    lengthAt_ = out_.size();
    u16(0);
  }
  void end() {
    // The length leaves out the 4-byte record header: lengthAt_ is already past the type, and the
    // 2 subtracted are the length field itself.
    size_t len = out_.size() - lengthAt_ - 2;
    out_[lengthAt_] = uint8_t(len);
    out_[lengthAt_ + 1] = uint8_t(len >> 8);
  }
  size_t size() const { return out_.size(); }
  size_t recordLength() const { return out_.size() - lengthAt_ - 2; }
  // Overwrites four bytes already in the vector, so a placeholder must have been written at that
  // position first.
  void patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = uint8_t(v >> (8 * i));
  }
  // A short text: one-byte length, flags (uncompressed UTF-16), units.
  void shortText(const std::u16string& s) {
    // The length has one byte, so callers must pass at most 255 units; sheet names are cut to 31
    // before they get here.
    u8(uint8_t(s.size()));
    u8(1);
    for (char16_t c : s) u16(uint16_t(c));
  }

 private:
  std::vector<uint8_t>& out_;
  size_t lengthAt_ = 0;
};

void xlsBof(XlsBytes& b, uint16_t kind) {
  b.begin(kRecBof);
  b.u16(0x0600);
  b.u16(kind);
  b.u16(0x0DBB);
  b.u16(0x07CC);
  b.u32(0);
  b.u32(0x06);
  b.end();
}

void xlsEof(XlsBytes& b) {
  b.begin(kRecEof);
  b.end();
}

void xlsXf(XlsBytes& b, bool style) {
  b.begin(kRecXf);
  b.u16(0);                          // font
  b.u16(0);                          // number format: General
  b.u16(style ? 0xFFF5 : 0x0001);    // locked; a style, or a cell of style 0
  b.u8(0x20);                        // bottom aligned
  b.u8(0);
  b.u8(0);
  b.u8(style ? 0xF4 : 0);
  b.u32(0);
  b.u32(0);
  b.u16(0x20C0);                     // pattern colours: automatic
  b.end();
}

// Writes the shared-string table, continuing into CONTINUE records where
// a record fills up (a text split there starts again with its flags byte).
void xlsSst(XlsBytes& b, const std::vector<std::u16string>& texts, uint32_t total) {
  b.begin(kRecSst);
  b.u32(total);
  b.u32(uint32_t(texts.size()));
  for (const auto& s : texts) {
    // The text's header must stay whole with at least one unit.
    if (b.recordLength() + 3 + 2 > kMaxRecordData) {
      b.end();
      b.begin(kRecContinue);
    }
    b.u16(uint16_t(s.size()));
    b.u8(1);
    for (char16_t c : s) {
      // A unit is never split between records. The first record has 8 bytes of counts and 3 of
      // text header, so a long first text fits 4106 units there (8223 bytes) and unit 4107 opens a
      // CONTINUE record.
      if (b.recordLength() + 2 > kMaxRecordData) {
        b.end();
        b.begin(kRecContinue);
        b.u8(1);
      }
      b.u16(uint16_t(c));
    }
  }
  b.end();
}

// Makes a name fit for a sheet: each character from the forbidden set becomes an underscore, so
// "a/b" gives "a_b", and the result is cut to 31 units. An empty name becomes "Sheet1" for index
// 0.
std::u16string sheetName(const std::string& name, size_t index) {
  std::u16string s;
  for (char16_t c : toUtf16(name)) {
    if (c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' || c == u'\\') c = u'_';
    s.push_back(c);
  }
  if (s.size() > 31) s.resize(31);
  if (s.empty()) s = u"Sheet" + toUtf16(std::to_string(index + 1));
  return s;
}

}  // namespace

// Decodes strictly and falls back for the text as a whole, so one bad sequence makes every byte a
// Latin-1 character. A lone byte E9 announces three bytes, runs past the end and comes out as
// U+00E9.
std::u16string toUtf16(const std::string& text) {
  std::u16string out;
  bool valid = true;
  for (size_t i = 0; i < text.size() && valid;) {
    unsigned char c = text[i];
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else {
      valid = false;
      break;
    }
    if (i + n > text.size()) {
      valid = false;
      break;
    }
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = text[i + k];
      if ((cc & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and encoded surrogates. C0 80, for instance,
    // decodes to 0 in two bytes and is refused.
    if (!valid || (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      valid = false;
      break;
    }
    // Code points above U+FFFF take a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
    // DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += n;
  }
  if (valid) return out;
  out.clear();
  for (unsigned char c : text) out.push_back(char16_t(c));
  return out;
}

bool buildWorkbookStream(const std::vector<Sheet>& sheets, std::vector<uint8_t>& out, std::string& error) {
  // Shared strings, in order of first use.
  std::vector<std::u16string> texts;
  std::map<std::u16string, uint32_t> textIndex;
  uint32_t textUses = 0;
  for (const auto& sheet : sheets) {
    if (sheet.rows.size() > kMaxSheetRows) {
      error = kTooManyRows;
      return false;
    }
    for (const auto& row : sheet.rows) {
      if (row.size() > kMaxColumns) {
        error = "Too many columns for a worksheet";
        return false;
      }
      for (const auto& v : row) {
        if (!v.isText() && !v.isBlob()) continue;
        std::u16string s = toUtf16(v.asText());
        if (s.size() > 32767) s.resize(32767);
        ++textUses;
        // The index is the table size before the insert, and a repeated text adds no entry. Cells
        // "a", "b", "a" give two texts, three uses and the indexes 0, 1, 0.
        if (textIndex.emplace(s, uint32_t(texts.size())).second) texts.push_back(s);
      }
    }
  }

  // Cleared only after all the limits have passed, so a refused call leaves the caller's vector as
  // it was. Starting empty also makes b.size() equal the offset in the stream.
  out.clear();
  XlsBytes b(out);
  xlsBof(b, 0x0005);
  b.begin(kRecCodepage);
  b.u16(1200);
  b.end();
  b.begin(kRecWindow1);
  b.u16(0);
  b.u16(0);
  b.u16(0x4000);
  b.u16(0x2000);
  b.u16(0x0038);
  b.u16(0);
  b.u16(0);
  b.u16(1);
  b.u16(0x0258);
  b.end();
  for (int i = 0; i < 4; ++i) {
    b.begin(kRecFont);
    b.u16(200);
    b.u16(0);
    b.u16(0x7FFF);
    b.u16(400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.shortText(u"Arial");
    b.end();
  }
  // The order fixes the format numbers: the style formats take 0 to 14, so the cell format that
  // follows is number 15, as kCellXf expects.
  for (int i = 0; i < 15; ++i) xlsXf(b, true);
  xlsXf(b, false);
  b.begin(kRecStyle);
  b.u16(0x8000);
  b.u8(0);
  b.u8(0xFF);
  b.end();
  std::vector<size_t> sheetOffsetAt;
  for (size_t i = 0; i < sheets.size(); ++i) {
    b.begin(kRecBoundSheet);
    // Remembers where the sheet's offset belongs; the zero written next is patched when that sheet
    // starts.
    sheetOffsetAt.push_back(b.size());
    b.u32(0);
    b.u16(0);
    b.shortText(sheetName(sheets[i].name, i));
    b.end();
  }
  xlsSst(b, texts, textUses);
  xlsEof(b);

  for (size_t i = 0; i < sheets.size(); ++i) {
    const Sheet& sheet = sheets[i];
    b.patch32(sheetOffsetAt[i], uint32_t(b.size()));
    xlsBof(b, 0x0010);
    size_t columns = 0;
    // Rows may differ in length, so the widest one sets the column bound. Both bounds are one past
    // the last used index, and a full sheet's 65536 rows need the 32-bit field.
    for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
    b.begin(kRecDimensions);
    b.u32(0);
    b.u32(uint32_t(sheet.rows.size()));
    b.u16(0);
    b.u16(uint16_t(columns));
    b.u16(0);
    b.end();
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
      for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const db::Value& v = sheet.rows[r][c];
        if (v.isNull()) continue;
        if (v.isInteger() || v.isReal()) {
          b.begin(kRecNumber);
          b.u16(uint16_t(r));
          b.u16(uint16_t(c));
          b.u16(kCellXf);
          b.f64(v.asReal());
          b.end();
        } else {
          std::u16string s = toUtf16(v.asText());
          // The same cut as in the first pass, so that the key matches the one stored there.
          if (s.size() > 32767) s.resize(32767);
          b.begin(kRecLabelSst);
          b.u16(uint16_t(r));
          b.u16(uint16_t(c));
          b.u16(kCellXf);
          b.u32(textIndex[s]);
          b.end();
        }
      }
    }
    b.begin(kRecWindow2);
    b.u16(i == 0 ? 0x06B6 : 0x00B6);
    b.u16(0);
    b.u16(0);
    b.u32(64);
    b.u16(0);
    b.u16(0);
    b.u32(0);
    b.end();
    xlsEof(b);
  }
  return true;
}

bool writeWorkbook(const std::string& path, const std::vector<Sheet>& sheets, std::string& error) {
  std::vector<uint8_t> stream;
  if (!buildWorkbookStream(sheets, stream, error)) return false;
  static std::once_flag gsfReady;
  // The library is initialised once per process, even when several threads write workbooks at the
  // same time.
  std::call_once(gsfReady, [] { gsf_init(); });

  // The container is made in memory and then replaces the file in one step,
  // so a workbook that is there stays whole until the new one is complete.
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* container = gsf_outfile_msole_new(memory);
  GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
  bool ok = workbook && gsf_output_write(workbook, stream.size(), stream.data());
  if (workbook) {
    // The close comes first in the expression so that it runs even after a failed write. The child
    // must be closed before its container.
    ok = gsf_output_close(workbook) && ok;
    g_object_unref(workbook);
  }
  // Closing the container completes the compound file in memory, so the bytes are read only after
  // this.
  ok = gsf_output_close(GSF_OUTPUT(container)) && ok;
  g_object_unref(container);
  if (ok) {
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    auto status = plat::file::replaceContent(path, {bytes, size_t(gsf_output_size(memory))});
    if (status != plat::file::Status::Ok) {
      error = "Cannot create the file " + path + ": " + plat::file::describe(status);
      ok = false;
    }
  } else {
    error = "Cannot write the workbook " + path;
  }
  // The bytes passed to replaceContent belong to this object, so it is released only after they
  // have been used.
  g_object_unref(memory);
  return ok;
}

}  // namespace plat::odbc::detail
