// The fax printer through a private cupsd: a text file printed by CUPS's
// own filters into raster, made fax pages by the backend and appended to
// the file the registry names, the second job after the first, and a job
// that waits while another process holds the lock.  Then files printed to
// it by their type: through CUPS, through a stand-in office program, or
// not at all.  And the backend alone, ended at each step of its append.
#include <plat/imagekit.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/process.h>
#include <plat/spool_fax.h>
#include <plat/spool_file.h>
#include <testkit/program_folder.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/names_made.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace ik = plat::imagekit;

constexpr const char* kFaxKey = "SOFTWARE\\Norvalent Test\\Fax Tools";

class FaxPrinterTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    const std::string backend = plat::path::join(plat::path::programFolder(), "NvFaxBackend");
    cupsd_ =
        std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{{"nvfax", backend}}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kFaxKey, key),
              plat::registry::Result::Ok);
    target = rootPath("spool/FaxDoc.tif");
    plat::path::ensureFolder(rootPath("spool"));
    key.setString("TIFFFILE NAME", target);
    key.setString("OBJECT NAME", "FaxPrinterTest.Pages");
    ASSERT_EQ(plat::spool::addFaxPrinter("Norvalent Fax", kFaxKey), 0u);
  }
  void TearDown() override {
    if (HasFailure() && cupsd_) std::fprintf(stderr, "cupsd error_log:\n%s\n", cupsd_->errorLog().c_str());
    cupsd_.reset();
    SuiteRootTest::TearDown();
  }
  // Prints a text of `lines` numbered lines; the job's id.
  int print(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + " of the letter to fax\n";
    const std::string file = rootPath("letter" + std::to_string(++jobs_) + ".txt");
    EXPECT_TRUE(testkit::writeFile(file, text));
    const int id =
        cupsPrintFile(plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), file.c_str(), "letter", 0, nullptr);
    EXPECT_GT(id, 0) << cupsLastErrorString();
    return id;
  }
  static bool completed(int id) {
    cups_job_t* list = nullptr;
    const int n = cupsGetJobs(&list, plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), 0, CUPS_WHICHJOBS_ALL);
    bool done = false;
    for (int i = 0; i < n; ++i)
      if (list[i].id == id) done = list[i].state == IPP_JSTATE_COMPLETED;
    cupsFreeJobs(n, list);
    return done;
  }
  // The job completed and its pages are in, or it left its word: no note
  // of a job that waits for its end is left beside the document.
  bool settled(int id) const { return completed(id) && jobNotes() == 0; }
  // What the processes that hold a job's note have open on their standard
  // files and the job's channels (0 to 4), one list each.  A holder is
  // known by the note's file, whatever name its descriptor shows (a note
  // is made unnamed and named once held).
  std::vector<std::vector<std::string>> jobFilesOfNoteHolders() const {
    namespace fs = std::filesystem;
    const fs::path t(target);
    std::vector<std::pair<dev_t, ino_t>> notes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(t.parent_path(), ec))
      if (struct stat s{}; e.path().filename().string().starts_with("." + t.filename().string() + ".job.") &&
                           ::stat(e.path().c_str(), &s) == 0)
        notes.emplace_back(s.st_dev, s.st_ino);
    std::vector<std::vector<std::string>> holders;
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
      std::vector<std::string> open;
      bool holds = false;
      std::error_code fdError;
      for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdError)) {
        std::error_code linkError;
        const std::string link = fs::read_symlink(fd.path(), linkError).string();
        if (struct stat s{}; ::stat(fd.path().c_str(), &s) == 0 &&
                             std::find(notes.begin(), notes.end(), std::pair(s.st_dev, s.st_ino)) != notes.end())
          holds = true;
        else if (fd.path().filename().string().size() == 1 && fd.path().filename().string() <= "4")
          open.push_back(link);
      }
      if (holds) holders.push_back(open);
    }
    return holders;
  }
  size_t jobNotes() const {
    const std::filesystem::path t(target);
    size_t notes = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(t.parent_path(), ec))
      notes += e.path().filename().string().starts_with("." + t.filename().string() + ".job.");
    return notes;
  }
  uint32_t pages() {
    ik::Probe p;
    return ik::probe(target, 1, p) == ik::Status::Ok ? p.pages : 0;
  }

  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::string target;
  int jobs_ = 0;
};

