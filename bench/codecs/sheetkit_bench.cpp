// SheetKit: fine-to-standard conversion of a 10-page A4 fine document, and a
// full cover sheet rendered into a fax TIFF.
#include <sheetkit/sheetkit.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <tiffio.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Sets both how many pages the workspace writes and how many each conversion counts as done, so
// the reported rate stays in pages per second if it changes.
constexpr int kSheetKitPages = 10;

// The work folder is also the current folder, where SheetKit logs.
struct Workspace {
  // Must stay the first member: members are initialised in the order they are declared, and the
  // paths below are made from it.
  testkit::TempFolder folder;
  std::string fine = folder.at("fine.tif");
  std::string standard = folder.at("standard.tif");
  std::string psf = folder.at("cover.psf");
  std::string cover = folder.at("cover.tif");

  // Prepares only the two inputs, the fine document and the cover template. The benchmarks
  // themselves write standard.tif and cover.tif, over the same file on every iteration.
  Workspace() {
    (void)::chdir(folder.path().c_str());
    TIFF* t = TIFFOpen(fine.c_str(), "w");
    for (int i = 0; i < kSheetKitPages; ++i) {
      // A different seed for each page, 200 to 209, so the document does not repeat one page ten
      // times.
      testkit::Page page = testkit::textPage(testkit::kA4Fine, uint32_t(200 + i));
      // TIFFWriteDirectory ends a page and starts the next with fresh tags, so the whole set has
      // to be given again for each one.
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      // This tag belongs to the fax codec, so libtiff accepts it only after the compression has
      // been set. Zero selects one-dimensional coding.
      TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, 0);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
      // Puts the whole page into one strip.
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
      TIFFSetField(t, TIFFTAG_XRESOLUTION, 203.0f);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
      for (int y = 0; y < page.height; ++y) TIFFWriteScanline(t, page.row(y), uint32_t(y), 0);
      TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    testkit::writeFile(psf, coverTemplate());
  }

  // A sheet with every kind of frame but pictures: date, title lines, ten
  // particulars, subject, a comment of several lines, lines and shapes.
  static std::string coverTemplate() {
    // The digit that ends a key is the entry's index within its section, and the counts in
    // OBJCOUNT agree with the entries that follow: Linect=2 goes with SX0 and SX1, Shapect=3 with
    // TOP0 to TOP2. TEXT00 and TEXT01 are both lines of entry 0, matching TEXT_C0=2.
    std::string t =
        "[FILEINFO]\nSize=02287\n[OBJCOUNT]\nImagect=0\nDateselct=1\nFreeselct=1\nLinect=2\nShapect=3\n"
        "[DATESEL]\nTOP0=60\nLEFT0=100\nWIDTH0=500\nHEIGHT0=50\nDATESTYLE0=31\nSTYLE0=0\nFONTNAME0=Arial\n"
        "FONTSIZE0=24\nFONTITALIC0=0\nFONTBOLD0=0\nFONTUNDER0=0\nFONTST0=0\nDATESTYLE2ST0=/\nDATESTYLE3ST0=/\n"
        "DATESTYLE1FMT0=yyyy\nDATESTYLE2FMT0=mm\nDATESTYLE3FMT0=dd\n"
        "[FREESEL]\nTOP0=260\nLEFT0=100\nWIDTH0=1400\nHEIGHT0=70\nTEXT_C0=2\nTEXT00=FACSIMILE COVER SHEET\n"
        "TEXT01=Please deliver at once\nSTYLE0=1\nFONTNAME0=Arial\nFONTSIZE0=40\nFONTITALIC0=0\nFONTBOLD0=-1\n"
        "FONTUNDER0=0\nFONTST0=0\n"
        "[SUBJECT]\nTOP0=1100\nLEFT0=100\nWIDTH0=1500\nHEIGHT0=60\nSTYLE0=0\nFONTNAME0=Arial\nFONTSIZE0=28\n"
        "[COMMENT]\nTOP0=1200\nLEFT0=100\nWIDTH0=1500\nHEIGHT0=300\nSTYLE0=0\nFONTNAME0=Arial\nFONTSIZE0=24\n"
        "[LINE]\nSX0=100\nSY0=440\nEX0=1628\nEY0=440\nWIDTH0=4\nSTYLE0=1\n"
        "SX1=100\nSY1=1060\nEX1=1628\nEY1=1060\nWIDTH1=1\nSTYLE1=2\n"
        "[SHAPE]\nTOP0=1600\nLEFT0=100\nWIDTH0=500\nHEIGHT0=250\nSTYLE0=0\nLWIDTH0=3\nLSTYLE0=1\nFSTYLE0=1\n"
        "TOP1=1600\nLEFT1=650\nWIDTH1=400\nHEIGHT1=250\nSTYLE1=2\nLWIDTH1=1\nLSTYLE1=1\nFSTYLE1=2\n"
        "TOP2=1600\nLEFT2=1100\nWIDTH2=500\nHEIGHT2=250\nSTYLE2=4\nLWIDTH2=2\nLSTYLE2=1\nFSTYLE2=0\n";
    for (const char* section : {"S_SEL", "H_SEL"}) {
      t += std::string("[") + section + "]\n";
      for (int i = 0; i < 5; ++i) {
        // The first letter of the section picks its starting height. The S_SEL frames begin at
        // 480, 540 and so on to 720 and, being 50 high, end at 770, clear of the H_SEL frames that
        // start at 800.
        const int top = (section[0] == 'S' ? 480 : 800) + 60 * i;
        t += "TOP" + std::to_string(i) + "=" + std::to_string(top) + "\nLEFT" + std::to_string(i) +
             "=300\nWIDTH" + std::to_string(i) + "=700\nHEIGHT" + std::to_string(i) + "=50\nSTYLE" +
             std::to_string(i) + "=0\nFONTNAME" + std::to_string(i) + "=Arial\nFONTSIZE" + std::to_string(i) + "=24\n";
      }
    }
    return t;
  }
};

