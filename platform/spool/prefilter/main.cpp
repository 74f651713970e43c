// The CUPS pre-filter of suite queues, run on each PDF between pdftopdf
// and the rasteriser:
//   NvPdfPrefilter job user title copies options [file]
// pdftopdf puts every page's content into a form XObject and carries the
// page's transparency group onto the form.  Ghostscript composites such a
// group in its own colour space over the whole page and converts every
// pixel to the device's colours, which makes a page many times slower,
// although most groups (those every PDF from cairo has) hold nothing
// transparent.  This filter takes the groups off pages whose content,
// forms, patterns, fonts and images use no transparency at all (no
// constant alpha below 1, no soft mask, no blend mode but Normal, no
// annotations), which renders them exactly as before.  A job that came as
// text, which CUPS sets from the very edge of the suite's papers (they have
// no unprintable margins), has each page drawn smaller about its middle,
// so that the text keeps half an inch from the sides.  A page higher than
// wide in a landscape print is set upright on the landscape sheet
// (uprightOnLandscapeSheet).  Anything it cannot read goes through
// unchanged.
#include <plat/program_options.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Handle = QPDFObjectHandle;

bool below1(Handle dict, const char* key) {
  Handle v = dict.getKey(key);
  return v.isNumber() && v.getNumericValue() < 1.0;
}

bool blends(Handle mode) {
  if (mode.isArray()) {
    for (int i = 0; i < mode.getArrayNItems(); ++i)
      if (blends(mode.getArrayItem(i))) return true;
    return false;
  }
  return mode.isName() && mode.getName() != "/Normal" && mode.getName() != "/Compatible";
}

bool transparentState(Handle gs) {
  if (!gs.isDictionary()) return false;
  Handle mask = gs.getKey("/SMask");
  return below1(gs, "/CA") || below1(gs, "/ca") || (!mask.isNull() && !(mask.isName() && mask.getName() == "/None")) ||
         blends(gs.getKey("/BM"));
}

// Whether anything reachable from these resources uses transparency; the
// forms met on the way are added to `forms`.
bool usesTransparency(Handle resources, std::set<QPDFObjGen>& seen, std::vector<Handle>& forms) {
  if (!resources.isDictionary()) return false;
  auto each = [&](const char* kind, auto&& visit) {
    Handle group = resources.getKey(kind);
    if (!group.isDictionary()) return false;
    for (const auto& key : group.getKeys())
      if (visit(group.getKey(key))) return true;
    return false;
  };
  auto recurse = [&](Handle object) {
    if (object.isIndirect() && !seen.insert(object.getObjGen()).second) return false;
    return usesTransparency(object.isStream() ? object.getDict().getKey("/Resources") : object.getKey("/Resources"),
                            seen, forms);
  };
  if (each("/ExtGState", transparentState)) return true;
  if (each("/XObject", [&](Handle x) {
        if (!x.isStream()) return false;
        Handle dict = x.getDict();
        Handle subtype = dict.getKey("/Subtype");
        if (subtype.isName() && subtype.getName() == "/Image") {
          Handle inData = dict.getKey("/SMaskInData");
          return !dict.getKey("/SMask").isNull() || (inData.isNumber() && inData.getNumericValue() != 0);
        }
        if (!subtype.isName() || subtype.getName() != "/Form") return true;  // unknown: keep the group
        forms.push_back(x);
        return recurse(x);
      }))
    return true;
  if (each("/Pattern", [&](Handle p) {
        Handle dict = p.isStream() ? p.getDict() : p;
        return transparentState(dict.getKey("/ExtGState")) || recurse(p);
      }))
    return true;
  // Type 3 glyphs are content streams with resources of their own.
  return each("/Font", [&](Handle f) { return f.isDictionary() && recurse(f); });
}

std::string readAll(int fd) {
  std::string data;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) return data;
    data.append(buf, size_t(n));
  }
  return data;
}

