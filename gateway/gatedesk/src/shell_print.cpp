// The shell's "print" verb.
#include <gatedesk/ShellPrint.h>

#include <gatecommon/TextUtil.h>
#include <plat/gfx.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>

#include <memory>
#include <vector>

namespace gatedesk {

namespace {

std::string classesValue(const std::string& subKey) {
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, std::string(kClassesKey) + "\\" + subKey, key) !=
      plat::registry::Result::Ok)
    return {};
  std::string value;
  return key.queryString("", value) == plat::registry::Result::Ok ? value : std::string();
}

std::string expandTabs(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string RegisteredPrintCommand(const std::string& file) {
  const std::string ext = FileExtension(file);
  if (ext.empty()) return {};
  const std::string type = classesValue(ext);
  if (type.empty()) return {};
  return classesValue(type + "\\shell\\print\\command");
}

bool ShellPrintFile(const std::string& file) {
  std::string command = RegisteredPrintCommand(file);
  if (command.empty()) return PrintTextFile(file);
  // The file goes in as one argument; a quote inside it would end it early.
  if (file.find('"') != std::string::npos) return false;
  size_t at = command.find("%1");
  if (at == std::string::npos) {
    command += " \"" + file + "\"";
  } else {
    const bool quoted = at > 0 && command[at - 1] == '"';
    command.replace(at, 2, quoted ? file : "\"" + file + "\"");
  }
  plat::process::Process process;
  return plat::process::Process::start(command, {}, process) == plat::process::Result::Ok;
}

bool PrintTextFile(const std::string& file, const std::string& printer) {
  std::string text;
  if (!ReadTextFile(file, text)) return false;
  std::string name = printer;
  if (name.empty() && plat::spool::getDefaultPrinter(name) != 0) return false;
  std::unique_ptr<plat::spool::PrinterDC> dc;
  if (plat::spool::PrinterDC::create(name, nullptr, dc) != 0) return false;
  plat::spool::DocInfo doc;
  doc.docName = file;
  if (dc->startDoc(doc) != 0) return false;
  const int dpi = dc->deviceCaps(plat::spool::caps::LogPixelsY);
  const int width = dc->deviceCaps(plat::spool::caps::HorzRes);
  const int height = dc->deviceCaps(plat::spool::caps::VertRes);
  const int margin = dpi / 2;
  plat::gfx::Font font;
  font.face = "Courier New";
  font.height = -(10 * dpi / 72);
  font.pitchAndFamily = 0x31;  // fixed pitch, modern family
  // Lines as the file holds them: the file's own line breaks, none added.
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(expandTabs(line));
    start = end + 1;
  }
  size_t next = 0;
  bool ok = true;
  do {
    if (dc->startPage() != 0) {
      ok = false;
      break;
    }
    plat::gfx::DeviceContext* g = dc->gfx();
    g->setFont(font);
    const int lineHeight = std::max(1, g->fontMetrics().height);
    for (int y = margin; next < lines.size() && y + lineHeight <= height - margin; y += lineHeight) {
      plat::gfx::Rect r{margin, y, width - margin, y + lineHeight};
      g->drawText(lines[next++], r, plat::gfx::text::NoPrefix | plat::gfx::text::SingleLine | plat::gfx::text::NoClip);
    }
    if (dc->endPage() != 0) ok = false;
  } while (ok && next < lines.size());
  if (!ok) {
    dc->abortDoc();
    return false;
  }
  return dc->endDoc() == 0;
}

}  // namespace gatedesk
