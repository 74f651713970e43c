// The PDF pre-filter of suite queues: transparency groups that hold nothing
// transparent come off pages and forms and the pages render the same;
// groups where anything is transparent stay; what is no PDF goes through.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A one-page PDF drawn by `draw` (cairo gives every page a group).
std::string drawPdf(const testkit::TempFolder& dir, const std::string& name,
                    const std::function<void(cairo_t*)>& draw) {
  const std::string path = dir.at(name);
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 300, 200);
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
// sheet, made smaller to fit whole (595 x 842 into 842 x 595: 0.7067).
TEST(PdfPrefilter, ALandscapePrintSetsAQuarterTurnedPageUpright) {
  testkit::TempFolder dir;
  const std::string form = "0 g 30 712 100 100 re f";
  const std::string objectsText[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Rotate 270 /Contents 4 0 R "
      "/Resources << /XObject << /X1 5 0 R >> >> >>",
      "<< /Length 10 >>\nstream\nq /X1 Do Q\nendstream",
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
    const bool asked =
        std::string_view(options).find("orientation-requested=3") == std::string_view::npos && *options != '\0';
    const std::string after = objects(out);
    EXPECT_EQ(after.find("0.706651") != std::string::npos, asked) << after;
    EXPECT_EQ(count(after, "/Rotate 270"), 1);
    if (!asked) {
      EXPECT_EQ(testkit::readFile(out), pdf);
    }
  }
}

}  // namespace
