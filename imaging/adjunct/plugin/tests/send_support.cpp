/*
 * Builds page images and documents as global memory blocks, prepares the plug-in bar's table and
 * runs sends for the tests. Pixels come from a callback, are packed into padded rows, wrapped in a
 * page block and then hung into a document that owns them until freeDocument walks the same tree.
 * The fixture starts the library over a generated configuration, and the tests then put places
 * straight into the shared bar state. Settings for the started program travel through environment
 * variables, and what it did is read back from a record file.
 */
#include <plat/bytes.h>
#include "send_support.h"

#include <adjunct/adjunct.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <scribe/memblk.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "memblk_ops.h"
#include "state.h"
#include <testkit/adjunct_start.h>

namespace sendtest {

namespace pb = adjunct::pluginbar;

namespace {

// The type is used directly as the index, so callers must pass 0 to 6. Type 3 gives 4 bits a pixel
// and type 6 gives 24.
uint32_t bppOf(uint32_t type) {
  static constexpr uint32_t bits[7] = {1, 4, 8, 4, 4, 8, 24};
  return bits[type];
}

// Stores three bytes per entry in the order red, green, blue. Types 4 to 6 fall to the default and
// get a colour count of 0.
void fillPalette(II_PGIMGINFO* p) {
  auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
    p->byPalette[3 * i] = r;
    p->byPalette[3 * i + 1] = g;
    p->byPalette[3 * i + 2] = b;
  };
  switch (p->dwImgType) {
    case 0:
      p->wNumColors = 2;
      set(0, 0, 0, 0);
      set(1, 255, 255, 255);
      break;
    case 1:
      p->wNumColors = 16;
      // The factor 17 spreads 16 greys over the full range: index 1 gives 17 and index 15 gives
      // 255.
      for (int i = 0; i < 16; ++i) set(i, uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17));
      break;
    case 2:
      p->wNumColors = 256;
      for (int i = 0; i < 256; ++i) set(i, uint8_t(i), uint8_t(i), uint8_t(i));
      break;
    case 3:
      p->wNumColors = 8;
      // The index bits choose the primaries: bit 2 red, bit 1 green, bit 0 blue. Index 5 gives
      // 255, 0, 255.
      for (int i = 0; i < 8; ++i) set(i, i & 4 ? 255 : 0, i & 2 ? 255 : 0, i & 1 ? 255 : 0);
      break;
    default: p->wNumColors = 0;
  }
}

}  // namespace

II_PGIMGINFO* pageImage(uint32_t type, uint32_t w, uint32_t h, uint32_t xres, uint32_t yres,
                        const std::function<uint32_t(uint32_t, uint32_t)>& pixel) {
  const uint32_t bpp = bppOf(type);
  // Rows are rounded up to whole 32-bit words. At 1 bit a pixel, a width of 64 takes 8 bytes, and
  // a width of 33 also takes 8.
  const uint32_t bpl = (w * bpp + 31) / 32 * 4;
  auto* p = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(uint64_t(bpl) * h)));
  p->dwSize = uint32_t(II_PGIMGINFO_BLOCK(uint64_t(bpl) * h));
  p->dwImgType = type;
  p->dwBpp = bpp;
  p->dwXRes = xres;
  p->dwYRes = yres;
  p->dwNumHPxl = w;
  p->dwNumVPxl = h;
  fillPalette(p);
  p->dwImgSize = bpl * h;
  p->dwLineBytes = bpl;
  p->dwNumLines = h;
  uint8_t* bits = iiPageBits(p);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* line = bits + size_t(y) * bpl;
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t v = pixel(x, y);
      switch (bpp) {
        // The leftmost pixel is the top bit of its byte: x = 10 lands in byte 1 under mask 0x20.
        // The bit is cleared as well as set, so the result doesn't depend on what the block held
        // before.
        case 1:
          if (v) line[x / 8] |= uint8_t(0x80 >> (x % 8));
          else line[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
          break;
        // Even columns go into the high half of the byte and odd ones into the low half; the
        // neighbour's half is kept.
        case 4: line[x / 2] = uint8_t(x % 2 ? (line[x / 2] & 0xF0) | (v & 15) : (line[x / 2] & 0x0F) | (v << 4)); break;
        case 8: line[x] = uint8_t(v); break;
        default:
          line[3 * x] = uint8_t(v >> 16);
          line[3 * x + 1] = uint8_t(v >> 8);
          line[3 * x + 2] = uint8_t(v);
      }
    }
  }
  return p;
}

// Index 0 is black in the type 0 palette, so the square is drawn as zeros on a ground of ones.
// With mark 8, pixel (7, 7) is 0 and (8, 8) is 1.
II_PGIMGINFO* bwPage(uint32_t w, uint32_t h, uint32_t xres, uint32_t yres, uint32_t mark) {
  return pageImage(0, w, h, xres, yres, [=](uint32_t x, uint32_t y) { return x < mark && y < mark ? 0u : 1u; });
}