void writeAll(const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(1, data.data() + done, data.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

}  // namespace

// The margin a text job's page keeps from the paper's sides, in points.
constexpr double kTextMargin = 36;

// CUPS names the type the job came as; a text job reaches this filter as
// the PDF its text filter made.
bool textJob() {
  const char* type = std::getenv("CONTENT_TYPE");
  return type && std::string_view(type).starts_with("text/");
}

// Draws the page's content smaller about its middle, so that what stands
// at its sides keeps kTextMargin from the paper's edge.
void keepTextMargin(QPDF& pdf, QPDFPageObjectHelper& page) {
  const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
  const double width = box.urx - box.llx, height = box.ury - box.lly;
  if (width <= 4 * kTextMargin || height <= 4 * kTextMargin) return;
  const double scale = (width - 2 * kTextMargin) / width;
  const double dx = box.llx * (1 - scale) + kTextMargin, dy = box.lly * (1 - scale) + height * (1 - scale) / 2;
  char start[160];
  std::snprintf(start, sizeof start, "q %.6f 0 0 %.6f %.3f %.3f cm\n", scale, scale, dx, dy);
  page.addPageContents(Handle::newStream(&pdf, start), true);
  page.addPageContents(Handle::newStream(&pdf, "\nQ\n"), false);
}

// Whether the job's options ask for a landscape or reverse landscape print.
bool landscapeAsked(std::string_view options) {
  while (!options.empty()) {
    const size_t end = std::min(options.find(' '), options.size());
    const std::string_view option = options.substr(0, end);
    if (option == "landscape" || option == "orientation-requested=4" || option == "orientation-requested=5")
      return true;
    options.remove_prefix(std::min(end + 1, options.size()));
  }
  return false;
}

// Whether the page's content does nothing but draw the form `name`, once,
// under pdftopdf's own q/Q and cm: the only page whose form may be turned.
bool drawsOnlyForm(QPDFPageObjectHelper& page, const std::string& name) {
  Pl_Buffer buffer("page content");
  page.pipeContents(&buffer);
  const std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
  const std::string_view content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  int numbers = 0, draws = 0;
  std::string_view last;
  for (size_t at = 0; at < content.size();) {
    const size_t start = content.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(content.find_first_of(" \t\r\n", start), content.size());
    const std::string_view token = content.substr(start, end - start);
    at = end;
    if (token.find_first_not_of("0123456789.+-") == std::string_view::npos) {
      ++numbers;
    } else if (token == "cm" && numbers == 6) {
      numbers = 0;
    } else if ((token == "q" || token == "Q") && numbers == 0) {
    } else if (token[0] == '/' && numbers == 0) {
    } else if (token == "Do" && last == name && numbers == 0) {
      ++draws;
    } else {
      return false;
    }
    last = token;
  }
  return draws == 1 && numbers == 0;
}

// pdftopdf lays a page that is higher than wide onto the landscape sheet a
// landscape print asks for by turning it a quarter in the form's /Matrix,
// and then turns the sheet onto the paper (the page's /Rotate): the two
// turns add up to a page upside down.  A landscape print shows the page
// upright on the landscape sheet: the form is turned back about its middle
// and made smaller to fit whole where pdftopdf put it, so whatever scaling
// pdftopdf chose (fit-to-page, another paper size) stays.  Only a page that
// draws this one form is changed; the sheet's own turn stays.  Returns
// whether the page was changed.
bool uprightOnLandscapeSheet(QPDFPageObjectHelper& page) {
  Handle object = page.getObjectHandle();
  Handle rotate = object.getKey("/Rotate");
  if (!rotate.isInteger() || (rotate.getIntValue() % 180 + 180) % 180 != 90) return false;
  const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
  if (media.urx - media.llx <= media.ury - media.lly) return false;
  std::map<std::string, QPDFObjectHandle> forms = page.getFormXObjects();
  if (forms.size() != 1) return false;
  auto& [name, form] = *forms.begin();
  Handle dict = form.getDict();
  Handle matrix = dict.getKey("/Matrix"), bbox = dict.getKey("/BBox");
  if (!matrix.isArray() || matrix.getArrayNItems() != 6 || !bbox.isRectangle()) return false;
  double m[6];
  for (int i = 0; i < 6; ++i) {
    if (!matrix.getArrayItem(i).isNumber()) return false;
    m[i] = matrix.getArrayItem(i).getNumericValue();
  }
  // A quarter turn alone, of a form higher than wide.
  if (m[0] != 0 || m[3] != 0 || std::abs(m[1]) != 1 || m[2] != -m[1]) return false;
  const QPDFObjectHandle::Rectangle box = bbox.getArrayAsRectangle();
  const double width = box.urx - box.llx, height = box.ury - box.lly;
  if (width <= 0 || height <= width || !drawsOnlyForm(page, name)) return false;
  // The turn back about the middle c, made smaller by `scale`, then the
  // form's own Matrix: p -> scale (p - c) + c Matrix.  The turned box of
  // height x width then holds the upright page of width x height.
  const double scale = width / height;
  const double cx = (box.llx + box.urx) / 2, cy = (box.lly + box.ury) / 2;
  const double dx = cy * m[2] + m[4] - scale * cx, dy = cx * m[1] + m[5] - scale * cy;
  dict.replaceKey("/Matrix", Handle::newArray(std::vector<Handle>{Handle::newReal(scale, 6), Handle::newInteger(0),
                                                                  Handle::newInteger(0), Handle::newReal(scale, 6),
                                                                  Handle::newReal(dx, 3), Handle::newReal(dy, 3)}));
  return true;
}

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "NvPdfPrefilter",
                         .arguments = "job user title copies options [file]",
                         .about = "The CUPS pre-filter of the suite's queues.",
                         .firstOnly = true});
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "ERROR: usage: %s job user title copies options [file]\n", argv[0]);
    return 1;
  }
  int fd = 0;
  if (argc == 7 && (fd = ::open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
    std::fprintf(stderr, "ERROR: cannot open %s\n", argv[6]);
    return 1;
  }
  const std::string input = readAll(fd);
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("job", input.data(), input.size());
    std::vector<Handle> clean, kept;  // forms of clean pages, forms of the others
    std::vector<Handle> cleanPages;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      Handle object = page.getObjectHandle();
      std::set<QPDFObjGen> seen;
      std::vector<Handle> forms;
      const bool transparent =
          object.hasKey("/Annots") || usesTransparency(page.getAttribute("/Resources", false), seen, forms);
      (transparent ? kept : clean).insert((transparent ? kept : clean).end(), forms.begin(), forms.end());
      if (!transparent) cleanPages.push_back(object);
    }
    // A form that a page with transparency also paints keeps its group.
    std::set<QPDFObjGen> shared;
    for (auto& form : kept) shared.insert(form.getObjGen());
    int removed = 0;
    for (auto& form : clean)
      if (!shared.count(form.getObjGen()) && form.getDict().hasKey("/Group")) {
        form.getDict().removeKey("/Group");
        ++removed;
      }
    for (auto& page : cleanPages)
      if (page.hasKey("/Group")) {
        page.removeKey("/Group");
        ++removed;
      }
    const bool text = textJob();
    if (text)
      for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) keepTextMargin(pdf, page);
    int upright = 0;
    if (landscapeAsked(argv[5]))
      for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) upright += uprightOnLandscapeSheet(page) ? 1 : 0;
    if (removed == 0 && !text && upright == 0) {
      writeAll(input);
      return 0;
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setObjectStreamMode(qpdf_o_preserve);
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    writeAll(std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize()));
    std::fprintf(stderr, "DEBUG: %d transparency groups without transparency taken off, %d pages set upright\n",
                 removed, upright);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "DEBUG: the PDF goes unchanged: %s\n", e.what());
    writeAll(input);
  }
  return 0;
}
