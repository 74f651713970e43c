#include "scribe_support.h"

#include "paths.h"

#include <plat/file.h>
#include <plat/registry.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace scribetest {

// Keeps section headers and setting lines only. Blank lines and those starting with a semicolon
// are dropped, so text() does not reproduce the shipped file byte for byte.
CfgText CfgText::shipped() {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(plat::file::readWhole(SCRIBE_SHIPPED_CFG, bytes), plat::file::Status::Ok);
  std::string text(bytes.begin(), bytes.end());
  CfgText cfg;
  // The nameless first section gives back() a target for settings that stand before any header;
  // text() writes it without a header line.
  cfg.sections_.emplace_back("", std::vector<std::string>{});
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    // A last line without a line end runs to the end of the text; pos then lands beyond the size
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    if (!line.empty() && line[0] == '[') {
      // For "[Tiff]" the bracket is found at 5, so four characters from index 1 give "Tiff".
      cfg.sections_.emplace_back(line.substr(1, line.find(']') - 1), std::vector<std::string>{});
    } else if (!line.empty() && line[0] != ';') {
      cfg.sections_.back().second.push_back(line);
    }
  }
  return cfg;
}

void CfgText::set(const std::string& section, const std::string& key, const std::string& value) {
  for (auto& s : sections_) {
    if (s.first != section) continue;
    for (auto& line : s.second) {
      // Comparing one character more than the key takes in the "=", so "Support" does not match a
      // longer key that begins with it.
      if (line.compare(0, key.size() + 1, key + "=") == 0) {
        line = key + "=" + value;
        return;
      }
    }
    // A new key goes into the first section of that name, and the return keeps a second section of
    // the same name from getting it too.
    s.second.push_back(key + "=" + value);
    return;
  }
  sections_.emplace_back(section, std::vector<std::string>{key + "=" + value});
}

void CfgText::remove(const std::string& section, const std::string& key) {
  for (auto& s : sections_) {
    if (s.first != section) continue;
    std::erase_if(s.second, [&](const std::string& line) { return line.compare(0, key.size() + 1, key + "=") == 0; });
  }
}

std::string CfgText::text() const {
  std::string out;
  for (const auto& s : sections_) {
    if (!s.first.empty()) out += "[" + s.first + "]\r\n";
    for (const auto& line : s.second) out += line + "\r\n";
  }
  return out;
}

void CfgText::write(const std::string& path) const {
  // The span below only points into this string, so it has to live until the write is done.
  std::string t = text();
  ASSERT_EQ(
      plat::file::replaceContent(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size())),
      plat::file::Status::Ok);
}

// Order matters here: ScribeExit runs while configuration and backends are still in place, and an
// entry's annotation and blocks are released before the assignment wipes the fields that refer to
// them.
void resetFrame() {
  scribe::Frame& f = scribe::frame();
  if (f.initialised) ScribeExit();
  for (auto& e : f.entries) {
    e.releaseHeldAnnotation();
    e.freeBlocks();
    e = scribe::Entry{};
  }
  f.bind = scribe::ScribeBindings{};
  f.config = scribe::ScribeConfig{};
  f.backends = {};
  f.initialised = false;
  f.openCount = 0;
  f.configPath.clear();
}

void ScribeTest::SetUp() {
  testkit::SuiteRootTest::SetUp();
  resetFrame();
  // The log is one object for the whole process, so calls and switches from an earlier test would
  // otherwise show up in this one.
  testLog() = TestBackendLog{};
  cfg_ = CfgText::shipped();
  cfg_.set("Common sub-routine library", "Name", "AdjunctDouble.dll");
  setLibraryFolder("Common sub-routines library path", SCRIBE_DOUBLES_DIR);
  // Environment variables outlast a test; TearDown removes the log path, and a draw result left by
  // an earlier test is cleared here.
  setenv("SCRIBE_DOUBLE_LOG", rootPath("double.log").c_str(), 1);
  unsetenv("SCRIBE_DOUBLE_DRAW_RESULT");
}

void ScribeTest::TearDown() {
  resetFrame();
  unsetenv("SCRIBE_DOUBLE_LOG");
  testkit::SuiteRootTest::TearDown();
}

uint32_t ScribeTest::init(const CfgText& cfg) {
  // The library reads the file and not the object, so later edits to a CfgText need another init.
  cfg.write(cfgPath());
  return ScribeInit(nullptr, cfgPath().c_str());
}

std::string ScribeTest::doubleLog() const {
  std::ifstream in(rootPath("double.log"));
  std::stringstream s;
  // If the log file does not exist nothing is inserted, and the result is an empty string.
  s << in.rdbuf();
  return s.str();
}

void ScribeTest::setLibraryFolder(const char* value, const std::string& folder) {
  plat::registry::Key key;
  ASSERT_EQ(
      plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Imaging\\Scribe5", key),
      plat::registry::Result::Ok);
  ASSERT_EQ(key.setString(value, folder), plat::registry::Result::Ok);
}

