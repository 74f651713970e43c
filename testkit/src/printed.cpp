// Reading printed PDF documents back through pdfinfo and pdftoppm.
#include <testkit/printed.h>
#include <testkit/tools.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testkit {

namespace {

// Returns the text after the field's colon on the first line that starts with it, without leading
// blanks, or an empty string if pdfinfo fails or prints no such line. Matching the colon too keeps
// a field from being taken for a longer one that begins alike.
std::string infoField(const std::string& path, const std::string& field) {
  ToolRun run = runTool({"pdfinfo", path});
  if (!run.ok()) return {};
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      std::string v = line.substr(field.size() + 1);
      v.erase(0, v.find_first_not_of(' '));
      return v;
    }
  }
  return {};
}

// A binary PGM (P5, maxval 255).
bool readPgm(const std::string& file, PrintedPage& out) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> out.width >> out.height >> maxval;
  if (magic != "P5" || out.width <= 0 || out.height <= 0 || maxval != 255) return false;
  // Consumes the one blank that ends the header; left in place it would shift every pixel by one.
  in.get();
  out.grey.resize(size_t(out.width) * out.height);
  in.read(reinterpret_cast<char*>(out.grey.data()), std::streamsize(out.grey.size()));
  return bool(in);
}

}  // namespace

PrintedPage::Box PrintedPage::darkBox() const {
  // Starts inside out so that the first dark pixel sets all sides: one at (5, 7) gives 5, 7, 6, 8,
  // right and bottom being exclusive. A right side still at 0 therefore means that nothing was
  // dark.
  Box b{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) < 128) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  if (b.right == 0) return Box{};
  return b;
}

int PrintedPage::darkRunsAcrossMiddle() const {
  const Box box = darkBox();
  if (box.right <= box.left) return 0;
  const int y = (box.top + box.bottom) / 2;
  int runs = 0;
  bool inside = false;
  for (int x = box.left; x < box.right; ++x) {
    const bool d = dark(x, y);
    // Only a step from light to dark counts, so dark, dark, light, dark makes two runs.
    if (d && !inside) ++runs;
    inside = d;
  }
  return runs;
}

// Counts from 1 and splits after each end marker. The last piece may lack its marker and then runs
// to the end; with fewer than n - 1 markers the result is empty.
std::string nthPdf(const std::string& bytes, int n) {
  size_t start = 0;
  for (int i = 1; i < n && start != std::string::npos; ++i) {
    start = bytes.find("%%EOF", start);
    if (start != std::string::npos) start += 5;
  }
  if (start == std::string::npos) return {};
  const size_t end = bytes.find("%%EOF", start);
  return bytes.substr(start, end == std::string::npos ? std::string::npos : end + 5 - start);
}

int pdfPageCount(const std::string& path) {
  const std::string v = infoField(path, "Pages");
  // -1 tells a failed pdfinfo run or a missing count from a real number of pages.
  return v.empty() ? -1 : std::atoi(v.c_str());
}

std::string pdfPageSize(const std::string& path) {
  std::string v = infoField(path, "Page size");
  // Drops the unit and any paper name after it: "595 x 842 pts (A4)" gives "595 x 842".
  return v.substr(0, v.find(" pts"));
}

// The rendered pages are written beside the document, read and then removed. The path needs a
// folder part, since listing an empty parent path throws. A page that cannot be read is left out,
// so the result can be shorter than the document.
std::vector<PrintedPage> renderPdf(const std::string& path, int dpi) {
  std::vector<PrintedPage> pages;
  const std::string prefix = path + ".render";
  ToolRun run = runTool({"pdftoppm", "-r", std::to_string(dpi), "-gray", path, prefix});
  if (!run.ok()) return pages;
  std::vector<std::string> files;
  const auto folder = std::filesystem::path(prefix).parent_path();
  const std::string stem = std::filesystem::path(prefix).filename().string();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(stem + "-", 0) == 0 && e.path().extension() == ".pgm") files.push_back(e.path().string());
  }
  // pdftoppm pads the page numbers to one width, so the names sort in order.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    PrintedPage p;
    if (readPgm(f, p)) pages.push_back(std::move(p));
    std::filesystem::remove(f);
  }
  return pages;
}

}  // namespace testkit