TEST_F(FaxPrinterTest, PrintedTextBecomesFaxPagesAppendedUnderTheLock) {
  EXPECT_EQ(plat::spool::faxKeyOfUri(plat::spool::faxPrinterUri(kFaxKey)), kFaxKey);
  EXPECT_EQ(plat::spool::faxKeyOfUri("norvalent:/x"), "");
  const int first = print(90);  // two pages of text
  ASSERT_TRUE(testkit::waitUntil([&] { return settled(first); }, 60s)) << cupsd_->errorLog();
  ASSERT_EQ(pages(), 2u);
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", target});
  EXPECT_NE(info.out.find("CCITT Group 3"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Resolution: 200, 200"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Bits/Sample: 1"), std::string::npos) << info.out;
  ik::Bitmap page;
  ASSERT_EQ(ik::load(target, 1, 1, page), ik::Status::Ok);
  EXPECT_NEAR(page.width(), 1653, 1);  // A4 at 200 dpi
  size_t black = 0;
  for (uint32_t y = 0; y < page.height(); ++y)
    for (uint32_t b = 0; b < page.stride(); ++b) black += page.row(y)[b] != 0xFF;
  EXPECT_GT(black, 100u) << "the text is on the page";
  // The text keeps a margin from the paper's edges: nothing black within a
  // quarter inch of them.
  const bool whiteIsZero = page.palette()[0] > 128;
  const auto blackAt = [&](uint32_t x, uint32_t y) {
    return bool(page.row(y)[x / 8] & (0x80 >> (x % 8))) == whiteIsZero;
  };
  size_t nearEdge = 0;
  for (uint32_t y = 0; y < page.height(); ++y)
    for (uint32_t x = 0; x < page.width(); ++x)
      if ((x < 50 || y < 50 || x >= page.width() - 50 || y >= page.height() - 50) && blackAt(x, y)) ++nearEdge;
  EXPECT_EQ(nearEdge, 0u);

  // A second job while another process holds the lock: it waits, then its
  // page follows the first job's.
  plat::ipc::Mutex held;
  ASSERT_EQ(plat::ipc::Mutex::create("FaxPrinterTest.Pages", true, held), plat::ipc::Result::Ok);
  const int second = print(3);
  ASSERT_TRUE(testkit::waitUntil(
      [&] {
        return cupsd_->errorLog().find("Started backend") != std::string::npos &&
               cupsd_->errorLog().find("PAGE: 1 1") != std::string::npos;
      },
      60s));
  std::this_thread::sleep_for(300ms);  // what is checked is that the second job's page does not go in meanwhile
  EXPECT_FALSE(settled(second));
  EXPECT_EQ(pages(), 2u);
  held.release();
  ASSERT_TRUE(testkit::waitUntil([&] { return settled(second); }, 60s)) << cupsd_->errorLog();
  EXPECT_EQ(pages(), 3u);
}

namespace sp = plat::spool;

std::string onePagePdf(const std::string& content = "0 0 0 rg 72 600 300 60 re f",
                       const std::string& mediaBox = "0 0 595 842", int rotate = 0);

// A picture or a grey area comes out halftoned, as the fax's black and white
// can show it, not a black block; text and lines stay as sharp as they were.
TEST_F(FaxPrinterTest, GreyAndPicturesAreHalftonedNotMadeBlack) {
  const std::string pdf = rootPath("grey.pdf");
  ASSERT_TRUE(testkit::writeFile(pdf, onePagePdf("0.45 0.3 0.6 rg 100 100 395 600 re f 0 g 100 750 300 20 re f")));
  const int id = cupsPrintFile(plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), pdf.c_str(), "grey", 0, nullptr);
  ASSERT_GT(id, 0) << cupsLastErrorString();
  ASSERT_TRUE(testkit::waitUntil([&] { return settled(id); }, 60s)) << cupsd_->errorLog();
  ik::Bitmap page;
  ASSERT_EQ(ik::load(target, 1, 1, page), ik::Status::Ok);
  // The share of black pixels in a rectangle given in the PDF's points.
  const unsigned blackBit = page.palette()[0] == 0 ? 0 : 1;
  const auto black = [&](int x0, int y0, int x1, int y1) {
    const auto px = [](int pt) { return static_cast<uint32_t>(pt * 200 / 72); };
    size_t n = 0, all = 0;
    for (uint32_t y = px(y0); y < px(y1); ++y)  // rows count from the bottom, as the PDF's y
      for (uint32_t x = px(x0); x < px(x1); ++x, ++all) n += ((page.row(y)[x / 8] >> (7 - x % 8)) & 1) == blackBit;
    return static_cast<double>(n) / static_cast<double>(all);
  };
  const double colour = black(120, 120, 475, 680), bar = black(105, 752, 395, 768);
  EXPECT_GT(colour, 0.25);
  EXPECT_LT(colour, 0.8) << "the coloured area is a black block";
  EXPECT_GT(bar, 0.99);
  EXPECT_LT(black(40, 40, 90, 90), 0.01);  // white stays white
}

// A one-page PDF with a black bar (or `content`) on a page of `mediaBox`
// shown turned clockwise by `rotate` degrees.
std::string onePagePdf(const std::string& content, const std::string& mediaBox, int rotate) {
  return testkit::pdfOfPages({{content, mediaBox, rotate}});
}

