#pragma once
// How a chosen document becomes pages of the document TIFF: by being
// printed to the fax printer ("PRINTER DRIVER NAME"), by its office
// program for Word, Excel and PowerPoint files, or, when that cannot be
// done, opened in the desktop's program for the user to print it there.
// The document choice asks a DocumentPrinter; its rules on the file's name
// are here too.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dispatcher {

class Messages;

// The kind of a file: the last three characters of its title, lower case.
enum class DocumentKind { Word, Excel, PowerPoint, Other };
DocumentKind documentKind(std::string_view title);
// InvalidExtension: a comma-separated list; a file is refused when the
// last three characters of its title, lower case, equal an element exactly.
bool refusedKind(std::string_view title, std::string_view invalidExtensions);
// The title of a path (after its last separator), and the document title of
// the job rows: at most 32 characters.
std::string fileTitle(std::string_view path);
std::string jobDocumentTitle(std::string_view path);
// The folder of a chosen path: everything before its last separator.
std::string folderOfChoice(std::string_view path);
// Where the open dialog starts: the remembered folder (trimmed) when it is
// one, else the program folder.
std::string choiceStartFolder(std::string_view remembered, const std::string& programFolder);

class DocumentPrinter {
 public:
  virtual ~DocumentPrinter() = default;
  // "printto": the file as a job to the printer; false when it cannot be
  // printed that way.
  virtual bool printTo(const std::string& path, const std::string& printer) = 0;
  // PrintWordDocument, PrintExcelDocument, PrintPowerPointDocument: 1
  // printed, -1 the file is in use (reported), 0 not printed (reported
  // where the Part gives a box: the program is not installed).
  virtual int32_t printOffice(DocumentKind kind, const std::string& path, const std::string& printer) = 0;
  // "open": the file in the desktop's program for its type; false when
  // none takes it.
  virtual bool open(const std::string& path) = 0;
};

// The printer of the desktop: printTo through the platform's file printing
// (by type through CUPS, office documents through the office program),
// false also for a CUPS job that the printer's filters end unprinted;
// the office kinds through the office program printing headless, after the
// checks each kind makes first (Excel: the printer is installed; Word and
// PowerPoint: the program is, else Message20 and Message21 under
// MessageCaption6; Word: no other program holds the file, else Message57
// and Message58 under MessageCaption13 and -1); open through the
// platform's shell.
std::unique_ptr<DocumentPrinter> makeDesktopPrinter(const Messages& messages);

}  // namespace dispatcher
