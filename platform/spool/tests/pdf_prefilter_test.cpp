// The PDF pre-filter of suite queues: transparency groups that hold nothing
// transparent come off pages and forms and the pages render the same;
// groups where anything is transparent stay; what is no PDF goes through.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A one-page PDF drawn by `draw` (cairo gives every page a group).
std::string drawPdf(const testkit::TempFolder& dir, const std::string& name, const std::function<void(cairo_t*)>& draw,
                    double width = 300, double height = 200) {
  const std::string path = dir.at(name);
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return path;
}

void boxes(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 20, 20, 100, 50);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_rectangle(cr, 80, 40, 100, 100);
  cairo_fill(cr);
}

// The file with its objects uncompressed, to count what it holds.
std::string objects(const std::string& path) {
  return testkit::runTool({"qpdf", "--qdf", "--object-streams=disable", path, "-"}).out;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string greyPage(const std::string& pdf) {
  return testkit::runTool(
             {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72", "-sOutputFile=-", pdf})
      .out;
}

TEST(PdfPrefilter, EmptyGroupsComeOffAndTransparentOnesStay) {
  testkit::TempFolder dir;
  struct Case {
    const char* name;
    std::function<void(cairo_t*)> draw;
    bool transparent;
  } cases[] = {
      {"opaque", boxes, false},
      // A group of its own: a form XObject with a group, painted opaque.
      {"opaque form",
       [](cairo_t* cr) {
         cairo_push_group(cr);
         boxes(cr);
         cairo_pop_group_to_source(cr);
         cairo_paint(cr);
       },
       false},
      {"alpha",
       [](cairo_t* cr) {
         boxes(cr);
         cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
         cairo_rectangle(cr, 50, 50, 100, 100);
         cairo_fill(cr);
       },
       true},
      {"form painted with alpha",
       [](cairo_t* cr) {
         cairo_push_group(cr);
         boxes(cr);
         cairo_pop_group_to_source(cr);
         cairo_paint_with_alpha(cr, 0.5);
       },
       true},
      {"blend mode",
       [](cairo_t* cr) {
         boxes(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
         cairo_set_source_rgb(cr, 1, 0, 0);
         cairo_rectangle(cr, 50, 50, 100, 100);
         cairo_fill(cr);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = drawPdf(dir, std::string(c.name) + ".pdf", c.draw);
    const std::string out = dir.at(std::string(c.name) + ".out.pdf");
    const testkit::ToolRun run = testkit::runTool({PDF_PREFILTER, "1", "user", "title", "1", "", in}, out);
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string before = objects(in), after = objects(out);
    ASSERT_GT(count(before, "/Group"), 0);
    EXPECT_EQ(count(after, "/Group"), c.transparent ? count(before, "/Group") : 0);
    EXPECT_EQ(count(after, "/Type /Page\n"), 1);
    const std::string page = greyPage(in);
    ASSERT_FALSE(page.empty());
    EXPECT_TRUE(greyPage(out) == page);
  }
  // Standard input too, and what is no PDF goes through as it came.
  const std::string junk = dir.at("junk.pdf");
  testkit::writeFile(junk, "%PDF-1.4 but nothing else");
  const testkit::ToolRun run = testkit::runTool({"sh", "-c", std::string(PDF_PREFILTER) + " 1 u t 1 '' < " + junk});
  EXPECT_TRUE(run.ok());
  EXPECT_EQ(run.out, "%PDF-1.4 but nothing else");
}

// pdftopdf's landscape sheet of a page higher than wide: the page in a form
// turned a quarter onto the sheet, the sheet turned onto the paper.  Only a
// job that asks for a landscape print has the page set upright on the
// sheet, made smaller to fit whole (595 x 842 into 842 x 595: 0.7067); a
// page that draws anything beside the form stays as it came.
TEST(PdfPrefilter, ALandscapePrintSetsAQuarterTurnedPageUpright) {
  testkit::TempFolder dir;
  const std::string form = "0 g 30 712 100 100 re f";
  for (const std::string content : {"q /X1 Do Q", "q /X1 Do Q 0 g 0 0 9 9 re f"}) {
    SCOPED_TRACE(content);
    const bool formOnly = content.size() == 10;
    const std::string objectsText[] = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Rotate 270 /Contents 4 0 R "
        "/Resources << /XObject << /X1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] /Matrix [0 1 -1 0 842 0] /Length " +
            std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::size(objectsText); ++i) {
      offsets.push_back(pdf.size());
      pdf += std::to_string(i + 1) + " 0 obj\n" + objectsText[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (size_t at : offsets) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
      pdf += line;
    }
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string in = dir.at("sheet.pdf");
    testkit::writeFile(in, pdf);
    for (const char* options : {"landscape", "orientation-requested=5 media=A4", "", "orientation-requested=3"}) {
      SCOPED_TRACE(options);
      const std::string out = dir.at("sheet.out.pdf");
      const testkit::ToolRun run = testkit::runTool({PDF_PREFILTER, "1", "user", "title", "1", options, in}, out);
      ASSERT_TRUE(run.ok()) << run.err;
      const bool asked = formOnly &&
                         std::string_view(options).find("orientation-requested=3") == std::string_view::npos &&
                         *options != '\0';
      const std::string after = objects(out);
      EXPECT_EQ(after.find("0.706651") != std::string::npos, asked) << after;
      EXPECT_EQ(count(after, "/Rotate 270"), 1);
      if (!asked) {
        EXPECT_EQ(testkit::readFile(out), pdf);
      }
    }
  }
}

// What the sheet of a page shows, upright on the landscape sheet: the
// box about all that is drawn, in pixels from the sheet's top left.
struct Marks {
  int left = 0, top = 0, right = -1, bottom = -1;  // right < left: nothing drawn
  bool wideAtTop = false;                          // the top row is drawn at the box's left side
};

Marks marksOnSheet(const std::string& pdf, const testkit::TempFolder& dir) {
  // The sheet as it stands before its turn onto the paper.
  const std::string flat = dir.at("flat.pdf");
  EXPECT_TRUE(testkit::runTool({"qpdf", pdf, flat, "--rotate=0"}).ok());
  const std::string pgm = greyPage(flat);
  // "P5", width, height, depth, each after blanks or "#" comment lines.
  int numbers[3] = {};
  size_t at = 2;
  for (int& n : numbers) {
    while (at < pgm.size() && (std::isspace(static_cast<unsigned char>(pgm[at])) || pgm[at] == '#'))
      at = pgm[at] == '#' ? pgm.find('\n', at) : at + 1;
    if (at >= pgm.size()) return {};
    n = std::atoi(pgm.c_str() + at);
    at = pgm.find_first_not_of("0123456789", at);
  }
  const int width = numbers[0], height = numbers[1];
  const unsigned char* pixels = reinterpret_cast<const unsigned char*>(pgm.data()) + at + 1;
  if (!pgm.starts_with("P5") || pgm.size() < at + 1 + size_t(width) * size_t(height)) return {};
  auto dark = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)] < 128; };
  Marks marks{width, height, -1, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dark(x, y)) {
        marks.left = std::min(marks.left, x), marks.right = std::max(marks.right, x);
        marks.top = std::min(marks.top, y), marks.bottom = std::max(marks.bottom, y);
      }
  if (marks.right >= marks.left) marks.wideAtTop = dark(marks.left + 1, marks.top + 1);
  return marks;
}

// Real pdftopdf sheets of the capture queue (A4), scaled to fit: a page of
// another shape and a Letter page.  The page has wide marks at its top
// corners and a small one at the middle of its foot, 20 pt in from the
// sides; set upright, the marks stand on the sheet, centred, in the page's
// own shape, the wide ones at the top.
TEST(PdfPrefilter, ALandscapePrintKeepsPdftopdfsScaling) {
  testkit::TempFolder dir;
  const testkit::ToolRun serverbin = testkit::runTool({"cups-config", "--serverbin"});
  ASSERT_TRUE(serverbin.ok());
  const std::string pdftopdf = serverbin.out.substr(0, serverbin.out.find('\n')) + "/filter/pdftopdf";
  struct Case {
    const char* name;
    double width, height;
  } cases[] = {{"400 x 600", 400, 600}, {"Letter", 612, 792}, {"A4", 595, 842}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = drawPdf(
        dir, "page.pdf",
        [&](cairo_t* cr) {
          cairo_set_source_rgb(cr, 0, 0, 0);
          cairo_rectangle(cr, 20, 20, 100, 60);
          cairo_rectangle(cr, c.width - 120, 20, 100, 60);
          cairo_rectangle(cr, c.width / 2 - 20, c.height - 30, 40, 10);
          cairo_fill(cr);
        },
        c.width, c.height);
    const std::string sheet = dir.at("sheet.pdf"), out = dir.at("sheet.out.pdf");
    const std::string options = "landscape fit-to-page";
    ASSERT_TRUE(testkit::runTool({"env", "PPD=" CAPTURE_PPD, pdftopdf, "1", "u", "t", "1", options, in}, sheet).ok());
    const testkit::ToolRun run = testkit::runTool({PDF_PREFILTER, "1", "user", "title", "1", options, sheet}, out);
    ASSERT_TRUE(run.ok()) << run.err;
    EXPECT_NE(run.err.find("1 pages set upright"), std::string::npos) << run.err;
    const Marks marks = marksOnSheet(out, dir);
    ASSERT_GE(marks.right, marks.left) << "a blank sheet";
    EXPECT_NEAR((marks.left + marks.right) / 2.0, 421, 3);
    EXPECT_NEAR((marks.top + marks.bottom) / 2.0, 297.5, 3);
    const double shape = (marks.right - marks.left + 1.0) / (marks.bottom - marks.top + 1.0);
    EXPECT_NEAR(shape, (c.width - 40) / (c.height - 40), 0.03);
    EXPECT_TRUE(marks.wideAtTop);
  }
}

}  // namespace