// A page larger than the paper (Legal, a landscape Letter page, a wide
// banner) is made smaller until the whole of it fits: the bars along its
// top and bottom edges come out whole, not cut off by a page enlarged to
// fill the paper.
TEST_F(FaxPrinterTest, APageLargerThanThePaperIsMadeSmallerToFitWhole) {
  struct Case {
    const char* name;
    int width, height;
  };
  for (const Case& c : {Case{"legal", 612, 1008}, Case{"landscape", 792, 612}, Case{"banner", 1400, 500}}) {
    SCOPED_TRACE(c.name);
    std::remove(target.c_str());
    // Bars 20 points high, 20 points in from the top and bottom edges.
    const std::string content = "0 g 100 20 " + std::to_string(c.width - 200) + " 20 re f 100 " +
                                std::to_string(c.height - 40) + " " + std::to_string(c.width - 200) + " 20 re f";
    const std::string pdf = rootPath(std::string(c.name) + ".pdf");
    ASSERT_TRUE(testkit::writeFile(
        pdf, onePagePdf(content, "0 0 " + std::to_string(c.width) + " " + std::to_string(c.height))));
    const int id =
        cupsPrintFile(plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), pdf.c_str(), c.name, 0, nullptr);
    ASSERT_GT(id, 0) << cupsLastErrorString();
    ASSERT_TRUE(testkit::waitUntil([&] { return settled(id); }, 60s)) << cupsd_->errorLog();
    ik::Bitmap page;
    ASSERT_EQ(ik::load(target, 1, 1, page), ik::Status::Ok);
    const unsigned blackBit = page.palette()[0] == 0 ? 0 : 1;
    const auto black = [&](uint32_t x, uint32_t k) { return ((page.line(k)[x / 8] >> (7 - x % 8)) & 1) == blackBit; };
    // The runs of lines and of columns holding black: a page turned to fit
    // the paper has its bars along the sides.
    const std::vector<uint32_t> lines =
        testkit::markedLineRuns(page.height(), page.width(), [&](uint32_t k, uint32_t x) { return black(x, k); });
    const std::vector<uint32_t> columns =
        testkit::markedLineRuns(page.width(), page.height(), [&](uint32_t x, uint32_t k) { return black(x, k); });
    const std::vector<uint32_t>& bars = lines.size() == 2 ? lines : columns;
    ASSERT_EQ(bars.size(), 2u) << "a bar is cut off: " << lines.size() << " runs of lines, " << columns.size()
                               << " of columns";
    // The one shrink that fits the page whole, turned upright when it is
    // wider than high; the bars keep their 20 points at that scale.
    const double scale = std::min(595.0 / std::min(c.width, c.height), 842.0 / std::max(c.width, c.height));
    for (uint32_t run : bars) EXPECT_NEAR(run, 20 * scale * 200 / 72, 4.0);
  }
}

// A page comes out as a PDF viewer shows it, whatever its own turn: a
// portrait and a landscape page, each shown turned by each quarter.  A page
// that is shown wider than high is turned a quarter counter-clockwise onto
// the portrait paper, its top to the paper's left, the same way every time.
TEST_F(FaxPrinterTest, APageComesOutAsItIsShownWhateverItsTurn) {
  // The corners clockwise from the top left, as they are seen.
  const char* const corners[] = {"top left", "top right", "bottom right", "bottom left"};
  for (auto [width, height] : {std::pair{595, 842}, std::pair{842, 595}})
    for (int rotate : {0, 90, 180, 270}) {
      const std::string name = std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(rotate);
      SCOPED_TRACE(name);
      std::remove(target.c_str());
      // A square in the page's own top left corner.
      const std::string content = "0 g 30 " + std::to_string(height - 130) + " 100 100 re f";
      const std::string pdf = rootPath(name + ".pdf");
      ASSERT_TRUE(testkit::writeFile(
          pdf, onePagePdf(content, "0 0 " + std::to_string(width) + " " + std::to_string(height), rotate)));
      const int id =
          cupsPrintFile(plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), pdf.c_str(), name.c_str(), 0, nullptr);
      ASSERT_GT(id, 0) << cupsLastErrorString();
      ASSERT_TRUE(testkit::waitUntil([&] { return settled(id); }, 60s)) << cupsd_->errorLog();
      ik::Bitmap page;
      ASSERT_EQ(ik::load(target, 1, 1, page), ik::Status::Ok);
      const unsigned blackBit = page.palette()[0] == 0 ? 0 : 1;
      const size_t found = testkit::darkestQuarter(page.height(), page.width(), [&](uint32_t k, uint32_t x) {
        return ((page.line(k)[x / 8] >> (7 - x % 8)) & 1) == blackBit;
      });
      ASSERT_LT(found, 4u) << "the page is blank";
      EXPECT_EQ(corners[found], std::string(corners[testkit::shownCorner(width, height, rotate)]));
    }
}

class FilePrintTest : public FaxPrinterTest {
 protected:
  void SetUp() override {
    FaxPrinterTest::SetUp();
    useOffice(testkit::helperPath("spool_office_stand_in"));
    log = rootPath("office.log");
    ::setenv("OFFICE_STAND_IN_LOG", log.c_str(), 1);
  }
  void useOffice(const std::string& program) {
    plat::registry::Key key;
    ASSERT_EQ(
        plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\Office", key),
        plat::registry::Result::Ok);
    key.setString("Program", program);
  }
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = rootPath(name);
    EXPECT_TRUE(testkit::writeFile(path, content));
    return path;
  }
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::string log;
};