// Built on the first call and shared by both benchmarks. The library may enter a benchmark
// function several times to settle its iteration count, and the files are still written only once,
// outside the timed loops.
Workspace& workspace() {
  static Workspace w;
  return w;
}

CoverFieldRecord particulars(const char* name) {
  CoverFieldRecord r;
  // The fields are padded with blanks and the copies below leave out the terminating zero, so each
  // text must fit its field and its length must match the count given.
  std::memset(&r, ' ', sizeof r);
  std::memcpy(r.name, name, std::strlen(name));
  std::memcpy(r.companyname, "Norvalent Office Supplies", 25);
  std::memcpy(r.address, "12 Harbour Road, Springfield", 28);
  std::memcpy(r.syozoku, "Purchasing", 10);
  std::memcpy(r.yakusyoku, "Manager", 7);
  return r;
}

void BM_FineToStandard10Pages(benchmark::State& state) {
  Workspace& w = workspace();
  for (auto _ : state) {
    if (ImgFineToStd(w.fine.c_str(), w.standard.c_str(), IMG_MODE_203x98_OR) != IMG_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kSheetKitPages);
  state.SetLabel("A4 fine MH, 10 pages, mode 102");
}
BENCHMARK(BM_FineToStandard10Pages)->Unit(benchmark::kMillisecond);

void BM_CoverSheetToTiff(benchmark::State& state) {
  Workspace& w = workspace();
  const CoverFieldRecord to = particulars("Anna Berg"), from = particulars("Jon Eriksson");
  const char* comment = "Three pages follow.\r\nPlease call me on receipt; the order must go out before Friday.";
  for (auto _ : state) {
    // Passed by address, so it is set again for every call and no result carries over to the next
    // sheet.
    int32_t fit = 1;
    if (ImgPsfToTiff(w.psf.c_str(), w.cover.c_str(), &to, &from, comment, "Quarterly order", &fit) != IMG_OK) {
      state.SkipWithError("rendering failed");
      break;
    }
  }
  // One item is one whole sheet here, not a page of a document.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoverSheetToTiff)->Unit(benchmark::kMillisecond);

}  // namespace