TestBackendLog& testLog() {
  // Created at first use and shared by reference, because the backend functions are plain pointers
  // with no context of their own.
  static TestBackendLog log;
  return log;
}

namespace {}  // namespace

void fillTestPage(II_PGIMGINFO& p) {
  const TestPage& page = testLog().page;
  std::memset(&p, 0, sizeof p);
  p.dwSize = II_PGIMGINFO_SIZE;
  p.dwImgType = page.type;
  p.dwBpp = page.type == 0 ? 1 : page.type == 6 ? 24 : 8;
  p.dwXRes = page.xRes;
  p.dwYRes = page.yRes;
  p.dwNumHPxl = page.width;
  p.dwNumVPxl = page.height;
  if (page.type == 0) {
    p.wNumColors = 2;
    // The memset has already made entry 0 black, so only entry 1 needs setting: a 1 bit is white.
    p.byPalette[3] = p.byPalette[4] = p.byPalette[5] = 255;  // black, white
  }
  // Rounds up to whole bytes, then to a multiple of four. A 24-bit line of 10 pixels has 240 bits,
  // so 30 bytes, and takes 32; a 1-bit line of 100 pixels needs 13 and takes 16.
  p.dwLineBytes = ((page.width * p.dwBpp + 7) / 8 + 3) & ~3u;
  p.dwNumLines = page.height;
  p.dwImgSize = p.dwLineBytes * p.dwNumLines;
}

namespace {

void testRecord(const std::string& call) { testLog().calls.push_back(call); }

int8_t testReadOpen(scribe::Frame& f, int entry) {
  scribe::Entry& e = f.entries[entry];
  testRecord("readOpen " + scribe::fioGetFileNamePart(e.work.name) + " " + std::to_string(e.work.page));
  fillTestPage(e.pgImgInfo);
  e.state = scribe::kOpenRead;
  return static_cast<int8_t>(entry);
}

int8_t testWriteOpen(scribe::Frame& f, int entry) {
  scribe::Entry& e = f.entries[entry];
  testRecord("writeOpen " + scribe::fioGetFileNamePart(e.work.name) + " " + std::to_string(e.work.page) + " cmp " +
             std::to_string(e.work.compression));
  if (e.work.format == CFILEFRM_PDF) e.pdfName = plat::text::terminatedText(e.rec.szFileName);
  e.state = scribe::kOpenWrite;
  return static_cast<int8_t>(entry);
}

bool testPrepare(scribe::Frame& f, int entry) {
  scribe::Entry& e = f.entries[entry];
  // The name stays in the entry across the opens of the document's pages, until testClose sees the
  // last one.
  e.multiPageName = plat::text::terminatedText(e.rec.szFileName);
  testRecord("prepare");
  return true;
}

bool testReadBlock(scribe::Frame&, int, ScribeAccessParam& a) {
  testRecord("readBlock " + std::to_string(a.dwStartLine) + "-" + std::to_string(a.dwEndLine));
  return true;
}

bool testWriteBlock(scribe::Frame& f, int entry, ScribeAccessParam& a) {
  scribe::Entry& e = f.entries[entry];
  testRecord("writeBlock " + std::to_string(a.byAcsFlg & FIPA_PGIMG));
  // The call is recorded before the forced failure, so a test can see that the failing write was
  // reached.
  if (testLog().failWrite) return false;
  // Earlier blocks are only recorded. The last one takes the whole page from the block, so the
  // caller's buffer must hold every line by then, not just the final range.
  if (!(a.byAcsFlg & FIPA_PGIMGEBLK)) return true;
  auto* header = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
  // Annotations are drawn into this copy, which leaves the caller's bits as they were.
  std::vector<uint8_t> bits(iiPageBits(header),
                            iiPageBits(header) + static_cast<size_t>(header->dwLineBytes) * header->dwNumLines);
  if (e.rec.byAnnoMode == 2) {
    IC_IMAGE page{};
    page.wImgType = static_cast<uint16_t>(header->dwImgType);
    page.wBGROrder = static_cast<int16_t>(header->dwChannelOrder);
    page.wBottomUp = static_cast<int16_t>(header->dwBottomUp);
    page.dwWidth = header->dwNumHPxl;
    page.dwHeight = header->dwNumVPxl;
    page.lpBits = bits.data();
    page.dwBytesPerLine = header->dwLineBytes;
    page.dwLines = header->dwNumLines;
    IC_PALETTE palette{};
    palette.wImgType = page.wImgType;
    palette.wColors = header->wNumColors;
    std::memcpy(palette.aEntry, header->byPalette, sizeof palette.aEntry);
    testLog().burnResult = scribe::fioDrawAnnoToPgImg(f, entry, page, palette, header->dwXRes, header->dwYRes, a);
    // A failed drawing returns before written is replaced, so the log keeps the page stored
    // earlier.
    if (!testLog().burnResult) return false;
  }
  testLog().written = std::move(bits);
  testLog().writtenLineBytes = header->dwLineBytes;
  return true;
}

bool testThumbnail(scribe::Frame& f, int entry, ScribeAccessParam& a) {
  const II_TMBINFO& t = f.entries[entry].rec.TmbInfo;
  testRecord("thumbnail " + std::to_string(t.dwNumHPxl) + "x" + std::to_string(t.dwNumVPxl));
  auto* tmb = static_cast<II_TMBINFO*>(fioAllocMemBlk(&a.Tmb, static_cast<uint32_t>(II_TMBINFO_BLOCK(t.dwImgSize))));
  if (!tmb) return false;
  *tmb = t;
  // The struct copy brought in the open record's own size; the block has to state header and bits
  // together.
  tmb->dwSize = static_cast<uint32_t>(II_TMBINFO_BLOCK(t.dwImgSize));
  return true;
}

bool testClose(scribe::Frame& f, int entry) {
  scribe::Entry& e = f.entries[entry];
  testRecord("close " + std::to_string(entry));
  // The document ends with its last page.
  if (e.state == scribe::kOpenWrite && e.rec.dwPgNo != 0 && e.rec.dwPgNo == e.rec.dwNumPgs) {
    // Closing page 2 of 3 keeps both names for the next open, and closing 3 of 3 clears them. Page
    // 0 never counts as the last, even with a page total of 0.
    e.multiPageName.clear();
    e.pdfName.clear();
  }
  return true;
}

bool testDelete(scribe::Frame&, int entry) {
  testRecord("delete " + std::to_string(entry));
  return true;
}

bool testCheck(scribe::Frame& f, const std::string& file, uint32_t, uint8_t& format, uint8_t& compression,
               uint8_t& quality) {
  format = scribe::fioGetFileFormat(f, file);
  compression = format == CFILEFRM_TIFF ? 4 : 0;
  quality = 0;
  return format != 0;
}

uint32_t testCount(scribe::Frame&, const ScribeOpenParam&) { return testLog().pages; }

bool testPageInfo(scribe::Frame&, ScribeOpenParam& rec) {
  fillTestPage(rec.PgImgInfo);
  return true;
}

}  // namespace