// Undoes the packing of pageImage, so the two must change together. The coordinates must lie
// inside the image, as they are not checked. At 1 bit, x = 10 reads byte 1 shifted right by 5.
uint32_t pixelAt(const II_PGIMGINFO* p, uint32_t x, uint32_t y) {
  const uint8_t* line = reinterpret_cast<const uint8_t*>(p) + II_PGIMGINFO_BITS + size_t(y) * p->dwLineBytes;
  switch (p->dwBpp) {
    case 1: return (line[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? line[x / 2] & 15 : line[x / 2] >> 4;
    case 8: return line[x];
    default: return plat::bytes::be24(line + 3 * x);
  }
}

II_PGINFO* pageInfo(uint32_t pageNo, II_PGIMGINFO* image, II_MEMBLK anno) {
  auto* pg = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
  pg->dwSize = II_PGINFO_SIZE;
  pg->dwPgNo = pageNo;
  pg->PgImg.dwSize = pg->Tmb.dwSize = II_MEMBLK_SIZE;
  if (image) {
    pg->PgImg.dwKind = II_MEMBLK_GLOBAL;
    pg->PgImg.hGlobal = pg->PgImg.lpData = image;
  }
  pg->Anno = anno;
  // Set after the assignment above, which copies the whole structure and with it the size from the
  // argument; the default argument carries 0 there.
  pg->Anno.dwSize = II_MEMBLK_SIZE;
  return pg;
}

// Page 0 is an extra block for the document's annotations and attachments. It is not counted in
// dwNumPages, so three pages fill slots 0 to 3. The document takes over the page pointers.
ImageInformation* document(const std::string& name, std::vector<II_PGINFO*> pages, II_MEMBLK docAnno,
                           std::vector<Attachment> attachments) {
  auto* doc = static_cast<ImageInformation*>(iiGlobalAlloc(IMAGEINFORMATION_SIZE(pages.size())));
  doc->dwSize = uint32_t(IMAGEINFORMATION_SIZE(pages.size()));
  std::snprintf(doc->FileInfo.szTitle, sizeof doc->FileInfo.szTitle, "%s", name.c_str());
  doc->FileInfo.wYear = 2026;
  doc->dwNumPages = uint32_t(pages.size());
  II_PGINFO* page0 = pageInfo(0, nullptr, docAnno);
  if (!attachments.empty()) {
    page0->Tmb.dwKind = II_MEMBLK_GLOBAL;
    auto* list =
        static_cast<AttachFileList*>(MemBlkAlloc(&page0->Tmb, uint32_t(ATTACHFILELIST_SIZE(attachments.size()))));
    list->dwSize = uint32_t(ATTACHFILELIST_SIZE(attachments.size()));
    list->dwNumFiles = uint32_t(attachments.size());
    for (size_t i = 0; i < attachments.size(); ++i) {
      list->File[i].dwSize = II_MEMBLK_SIZE;
      list->File[i].dwKind = II_MEMBLK_GLOBAL;
      auto* e = static_cast<AttachFileEntry*>(MemBlkAlloc(&list->File[i], ATTACHFILEENTRY_SIZE));
      e->dwSize = ATTACHFILEENTRY_SIZE;
      e->dwPgNo = attachments[i].page;
      e->dwValid = 1;
      std::snprintf(e->szName, sizeof e->szName, "%s", attachments[i].name.c_str());
      std::snprintf(e->szPath, sizeof e->szPath, "%s", attachments[i].path.c_str());
    }
  }
  auto put = [](II_MEMBLK& slot, II_PGINFO* pg) {
    slot.dwSize = II_MEMBLK_SIZE;
    slot.dwKind = II_MEMBLK_GLOBAL;
    slot.hGlobal = slot.lpData = pg;
  };
  put(doc->PgInfo[0], page0);
  for (size_t k = 0; k < pages.size(); ++k) put(doc->PgInfo[k + 1], pages[k]);
  return doc;
}

// Frees from the inside out, because the pointers to the inner blocks are stored in the outer
// ones. A null document is skipped, so an array with null entries can be freed.
void freeDocument(ImageInformation* doc) {
  if (!doc) return;
  // The bound is inclusive because page 0 comes on top of the count.
  for (uint32_t k = 0; k <= doc->dwNumPages; ++k) {
    if (auto* pg = static_cast<II_PGINFO*>(MemBlkGetData(&doc->PgInfo[k]))) {
      MemBlkFree(&pg->PgImg);
      fioFreeAnnoInfo(&pg->Anno, 0);
      // On page 0 the Tmb block holds the attachment list, whose entries are separate blocks and
      // must go before the list itself.
      if (k == 0) {
        if (auto* list = static_cast<AttachFileList*>(MemBlkGetData(&pg->Tmb))) {
          for (uint32_t i = 0; i < list->dwNumFiles; ++i) MemBlkFree(&list->File[i]);
        }
      }
      MemBlkFree(&pg->Tmb);
    }
    MemBlkFree(&doc->PgInfo[k]);
  }
  iiGlobalFree(doc);
}

II_PGINFO* pageOf(ImageInformation* doc, uint32_t k) { return static_cast<II_PGINFO*>(MemBlkGetData(&doc->PgInfo[k])); }
II_PGIMGINFO* imageOf(ImageInformation* doc, uint32_t k) {
  return static_cast<II_PGIMGINFO*>(MemBlkGetData(&pageOf(doc, k)->PgImg));
}

// The program folder, configuration file and registry value must exist before CommSubRoutinesInit,
// which is given the configuration path. The bar state is adjusted after that.
void SendTest::SetUp() {
  SuiteRootTest::SetUp();
  if (!std::getenv("NORVALENT_PROGRAM_DIR")) {
    setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
  }
  const std::string bin = std::getenv("NORVALENT_PROGRAM_DIR");
  std::string cfg = rootPath("Adjunct.cfg");
  ASSERT_TRUE(testkit::writeFile(cfg,
                                 "[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=N\r\n"
                                 "[Image correction library]\r\nName=Retouch.dll\r\n"
                                 "[File I/O library]\r\nName=Scribe5.dll\r\nConfig=Scribe.cfg\r\n" +
                                     std::string(adjtest::kTransferListsText)));
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\M\\G\\N", key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.setString("File I/O library path", bin), plat::registry::Result::Ok);
  ASSERT_EQ(CommSubRoutinesInit(cfg.c_str()), 1);
  pb::BarState& bar = pb::barState();
  bar.sendFolder = sendFolder();
  std::filesystem::create_directories(sendFolder());
  // Emptying the table makes place() alone decide how many places a test has. The variables below
  // are reset too, since they last for the whole process.
  bar.table.count = 0;
  setenv("PLUGIN_APP_RECORD", record().c_str(), 1);
  setenv("PLUGIN_APP_ACTION", "none", 1);
  unsetenv("PLUGIN_APP_EXIT");
}

void SendTest::TearDown() {
  CommSubRoutinesExit();
  SuiteRootTest::TearDown();
}

// Returns a reference into the live table, so a test can go on editing the place after this call.
// The count never shrinks: filling slot 2 of an empty table makes it 3, which takes in slots 0 and
// 1.
pb::PluginApplication& SendTest::place(uint32_t slot, int32_t type, uint8_t format) {
  pb::BarState& bar = pb::barState();
  pb::PluginApplication& app = bar.table.apps[slot];
  app = pb::PluginApplication{};
  app.name = "Place " + std::to_string(slot);
  app.applicationType = type;
  app.fileFormat = format;
  app.compression = 0;
  app.qualityFactor = 0;
  app.xResolution = app.yResolution = 0;
  bar.table.count = std::max(bar.table.count, slot + 1);
  return app;
}

pb::PluginApplication& SendTest::programPlace(uint8_t format, const std::string& action) {
  pb::PluginApplication& app = place(0, pb::kTypeDrawGraphic, format);
  app.programFile = PLUGIN_TEST_APP;
  setenv("PLUGIN_APP_ACTION", action.c_str(), 1);
  return app;
}

// Passes the vector's own array, so an entry the library replaces shows up in the caller's vector.
uint8_t SendTest::send(uint32_t n, std::vector<ImageInformation*>& docs) {
  return PlugInWndExecutePluginApplicatoin(n, uint32_t(docs.size()), docs.empty() ? nullptr : docs.data());
}

// Sorted because directory iteration has no fixed order.
std::vector<std::string> SendTest::sendFiles() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(sendFolder())) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Each ARGS line opens a new record, and CWD and PID lines must come after one. The lines ARGS,
// -o, out, PID 12, END give one start with two arguments and pid 12. A record file that doesn't
// exist yet gives an empty list.
std::vector<SendTest::Start> SendTest::starts() const {
  std::vector<Start> out;
  std::ifstream in(record());
  for (std::string line; std::getline(in, line);) {
    if (line == "ARGS") {
      out.emplace_back();
    } else if (line.rfind("CWD ", 0) == 0) {
      out.back().cwd = line.substr(4);
    } else if (line.rfind("PID ", 0) == 0) {
      out.back().pid = std::stoi(line.substr(4));
    } else if (line != "END" && !out.empty()) {
      out.back().args.push_back(line);
    }
  }
  return out;
}

// The command is split at white space without regard to quotes, while the file is added as one
// argument, so its path may hold spaces. Both output streams are returned, as some readers report
// on the error stream.
std::string SendTest::run(const std::string& command, const std::string& file) {
  std::vector<std::string> argv;
  std::istringstream words(command);
  for (std::string w; words >> w;) argv.push_back(w);
  argv.push_back(file);
  const testkit::ToolRun r = testkit::runTool(argv);
  return r.out + r.err;
}

}  // namespace sendtest
