// The document choice's rules on names and the desktop's printer.
#include <dispatcher/document_printing.h>
#include <dispatcher/messages.h>

#include <plat/file.h>
#include <plat/shell.h>
#include <plat/spool_file.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <filesystem>

namespace dispatcher {

namespace {

// The last three characters of a title (UTF-8), lower case ASCII.
std::string lastThree(std::string_view title) {
  size_t at = title.size();
  for (int chars = 0; chars < 3 && at > 0; ++chars) {
    --at;
    while (at > 0 && (static_cast<unsigned char>(title[at]) & 0xC0) == 0x80) --at;
  }
  std::string tail(title.substr(at));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return tail;
}

size_t lastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

constexpr uint32_t kPrintWaitMs = 60000;

// A file that another open holds with a share mode that lets nobody else
// read or write it, as a document open in its program is held.
bool heldElsewhere(const std::string& path) {
  plat::file::File probe;
  return probe.open(path, plat::file::kRead, plat::file::kShareNone, plat::file::Create::OpenExisting) ==
         plat::file::Status::SharingViolation;
}

class DesktopPrinter : public DocumentPrinter {
 public:
  explicit DesktopPrinter(const Messages& messages) : messages_(messages) {}
  // The print is waited for (as long as a page or two may take), so that a
  // document the printer's filters refuse is told here, not left for the
  // preview to wait on for ever.
  bool printTo(const std::string& path, const std::string& printer) override {
    return plat::spool::printFile(path, printer, fileTitle(path), kPrintWaitMs) == plat::spool::FilePrint::Printed;
  }
  int32_t printOffice(DocumentKind kind, const std::string& path, const std::string& printer) override {
    if (kind == DocumentKind::Excel) {
      if (plat::spool::queueOfPrinter(printer).empty()) return 0;
    } else if (plat::spool::officeProgram().empty()) {
      messages_.show({"Message20", "Message21"}, "MessageCaption6", plat::ui::mb::IconWarning);
      return 0;
    }
    if (kind == DocumentKind::Word && heldElsewhere(path)) {
      messages_.show({"Message57", "Message58"}, "MessageCaption13", plat::ui::mb::IconWarning);
      return -1;
    }
    return plat::spool::printWithOffice(path, printer) == plat::spool::FilePrint::Printed ? 1 : 0;
  }
  bool open(const std::string& path) override {
    const plat::shell::OpenedFile opened = plat::shell::openFile(path);
    return opened.status == plat::shell::OpenStatus::Started || opened.status == plat::shell::OpenStatus::HandedOver;
  }

 private:
  const Messages& messages_;
};

}  // namespace

DocumentKind documentKind(std::string_view title) {
  const std::string tail = lastThree(title);
  if (tail == "doc") return DocumentKind::Word;
  if (tail == "xls") return DocumentKind::Excel;
  if (tail == "ppt") return DocumentKind::PowerPoint;
  return DocumentKind::Other;
}

bool refusedKind(std::string_view title, std::string_view invalidExtensions) {
  const std::string tail = lastThree(title);
  for (size_t start = 0; start <= invalidExtensions.size();) {
    const size_t comma = invalidExtensions.find(',', start);
    const std::string_view element =
        invalidExtensions.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (element == tail) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

std::string fileTitle(std::string_view path) {
  const size_t sep = lastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string jobDocumentTitle(std::string_view path) { return std::string(plat::text::cutToCharacters(fileTitle(path), 32)); }

std::string folderOfChoice(std::string_view path) {
  const size_t sep = lastSeparator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep));
}

std::string choiceStartFolder(std::string_view remembered, const std::string& programFolder) {
  const std::string start(plat::text::trim(remembered));
  std::error_code ec;
  return !start.empty() && std::filesystem::is_directory(start, ec) ? start : programFolder;
}

std::unique_ptr<DocumentPrinter> makeDesktopPrinter(const Messages& messages) {
  return std::make_unique<DesktopPrinter>(messages);
}

}  // namespace dispatcher