TEST_F(FilePrintTest, EachTypeTakesItsRoadToTheQueue) {
  EXPECT_EQ(sp::queueOfPrinter("Norvalent Fax"), "Norvalent_Fax");
  EXPECT_EQ(sp::queueOfPrinter("Norvalent_Fax"), "Norvalent_Fax");
  EXPECT_EQ(sp::queueOfPrinter("Other Fax"), "");
  EXPECT_EQ(sp::queueOfPrinter("..\\Norvalent Fax"), "");
  for (auto [type, office] :
       {std::pair{"application/msword", true}, std::pair{"application/vnd.ms-excel", true},
        std::pair{"application/vnd.ms-powerpoint", true},
        std::pair{"application/vnd.openxmlformats-officedocument.wordprocessingml.document", true},
        std::pair{"application/vnd.oasis.opendocument.spreadsheet", true}, std::pair{"application/rtf", true},
        std::pair{"application/pdf", false}, std::pair{"text/plain", false},
        std::pair{"application/x-msdownload", false}})
    EXPECT_EQ(sp::isOfficeDocument(type), office) << type;

  // A grey picture, white with a black bar.
  ik::Bitmap picture;
  ASSERT_TRUE(picture.create(400, 300, 8, 100, 100));
  picture.setGreyPalette();
  for (uint32_t y = 0; y < 300; ++y) std::fill_n(picture.row(y), picture.stride(), y >= 100 && y < 200 ? 0x00 : 0xFF);
  const std::string png = rootPath("picture.png");
  ik::SaveOptions options;
  options.coding = ik::Coding::Png;
  ASSERT_EQ(ik::save(png, picture, options), ik::Status::Ok);
  struct Case {
    std::string path;
    sp::FilePrint result;
    const char* printer = "Norvalent Fax";
  };
  const Case cases[] = {
      {file("letter.txt", "A letter to fax\n"), sp::FilePrint::Printed},
      {file("notes.c", "int main() { return 0; }\n"), sp::FilePrint::Printed},  // a kind of text
      {png, sp::FilePrint::Printed},
      {file("offer.pdf", onePagePdf()), sp::FilePrint::Printed},
      {file("report.doc", "A report\n"), sp::FilePrint::Printed},  // through the office program
      {file("data.bin", std::string("\x01\x02\x03\x00\xff\xfe", 6)), sp::FilePrint::Unsupported},
      {rootPath("missing.txt"), sp::FilePrint::NoFile},
      {file("empty.pdf", ""), sp::FilePrint::Empty},  // nothing to print: no job that fails
      {file("empty.doc", ""), sp::FilePrint::Empty},
      {rootPath(""), sp::FilePrint::NoFile},  // a folder
      {rootPath("letter.txt"), sp::FilePrint::NoPrinter, "Other Fax"},
      {file("broken.doc", "fail\n"), sp::FilePrint::Failed},
  };
  for (const Case& c : cases) EXPECT_EQ(sp::printFile(c.path, c.printer), c.result) << c.path;
  // A path relative to the working folder, as a command line gives it,
  // names the file there: no printer of that name is what fails.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(rootPath(""));
  EXPECT_EQ(sp::printFile("letter.txt", "Other Fax"), sp::FilePrint::NoPrinter);
  EXPECT_EQ(sp::printFile("no-letter.txt", "Other Fax"), sp::FilePrint::NoFile);
  std::filesystem::current_path(was);
  // The office program had the queue and the absolute path.
  EXPECT_EQ(logLines().front(), "--headless --norestore --pt Norvalent_Fax " + rootPath("report.doc"));
  // One page from each of the five printed files.
  EXPECT_TRUE(testkit::waitUntil([&] { return pages() == 5; }, 90s)) << pages() << cupsd_->errorLog();

  // Waited for, a job has its page on return; a PDF that is none is
  // aborted by CUPS's filters, and the queue goes on.  The fax sender is
  // told of that one alone.
  EXPECT_EQ(sp::printFile(rootPath("letter.txt"), "Norvalent Fax", "letter", 60000), sp::FilePrint::Printed);
  EXPECT_TRUE(testkit::waitUntil([&] { return jobNotes() == 0; }, 20s));
  EXPECT_EQ(pages(), 6u);
  EXPECT_EQ(sp::takeEndedFaxJobs(target), std::vector<std::string>{});
  EXPECT_EQ(sp::printFile(file("broken.pdf", "%PDF-1.4\nno objects at all\n%%EOF\n"), "Norvalent Fax", "broken", 60000),
            sp::FilePrint::Failed)
      << cupsd_->errorLog();
  EXPECT_EQ(sp::takeEndedFaxJobs(target), std::vector<std::string>{"broken"});
  EXPECT_EQ(sp::printFile(rootPath("letter.txt"), "Norvalent Fax", "letter", 60000), sp::FilePrint::Printed);
  EXPECT_TRUE(testkit::waitUntil([&] { return jobNotes() == 0; }, 20s));
  EXPECT_EQ(pages(), 7u);
  // Every page of a TIFF of three pages, also where CUPS's own image
  // filters print the first alone.
  const std::string tiff = rootPath("three pages.tif");
  ik::SaveOptions tiffOptions;
  tiffOptions.coding = ik::Coding::TiffT6;
  for (uint32_t page = 1; page <= 3; ++page)
    ASSERT_EQ(ik::save(tiff, picture, tiffOptions, page == 1 ? ik::PageMode::NewFile : ik::PageMode::Replace, page),
              ik::Status::Ok);
  EXPECT_EQ(sp::printFile(tiff, "Norvalent Fax", {}, 60000), sp::FilePrint::Printed) << cupsd_->errorLog();
  EXPECT_TRUE(testkit::waitUntil([&] { return jobNotes() == 0; }, 20s));
  EXPECT_EQ(pages(), 10u);

  // An office program that never ends is ended with what it started (the
  // time-out leaves it time to start and say what it started).
  const std::string stuck = file("stuck.odt", "hang\n");
  EXPECT_EQ(sp::printWithOffice(stuck, "Norvalent Fax", 5000), sp::FilePrint::Failed);
  std::istringstream hung(logLines().back());
  std::string word;
  uint32_t pid = 0, child = 0;
  hung >> word >> pid >> child;
  ASSERT_EQ(word, "hang");
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        const auto running = plat::process::enumerate();
        return std::none_of(running.begin(), running.end(), [&](const plat::process::ProcessEntry& e) {
          return e.processId == pid || e.processId == child;
        });
      },
      10s));

  // No office program installed: the office document is not printed.
  useOffice(rootPath("no-such-office"));
  EXPECT_EQ(sp::officeProgram(), "");
  EXPECT_EQ(sp::printFile(rootPath("report.doc"), "Norvalent Fax"), sp::FilePrint::NoProgram);
  EXPECT_EQ(sp::printFile(rootPath("letter.txt"), "Norvalent Fax"), sp::FilePrint::Printed);
}