const scribe::Backend& testBackend() {
  // Static, since the frame stores only its address.
  static const scribe::Backend backend{
      .name = "test",
      .readOpen = testReadOpen,
      .writeOpen = testWriteOpen,
      .readBlock = testReadBlock,
      .writeBlock = testWriteBlock,
      .makeThumbnail = testThumbnail,
      .close = testClose,
      .deletePage = testDelete,
      .checkFormat = testCheck,
      .countPages = testCount,
      .pageInfo = testPageInfo,
      .prepareMultiPage = testPrepare,
  };
  return backend;
}

void installTestBackend() {
  // With the same backend in every slot, the format of a record does not matter for reaching it.
  for (auto& b : scribe::frame().backends) b = &testBackend();
}

ScribeOpenParam openRecord(uint8_t type, const std::string& file, uint8_t format, uint32_t page, uint32_t pages) {
  ScribeOpenParam p{};
  p.byAType = type;
  plat::text::putTerminated(p.szFileName, file);
  p.byPgFileForm = format;
  p.dwPgNo = page;
  p.dwNumPgs = pages;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.PgImgInfo.dwChannelOrder = p.PgImgInfo.dwBottomUp = 1;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = 120;
  p.TmbInfo.dwChannelOrder = p.TmbInfo.dwBottomUp = 1;
  return p;
}

ScribeAccessParam accessRecord(uint8_t flags, const II_PGIMGINFO& page) {
  ScribeAccessParam a{};
  a.byAcsFlg = flags;
  a.dwStartLine = 0;
  // The end line is inclusive; a page of no lines gets 0, where subtracting 1 would wrap round to
  // the largest value.
  a.dwEndLine = page.dwNumLines ? page.dwNumLines - 1 : 0;
  a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
  a.PgImg.dwKind = II_MEMBLK_GLOBAL;
  // Widening one factor first keeps the product from wrapping at 32 bits before the block size is
  // worked out.
  auto* p = static_cast<II_PGIMGINFO*>(fioAllocMemBlk(
      &a.PgImg, static_cast<uint32_t>(II_PGIMGINFO_BLOCK(uint64_t(page.dwLineBytes) * page.dwNumLines))));
  // Copies the header only up to where the bits begin, then sets all the bits, which is a white
  // page under the palette of fillTestPage.
  std::memcpy(p, &page, II_PGIMGINFO_BITS);
  std::memset(iiPageBits(p), 0xFF, static_cast<size_t>(page.dwLineBytes) * page.dwNumLines);
  return a;
}

// Counterpart of accessRecord, whose page block is allocated and has to be given back. An
// annotation block is released only when its kind is global.
void freeAccessRecord(ScribeAccessParam& a) {
  fioFreeMemBlk(&a.PgImg);
  fioFreeMemBlk(&a.Tmb);
  if (a.Anno.dwKind == II_MEMBLK_GLOBAL) fioFreeAnnoInfo(&a.Anno, 0);
}

}  // namespace scribetest
