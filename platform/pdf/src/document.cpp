// The PDF writer: objects go to the temporary file as they are made
// (images at once, each page at its end); the page tree, the info
// dictionary, the catalogue and the cross-reference table at the close.
#include "plat/pdf.h"

#include <plat/file.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace plat::pdf {

const char* describe(Status status) {
  // Without a default case a compiler can warn when a new Status has no text here; the return at
  // the end serves values outside the enumeration.
  switch (status) {
    case Status::Ok: return "ok";
    case Status::NotOpen: return "no document is open";
    case Status::OutOfOrder: return "call out of order";
    case Status::InvalidArgument: return "invalid argument";
    case Status::WriteFailed: return "the document cannot be written";
  }
  return "unknown";
}

int majorVersion() { return 3; }

namespace {

// These two numbers are fixed ahead so that a page can name its parent before the page tree is
// written. The texts "2 0 R" and "1 0 R" in endPage() and close() repeat them and have to change
// with them.
constexpr uint32_t kCatalog = 1;
constexpr uint32_t kPages = 2;

// A number as PDF writes it: up to four decimals, no trailing zeros.
std::string pdfNumber(double v) {
  // PDF has no way to write infinity or NaN, so they become 0.
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  // 612.5 comes as "612.5000" and ends as "612.5"; 100 goes from "100.0000" through "100." to
  // "100". The point stops the loop before it eats zeros of the whole part. A tiny negative such
  // as -0.00001 shrinks to "-0", hence the last test.
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// A PDF name from a key: characters outside the regular set as #xx.
std::string pdfName(std::string_view key) {
  std::string out = "/";
  // The bytes are taken as unsigned so that those from 0x80 up fail the range test and are escaped
  // one by one: "My Key" becomes /My#20Key.
  for (unsigned char c : key) {
    bool regular = c > 0x20 && c < 0x7F && c != '#' && c != '/' && c != '(' && c != ')' && c != '<' && c != '>' &&
                   c != '[' && c != ']' && c != '{' && c != '}' && c != '%';
    if (regular) {
      out += static_cast<char>(c);
    } else {
      // Exactly '#', two digits and the null; c is at most FF, so it fits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "#%02X", c);
      out += hex;
    }
  }
  return out;
}

// UTF-8 to code points; a bad sequence gives U+FFFD.
std::vector<uint32_t> codePoints(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that must follow the lead byte, or -1 for a byte that cannot lead.
    // C3 A9 has n = 1: the lead leaves 3, and 3 << 6 | 0x29 gives E9.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    uint32_t cp = n == 0 ? c : n == 1 ? c & 0x1F : n == 2 ? c & 0x0F : c & 0x07;
    bool ok = n >= 0;
    for (int k = 1; ok && k <= n; ++k) {
      // The length is tested before the byte is read, so a sequence cut off by the end of the text
      // is bad and nothing past the end is touched.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) ok = false;
      else cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Well-formed bits can still be wrong: a code point written longer than needed (C0 80 for 0),
    // one above 10FFFF, or a surrogate half.
    if (ok && ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped and the next is tried as a new lead, so good text after a bad
      // byte survives. A cut-off E2 82 gives two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

// A text string: printable ASCII as a literal, anything else as UTF-16BE
// with its byte-order mark.
std::string pdfText(std::string_view utf8) {
  std::vector<uint32_t> cps = codePoints(utf8);
  bool plain = true;
  // Empty text counts as plain and becomes "()". A replaced bad sequence is U+FFFD, which sends
  // the whole text to the UTF-16 form.
  for (uint32_t c : cps) plain = plain && c >= 0x20 && c < 0x7F;
  std::string out;
  if (plain) {
    out = "(";
    for (uint32_t c : cps) {
      // An unescaped bracket or backslash could end or alter the literal; a(b is written (a\(b).
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += static_cast<char>(c);
    }
    return out + ")";
  }
  out = "<FEFF";
  char hex[8];
  auto unit = [&](uint32_t u) {
    std::snprintf(hex, sizeof hex, "%04X", u);
    out += hex;
  };
  for (uint32_t c : cps) {
    if (c >= 0x10000) {
      // Code points above FFFF take two units. U+1F600 less 10000 is F600: its upper bits, 3D,
      // give D83D and its lower ten, 200, give DE00.
      c -= 0x10000;
      unit(0xD800 | (c >> 10));
      unit(0xDC00 | (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out + ">";
}

}  // namespace

// Lives exactly as long as a document is open: a null s_ is what NotOpen reports. Once a write
// fails, `failed` stays set, later output is dropped and close() returns WriteFailed.
struct Document::State {
  plat::file::File file;
  // `temp` is empty while the file has no name (see openBuilding).
  std::string target, folder, leaf, temp;
  // Where the next byte goes. Object offsets and the cross-reference position are read from it, so
  // all output has to pass through putBytes().
  uint64_t at = 0;
  bool failed = false;
  int compress = 6;
  // The index is the object number and the size the next free one, so the first object made is 3.
  // Entry 0 only holds the place of the table's free entry.
  std::vector<uint64_t> offsets{0, 0, 0};  // by object number; 1 and 2 come at the close
  std::map<std::string, std::string> info;
  std::map<int, uint32_t> images;  // handle -> object
  struct ImageSize {
    uint32_t w, h;
  };
  std::map<int, ImageSize> sizes;
  // Only counts up, so the handle of a closed image never comes to mean another one.
  int nextImage = 0;
  std::vector<uint32_t> pages;
  bool inPage = false;
  float pageW = 0, pageH = 0;
  double scaleX = 1, scaleY = 1;
  // Drawing operators wait in memory until endPage(), which lets openImage() write a whole object
  // to the file in the middle of a page.
  std::string content;
  // Serves as a set: an image placed several times on a page is listed once in its resources.
  std::map<uint32_t, bool> pageImages;  // objects placed on the page

  void put(std::string_view s) { putBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  void putBytes(const uint8_t* p, size_t n) {
    if (failed || n == 0) return;
    if (file.writeAt(at, p, n) != plat::file::Status::Ok) failed = true;
    at += n;
  }
  uint32_t beginObject(uint32_t number = 0) {
    // 0 asks for a new number; kCatalog and kPages are passed in by close() to fill their reserved
    // places.
    if (number == 0) {
      number = static_cast<uint32_t>(offsets.size());
      offsets.push_back(0);
    }
    // Taken before the header is written, because the table must point at the "N 0 obj" line
    // itself. The caller ends this object before beginning another.
    offsets[number] = at;
    put(std::to_string(number) + " 0 obj\n");
    return number;
  }
  // Completes an object that beginObject() started. `dict` comes without its angle brackets, and
  // /Length counts the data alone, not the line end before endstream.
  void stream(const std::string& dict, const uint8_t* data, size_t n) {
    put("<< " + dict + " /Length " + std::to_string(n) + " >>\nstream\n");
    putBytes(data, n);
    put("\nendstream\nendobj\n");
  }
};

namespace {

// The document is built in a file without a name in the target's folder,
// named only as it replaces the target, so that a process stopped while it
// is built leaves nothing behind.  Where the file system has no such files
// (or there is no /proc to name it through), a hidden named one
// (".NAME.<8 hex digits>.tmp"), removed when the document is discarded.
bool openBuilding(const std::string& folder, const std::string& leaf, plat::file::File& file, std::string& temp) {
  temp.clear();
  bool unsupported = false;
  if (const int fd = plat::file::createUnnamed(folder, 0644, unsupported); fd >= 0) {
    // Opened again by path to get a File with its share mode. The first descriptor is closed only
    // afterwards, since a file without a name lives only while something holds it open.
    const plat::file::Status s = file.open(plat::file::unnamedPath(fd), plat::file::kReadWrite,
                                           plat::file::kShareNone, plat::file::Create::OpenExisting);
    ::close(fd);
    if (s == plat::file::Status::Ok) return true;
  }
  // Reached whenever the unnamed way did not work out, whatever the cause; a filled `temp` then
  // tells close() and discard() which way was taken.
  return plat::file::createTemp(folder, "." + leaf + ".", temp, file, 0644) == plat::file::Status::Ok;
}

}  // namespace

Document::Document() = default;
Document::~Document() { discard(); }

bool Document::isOpen() const { return s_ != nullptr; }
uint32_t Document::pageCount() const { return s_ ? static_cast<uint32_t>(s_->pages.size()) : 0; }

Status Document::open(const std::string& path) {
  // The document in progress is dropped first, even when the new path is then refused.
  discard();
  if (path.empty()) return Status::InvalidArgument;
  auto s = std::make_unique<State>();
  s->target = path;
  size_t slash = path.rfind('/');
  // "a/b.pdf" gives "a", "/b.pdf" gives "/" and "b.pdf" gives ".". The file is built in the
  // target's own folder so that it can be moved into place within one file system.
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  s->folder = folder;
  s->leaf = leaf;
  if (!openBuilding(folder, leaf, s->file, s->temp)) return Status::WriteFailed;
  // The comment line of four bytes above 7F marks the file as binary for programs that would
  // otherwise treat it as text.
  s->put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // s is not yet in s_, so discard() would not see it and the cleaning up is done here. A failed
  // open() leaves no document open.
  if (s->failed) {
    s->file.close();
    if (!s->temp.empty()) plat::file::remove(s->temp);
    return Status::WriteFailed;
  }
  s_ = std::move(s);
  return Status::Ok;
}

Status Document::setInfo(std::string_view key, std::string_view text) {
  if (!s_) return Status::NotOpen;
  if (key.empty()) return Status::InvalidArgument;
  // Kept as given and encoded in close(). An empty text makes an empty entry; it does not remove
  // the key.
  s_->info[std::string(key)] = std::string(text);
  return Status::Ok;
}

void Document::setCompress(int level) {
  // Clamped: -3 becomes 0 and 12 becomes 9. Without an open document the call does nothing, and
  // each open() starts again at 6, so the level is set after open().
  if (s_) s_->compress = level < 0 ? 0 : level > 9 ? 9 : level;
}

int Document::openImage(const Image& img) {
  // This and the refusals below come before beginObject(), so a rejected image leaves no bytes in
  // the file and uses up no object number.
  if (!s_ || s_->failed || img.width == 0 || img.height == 0 || img.data.empty()) return -1;
  State& s = *s_;
  std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(img.width) + " /Height " +
                     std::to_string(img.height);
  // Declared out here because `body` may point into it until the stream is written.
  std::vector<uint8_t> packed;
  std::span<const uint8_t> body = img.data;
  switch (img.type) {
    case ImageType::Jpeg:
      // The JPEG itself is not parsed: size and component count go into the dictionary as the
      // caller gives them and have to match the data.
      if (img.components != 1 && img.components != 3) return -1;
      dict += std::string(" /ColorSpace ") + (img.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
              " /BitsPerComponent 8 /Filter /DCTDecode";
      break;
    case ImageType::Ccitt:
      dict += " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K " +
              std::to_string(img.k) + " /Columns " + std::to_string(img.width) + " /Rows " +
              std::to_string(img.height) + (img.blackIs1 ? " /BlackIs1 true" : "") + " >>";
      break;
    case ImageType::Raw: {
      bool sound = (img.bitsPerComponent == 1 && img.components == 1) ||
                   (img.bitsPerComponent == 8 && (img.components == 1 || img.components == 3));
      if (!sound) return -1;
      // Rows are rounded up to whole bytes: 1001 pixels of 1 bit take (1001 + 7) / 8 = 126.
      uint64_t line = (static_cast<uint64_t>(img.width) * img.components * img.bitsPerComponent + 7) / 8;
      if (line * img.height > img.data.size()) return -1;
      // Bytes after the last row are left out; too few bytes were refused just above.
      body = img.data.first(static_cast<size_t>(line * img.height));
      dict += std::string(" /ColorSpace ") + (img.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
              " /BitsPerComponent " + std::to_string(img.bitsPerComponent);
      if (s.compress > 0) {
        // n goes in as the room available, the worst case, and comes back as the size used, hence
        // the second resize.
        uLongf n = compressBound(static_cast<uLong>(body.size()));
        packed.resize(n);
        if (compress2(packed.data(), &n, body.data(), static_cast<uLong>(body.size()), s.compress) != Z_OK) return -1;
        packed.resize(n);
        body = packed;
        dict += " /Filter /FlateDecode";
      }
      break;
    }
  }
  uint32_t object = s.beginObject();
  s.stream(dict, body.data(), body.size());
  if (s.failed) return -1;
  // Handles count from 0 and are separate from object numbers, which start at 3 for new objects.
  int handle = s.nextImage++;
  s.images[handle] = object;
  s.sizes[handle] = {img.width, img.height};
  return handle;
}

// Closing a handle twice gives InvalidArgument. A placement already made on the current page is
// held by object number, so closing the image before endPage() does not undo it.
Status Document::closeImage(int image) {
  if (!s_) return Status::NotOpen;
  // The image object stays in the file for the pages that use it.
  return s_->images.erase(image) ? Status::Ok : Status::InvalidArgument;
}

Status Document::beginPage(float width, float height) {
  if (!s_) return Status::NotOpen;
  if (s_->inPage) return Status::OutOfOrder;
  // Written as !(width > 0) so that NaN, which fails every comparison, is refused too.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return Status::InvalidArgument;
  s_->inPage = true;
  s_->pageW = width;
  s_->pageH = height;
  // What the last page left behind is cleared here, so neither its drawing nor its scale carries
  // over.
  s_->content.clear();
  s_->pageImages.clear();
  s_->scaleX = s_->scaleY = 1;
  return Status::Ok;
}

Status Document::scale(float x, float y) {
  if (!s_) return Status::NotOpen;
  if (!s_->inPage) return Status::OutOfOrder;
  // Zero would flatten every image to nothing; negative factors are let through.
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0) return Status::InvalidArgument;
  // Kept and folded into each image's placement, so that an image at the
  // page's resolution maps onto whole device pixels.
  s_->scaleX *= x;
  // Calls multiply: 0.5 twice gives 0.25. Images placed earlier on the page keep the scale they
  // had.
  s_->scaleY *= y;
  return Status::Ok;
}

Status Document::placeImage(int image, float x, float y, float scale) {
  if (!s_) return Status::NotOpen;
  if (!s_->inPage) return Status::OutOfOrder;
  auto it = s_->images.find(image);
  // x and y are not tested here; pdfNumber() writes one that is not finite as 0.
  if (it == s_->images.end() || !std::isfinite(scale) || scale == 0) return Status::InvalidArgument;
  const auto& size = s_->sizes[image];
  double sx = s_->scaleX, sy = s_->scaleY;
  // PDF draws an image as a unit square, so the matrix holds its full size on the page: 1728
  // pixels at page scale 0.5 and image scale 1 are 864 points wide. The position is scaled too, so
  // x = 100 lands at 50. q and Q keep the matrix from reaching the next image.
  s_->content += "q " + pdfNumber(size.w * sx * scale) + " 0 0 " + pdfNumber(size.h * sy * scale) + " " +
                 pdfNumber(x * sx) + " " + pdfNumber(y * sy) + " cm /Im" + std::to_string(it->second) + " Do Q\n";
  s_->pageImages[it->second] = true;
  return Status::Ok;
}

Status Document::endPage() {
  if (!s_) return Status::NotOpen;
  State& s = *s_;
  if (!s.inPage) return Status::OutOfOrder;
  // Cleared before anything is written, so the page counts as ended even if writing fails.
  s.inPage = false;
  // The contents go first because the page object has to name their number.
  uint32_t contents = s.beginObject();
  s.stream("", reinterpret_cast<const uint8_t*>(s.content.data()), s.content.size());
  std::string xobjects;
  // The names must be the ones placeImage() wrote into the content: "/Im" and the object number.
  for (const auto& [object, used] : s.pageImages)
    xobjects += "/Im" + std::to_string(object) + " " + std::to_string(object) + " 0 R ";
  uint32_t page = s.beginObject();
  s.put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pdfNumber(s.pageW) + " " + pdfNumber(s.pageH) +
        "] /Resources << /ProcSet [/PDF /ImageB /ImageC] /XObject << " + xobjects + ">> >> /Contents " +
        std::to_string(contents) + " 0 R >>\nendobj\n");
  if (s.failed) return Status::WriteFailed;
  s.pages.push_back(page);
  return Status::Ok;
}

Status Document::close() {
  if (!s_) return Status::NotOpen;
  State& s = *s_;
  // A page still open is finished, not lost. Its result can be ignored, since a failed write stays
  // noted in `failed`.
  if (s.inPage) endPage();
  std::string kids;
  for (uint32_t p : s.pages) kids += std::to_string(p) + " 0 R ";
  s.beginObject(kPages);
  s.put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(s.pages.size()) + " >>\nendobj\n");
  uint32_t infoObject = 0;
  // Without entries there is no info object and the trailer leaves out /Info; 0 can mean "none"
  // because no object gets that number.
  if (!s.info.empty()) {
    infoObject = s.beginObject();
    std::string dict = "<< ";
    for (const auto& [key, text] : s.info) dict += pdfName(key) + " " + pdfText(text) + " ";
    s.put(dict + ">>\nendobj\n");
  }
  s.beginObject(kCatalog);
  s.put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  // Taken before the table is written, since startxref must give the place of the word "xref".
  uint64_t xref = s.at;
  std::string table = "xref\n0 " + std::to_string(s.offsets.size()) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t i = 1; i < s.offsets.size(); ++i) {
    // Each entry must be exactly 20 bytes, as readers find entry i by multiplying. The space
    // before the line end makes up the count: 10 + 1 + 5 + 1 + 1 + 1 + 1.
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(s.offsets[i]));
    table += line;
  }
  table += "trailer\n<< /Size " + std::to_string(s.offsets.size()) + " /Root 1 0 R";
  if (infoObject) table += " /Info " + std::to_string(infoObject) + " 0 R";
  table += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  s.put(table);
  // Synced before the file gets its final name, so that the name does not come to stand for data
  // still unwritten.
  bool ok = !s.failed && s.file.sync() == plat::file::Status::Ok;
  if (s.temp.empty()) {
    // A second descriptor keeps the unnamed file, and its share mode, past
    // the close that reports what the system could not write.
    const int kept = ok ? ::fcntl(s.file.fd(), F_DUPFD_CLOEXEC, 0) : -1;
    // The close comes first so that it runs whatever happened before. An earlier failure still
    // counts: `kept` is then -1 and the target is not touched.
    ok = s.file.close() == plat::file::Status::Ok && kept >= 0 &&
         plat::file::placeUnnamed(kept, s.target) == plat::file::Status::Ok;
    if (kept >= 0) ::close(kept);
  } else {
    // Closed even when `ok` is already false, hence the order of the operands; only a complete
    // file replaces the target, and otherwise the temporary one is removed.
    ok = s.file.close() == plat::file::Status::Ok && ok;
    ok = ok && plat::file::replace(s.temp, s.target) == plat::file::Status::Ok;
    if (!ok) plat::file::remove(s.temp);
  }
  // The document is gone after a failure as well, so close() cannot be tried again; a new open()
  // has to start over.
  s_.reset();
  return ok ? Status::Ok : Status::WriteFailed;
}

void Document::discard() {
  if (!s_) return;
  // An unnamed file vanishes with this close; only one with a name in `temp` still has to be
  // removed.
  s_->file.close();
  if (!s_->temp.empty()) plat::file::remove(s_->temp);
  s_.reset();
}

}  // namespace plat::pdf