// A CUPS raster of `count` A4 pages at 200 dpi in 8-bit grey, as the queue's
// filters make it; page k has a black bar k lines high.  `rgb`: 24-bit
// colour, which the backend does not take.
bool writeRaster(const std::string& path, int count, bool rgb = false) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
  cups_page_header2_t h{};
  h.HWResolution[0] = h.HWResolution[1] = 200;
  h.cupsWidth = 1653;
  h.cupsHeight = 2339;
  h.cupsBitsPerColor = 8;
  h.cupsBitsPerPixel = rgb ? 24 : 8;
  h.cupsBytesPerLine = h.cupsWidth * (rgb ? 3 : 1);
  h.cupsColorSpace = rgb ? CUPS_CSPACE_RGB : CUPS_CSPACE_SW;
  h.cupsNumColors = rgb ? 3 : 1;
  std::vector<uint8_t> white(h.cupsBytesPerLine, 0xFF), bar(h.cupsBytesPerLine, 0);
  bool ok = raster != nullptr;
  for (int page = 1; ok && page <= count; ++page) {
    ok = cupsRasterWriteHeader2(raster, &h) != 0;
    for (uint32_t y = 0; ok && y < h.cupsHeight; ++y) {
      std::vector<uint8_t>& line = y >= 100 && y < 100 + static_cast<uint32_t>(page) ? bar : white;
      ok = cupsRasterWritePixels(raster, line.data(), h.cupsBytesPerLine) == h.cupsBytesPerLine;
    }
  }
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  return ok;
}

// A CUPS raster of one 8-bit grey page at 200 dpi whose line y `lineOf`
// fills.
template <class LineOf>
bool rasterOfLines(const std::string& path, uint32_t width, uint32_t height, LineOf&& lineOf) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
  cups_page_header2_t h{};
  h.HWResolution[0] = h.HWResolution[1] = 200;
  h.cupsWidth = width;
  h.cupsHeight = height;
  h.cupsBitsPerColor = h.cupsBitsPerPixel = 8;
  h.cupsBytesPerLine = width;
  h.cupsColorSpace = CUPS_CSPACE_SW;
  h.cupsNumColors = 1;
  std::vector<uint8_t> line(width);
  bool ok = raster != nullptr && cupsRasterWriteHeader2(raster, &h) != 0;
  for (uint32_t y = 0; ok && y < height; ++y) {
    lineOf(y, line.data());
    ok = cupsRasterWritePixels(raster, line.data(), width) == width;
  }
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  return ok;
}

class FaxBackendTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    // The jobs' queue, which knows none of the jobs: each has ended for it.
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kFaxKey, key),
              plat::registry::Result::Ok);
    folder = rootPath("fax tools");
    target = folder + "/FaxDocument.tif";
    plat::path::ensureFolder(folder);
    key.setString("TIFFFILE NAME", target);
    key.setString("OBJECT NAME", "FaxBackendTest.Pages");
  }
  // Runs the backend on a raster file; `crashAt` > 0 ends it at that step.
  testkit::ToolRun backend(const std::string& raster, int crashAt = 0, const std::string& title = "letter") {
    return testkit::runTool({"env", "NORVALENT_CRASH_AT=" + (crashAt ? std::to_string(crashAt) : std::string()),
                             "DEVICE_URI=" + plat::spool::faxPrinterUri(kFaxKey),
                             plat::path::join(plat::path::programFolder(), "NvFaxBackend"), "7", "user", title, "1", "",
                             raster});
  }
  uint32_t pages() const {
    ik::Probe p;
    return ik::probe(target, 1, p) == ik::Status::Ok ? p.pages : 0;
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::string folder, target;
};

// A job ended at any step of its append (killed, as by kill -9 or a lost
// power) leaves the fax pages as they were, never part of the job; the
// next job is not held up by what it left, and adds its pages whole.
TEST_F(FaxBackendTest, AJobEndedAtAnyStepAddsAllItsPagesOrNone) {
  const std::string two = rootPath("two.ras"), three = rootPath("three.ras");
  ASSERT_TRUE(writeRaster(two, 2));
  ASSERT_TRUE(writeRaster(three, 3));
  const testkit::ToolRun seed = backend(two);
  ASSERT_TRUE(seed.ok()) << seed.err;
  ASSERT_EQ(pages(), 2u);
  const std::string before = testkit::readFile(target);
  int crashes = 0;
  for (int step = 1; step < 100; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_TRUE(testkit::writeFile(target, before));
    const testkit::ToolRun run = backend(three, step);
    if (run.ok()) {
      EXPECT_EQ(pages(), 5u);
      EXPECT_EQ(folderEntries(), (std::vector<std::string>{".FaxDocument.tif.title", "FaxDocument.tif"}));
      break;
    }
    ++crashes;
    ASSERT_EQ(run.exitCode, -1) << run.err;  // ended by the crash, not failed
    ASSERT_EQ(testkit::readFile(target), before) << "the document holds part of the ended job";
    // The fax sender is told of it, once; or the job's next run (CUPS runs
    // a job again that its own end stopped) takes it over.
    if (step % 2) {
      EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{"letter"});
      EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{});
    }
    const testkit::ToolRun next = backend(three);
    ASSERT_TRUE(next.ok()) << next.err;
    ASSERT_EQ(pages(), 5u);
    ASSERT_EQ(folderEntries(), (std::vector<std::string>{".FaxDocument.tif.title", "FaxDocument.tif"}));
  }
  // Every step of the append was reached: it writes the work copy, puts it
  // in place and drops the job's note.
  EXPECT_GE(crashes, 3);
}

// CUPS sends a job of several documents down one pipe, each its own raster
// stream: every document's pages go in, in order.
TEST_F(FaxBackendTest, AJobOfSeveralDocumentsAddsTheirPagesInOrder) {
  const std::string job = rootPath("three documents.ras"), document = rootPath("document.ras");
  std::string data;
  for (int count : {2, 1, 3}) {
    ASSERT_TRUE(writeRaster(document, count));
    data += testkit::readFile(document);
  }
  ASSERT_TRUE(testkit::writeFile(job, data));
  const testkit::ToolRun run = backend(job);
  ASSERT_TRUE(run.ok()) << run.err;
  ASSERT_EQ(pages(), 6u);
  // Page k of each document has a bar k lines high.
  const uint32_t bars[] = {1, 2, 1, 1, 2, 3};
  for (uint32_t n = 1; n <= 6; ++n) {
    ik::Bitmap page;
    ASSERT_EQ(ik::load(target, n, 1, page), ik::Status::Ok);
    const unsigned blackBit = page.palette()[0] == 0 ? 0 : 1;
    uint32_t lines = 0;
    for (uint32_t y = 0; y < page.height(); ++y) lines += ((page.line(y)[0] >> 7) & 1) == blackBit;
    EXPECT_EQ(lines, bars[n - 1]) << "page " << n;
  }
  // Small compressed streams, each read whole ahead of its end: each is
  // read once.
  std::remove(target.c_str());
  data.clear();
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(testkit::writeBlankRaster(document, 1728, 2200));
    data += testkit::readFile(document);
  }
  ASSERT_TRUE(testkit::writeFile(job, data));
  const testkit::ToolRun small = backend(job);
  ASSERT_TRUE(small.ok()) << small.err;
  EXPECT_EQ(pages(), 3u);
  // A page whose pixels hold what reads as a whole raster stream (a picture
  // of one, or chance) and then the next document: the next stream is the
  // one that follows the page, never the bytes inside it.
  std::remove(target.c_str());
  ASSERT_TRUE(rasterOfLines(document, 16, 16, [](uint32_t, uint8_t* l) { std::fill(l, l + 16, 0); }));
  const std::string inner = testkit::readFile(document);
  constexpr uint32_t kWidth = 1653, kHeight = 100;
  ASSERT_TRUE(rasterOfLines(document, kWidth, kHeight, [&](uint32_t y, uint8_t* l) {
    std::fill(l, l + kWidth, 0xFF);
    // The stream inside begins at line 80 and runs on over the next lines.
    const size_t at = size_t{y} * kWidth, from = size_t{80} * kWidth;
    for (uint32_t x = 0; x < kWidth; ++x)
      if (at + x >= from && at + x - from < inner.size()) l[x] = static_cast<uint8_t>(inner[at + x - from]);
  }));
  data = testkit::readFile(document);
  ASSERT_TRUE(writeRaster(document, 1));
  data += testkit::readFile(document);
  ASSERT_TRUE(testkit::writeFile(job, data));
  const testkit::ToolRun inside = backend(job);
  ASSERT_TRUE(inside.ok()) << inside.err;
  ASSERT_EQ(pages(), 2u);
  for (const auto& [n, height] : {std::pair{1u, kHeight}, std::pair{2u, 2339u}}) {
    ik::Bitmap page;
    ASSERT_EQ(ik::load(target, n, 1, page), ik::Status::Ok);
    EXPECT_EQ(page.height(), height) << "page " << n;
  }
}

// The job whose pages begin the document names it for the fax sender's
// journal; later jobs add pages under that name; the name goes with the
// document.
TEST_F(FaxBackendTest, TheJobThatBeginsTheDocumentNamesIt) {
  const std::string one = rootPath("one.ras");
  ASSERT_TRUE(writeRaster(one, 1));
  EXPECT_EQ(plat::spool::printedFaxTitle(target), "");
  ASSERT_TRUE(backend(one, 0, "Quarterly report – Zoë.pdf").ok());
  EXPECT_EQ(plat::spool::printedFaxTitle(target), "Quarterly report – Zoë.pdf");
  ASSERT_TRUE(backend(one, 0, "Second job").ok());
  EXPECT_EQ(pages(), 2u);
  EXPECT_EQ(plat::spool::printedFaxTitle(target), "Quarterly report – Zoë.pdf");
  // A document taken away by hand leaves its name unread, and the next
  // document printed gets its own.
  std::filesystem::remove(target);
  EXPECT_EQ(plat::spool::printedFaxTitle(target), "");
  ASSERT_TRUE(backend(one, 0, "Invoice 12").ok());
  EXPECT_EQ(plat::spool::printedFaxTitle(target), "Invoice 12");
  plat::spool::forgetPrintedFaxTitle(target);
  EXPECT_EQ(plat::spool::printedFaxTitle(target), "");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"FaxDocument.tif"});
}

// A job's note is held from the moment its name can be seen: the fax
// sender, looking for ended jobs while a backend starts, never finds an
// unheld note in the making, takes it for a dead backend's and removes it,
// which left that job with no note (a failed job untold, a good one's
// pages still to come while no note showed it running).
TEST_F(FaxBackendTest, AJobsNoteIsHeldBeforeItCanBeSeen) {
  std::string made;
  const auto names = testkit::namesMadeDuring(folder, [&] {
    plat::spool::FaxJobNote note(target, 5, "letter");
    made = std::filesystem::path(note.path()).filename().string();
    EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(note.path()));
  });
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(names, std::optional(std::vector<std::string>{made}));
  // Once it is no longer held, the job ended without its pages.
  EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{"letter"});
}

// A job the backend cannot take is told of too; a job done, or stopped
// before its pages went in (a cancel, or CUPS ending, which prints it again
// later), leaves no word.
TEST_F(FaxBackendTest, AJobThatFailsIsToldOfAndAStoppedOneIsNot) {
  const std::string colour = rootPath("colour.ras");
  ASSERT_TRUE(writeRaster(colour, 1, true));
  EXPECT_FALSE(backend(colour).ok());
  EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{"letter"});

  // A header that asks for a page beyond any fax page's size, or for lines
  // that do not hold the width's pixels, is refused before its page is made.
  struct Header {
    uint32_t width, height, lineBytes;
    const char* told;
  };
  for (const Header h : {Header{30000, 30000, 0, "a page of 30000 x 30000 with lines of 3750 bytes"},
                         Header{1728, 100, 200, "a page of 1728 x 100 with lines of 200 bytes"}}) {
    const std::string big = rootPath("big.ras");
    ASSERT_TRUE(testkit::writeBlankRaster(big, h.width, h.height, 1, h.lineBytes));
    const testkit::ToolRun run = backend(big);
    EXPECT_FALSE(run.ok()) << h.told;
    EXPECT_NE(run.err.find(std::string("the fax printer cannot take ") + h.told), std::string::npos) << run.err;
    EXPECT_EQ(pages(), 0u);
    EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{"letter"});
  }

  // Data that ends inside a page (a filter before the backend ended part
  // way) adds none of the job's pages, and the job is told of.
  const std::string cut = rootPath("cut.ras");
  ASSERT_TRUE(writeRaster(cut, 2));
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 40);
  const testkit::ToolRun cutRun = backend(cut);
  EXPECT_FALSE(cutRun.ok());
  EXPECT_NE(cutRun.err.find("the job's data ended inside page 2, after "), std::string::npos) << cutRun.err;
  EXPECT_EQ(pages(), 0u);
  EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{"letter"});

  // Data that goes on after the pages with no page header is not dropped
  // unseen: the job is refused.
  const std::string damaged = rootPath("damaged.ras");
  ASSERT_TRUE(writeRaster(damaged, 2));
  ASSERT_TRUE(testkit::writeFile(damaged, testkit::readFile(damaged) + std::string(5000, 'x')));
  const testkit::ToolRun damagedRun = backend(damaged);
  EXPECT_FALSE(damagedRun.ok());
  EXPECT_NE(damagedRun.err.find("the job's data goes on after page 2 with no page"), std::string::npos)
      << damagedRun.err;
  EXPECT_EQ(pages(), 0u);
  EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{"letter"});

  // Stopped while it waits for the lock that another process holds.
  const std::string one = rootPath("one.ras");
  ASSERT_TRUE(writeRaster(one, 1));
  plat::ipc::Mutex held;
  ASSERT_EQ(plat::ipc::Mutex::create("FaxBackendTest.Pages", true, held), plat::ipc::Result::Ok);
  plat::process::Process job;
  ASSERT_EQ(plat::process::Process::start(
                {"env", "DEVICE_URI=" + plat::spool::faxPrinterUri(kFaxKey),
                 plat::path::join(plat::path::programFolder(), "NvFaxBackend"), "8", "user", "stopped", "1", "", one},
                {}, job),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(testkit::waitUntil([&] { return folderEntries().size() == 1; }, 20s));  // its note
  std::this_thread::sleep_for(300ms);  // reading its pages and then waiting for the lock
  ::kill(static_cast<pid_t>(job.id()), SIGTERM);
  ASSERT_TRUE(job.wait(20000).signalled());
  held.release();
  EXPECT_EQ(plat::spool::takeEndedFaxJobs(target), std::vector<std::string>{});
  EXPECT_EQ(folderEntries(), std::vector<std::string>{});
  EXPECT_TRUE(backend(one).ok());
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{".FaxDocument.tif.title", "FaxDocument.tif"}));
}

// The raster has no end mark: a filter before the backend that fails
// between pages (killed, or given up on a damaged document) leaves whole
// pages and then the end of the data.  CUPS ends such a job otherwise than
// as completed, and none of its pages go in: the fax sender is told of it.
// A job cancelled once the backend has its pages leaves no word; a filter
// that ends well, all its pages.
TEST_F(FaxPrinterTest, AJobWhoseFilterFailsBetweenPagesAddsNoneOfItsPages) {
  const std::string three = rootPath("three.ras");
  ASSERT_TRUE(writeRaster(three, 3));
  struct Case {
    const char* name;
    const char* filterEnd;  // what the filter does once it has written the three pages
    bool cancel;
    uint32_t pages;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"whole", "exit 0", false, 3, {}},
      {"failed", "echo 'ERROR: the document is damaged' >&2; exit 1", false, 0, {"failed"}},
      // The program the filter runs (as gstoraster runs Ghostscript) is
      // killed; the filter fails with it.
      {"killed", "sh -c 'kill -KILL $$'; exit $?", false, 0, {"killed"}},
      {"cancelled", "exec >&-; sleep 60", true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(target.c_str());
    // A queue of the fax printer whose one filter passes the job's raster on.
    const std::string filter = rootPath(std::string(c.name) + "-filter");
    ASSERT_TRUE(testkit::writeFile(filter, std::string("#!/bin/sh\ncat \"${6:-/dev/stdin}\"\n") + c.filterEnd + "\n"));
    std::filesystem::permissions(filter, std::filesystem::perms(0755));
    std::string ppd = sp::faxPrinterPpdText();
    const std::string direct = "application/vnd.cups-raster 0 -\"";
    ASSERT_NE(ppd.find(direct), std::string::npos);
    ppd.replace(ppd.find(direct), direct.size(), "application/vnd.cups-raster 0 " + filter + "\"");
    const std::string ppdFile = rootPath(std::string(c.name) + ".ppd");
    ASSERT_TRUE(testkit::writeFile(ppdFile, ppd));
    const std::string queue = std::string("Filtered_") + c.name;
    const testkit::ToolRun added = testkit::runTool({"lpadmin", "-p", queue, "-E", "-v", sp::faxPrinterUri(kFaxKey),
                                                     "-P", ppdFile, "-o", "printer-error-policy=abort-job"});
    ASSERT_TRUE(added.ok()) << added.err;

    cups_option_t* options = nullptr;
    const int count = cupsAddOption("document-format", "application/vnd.cups-raster", 0, &options);
    const int id = cupsPrintFile(queue.c_str(), three.c_str(), c.name, count, options);
    cupsFreeOptions(count, options);
    ASSERT_GT(id, 0) << cupsLastErrorString();
    if (c.cancel) {
      ASSERT_TRUE(testkit::waitUntil(
          [&] { return cupsd_->errorLog().find("3 fax pages go in when the job has ended") != std::string::npos; },
          60s));
      // The process that waits for the job's end keeps none of the job's
      // pipes (standard files, back channel, side channel); it may have its
      // own connection to CUPS there while it asks.
      std::vector<std::vector<std::string>> holders;
      EXPECT_TRUE(testkit::waitUntil(
          [&] {
            holders = jobFilesOfNoteHolders();
            return holders.size() == 1 && std::none_of(holders[0].begin(), holders[0].end(),
                                                       [](const std::string& f) { return f.starts_with("pipe:"); });
          },
          20s))
          << testing::PrintToString(holders);
      ASSERT_EQ(cupsCancelJob(queue.c_str(), id), 1) << cupsLastErrorString();
    }
    // The job ends, and its note is taken or goes.
    std::vector<std::string> told;
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
          for (std::string& t : sp::takeEndedFaxJobs(target)) told.push_back(std::move(t));
          const sp::PrintJobState state = sp::printJobState(id);
          return state != sp::PrintJobState::Processing && state != sp::PrintJobState::Waiting && jobNotes() == 0;
        },
        60s))
        << cupsd_->errorLog();
    EXPECT_EQ(pages(), c.pages);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(sp::printJobState(id), c.pages    ? sp::PrintJobState::Completed
                                     : c.cancel ? sp::PrintJobState::Cancelled
                                                : sp::PrintJobState::Failed);
  }
}

}  // namespace
