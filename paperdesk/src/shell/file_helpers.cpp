// The application's small file helpers: a name unused in a folder, the
// test that keeps programs out of the documents, and a file's type name.
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/shell.h>

namespace paperdesk {

std::string CPaperdeskApp::NumberedFileName(const std::string& fileName, unsigned n) {
  // The stem ends at the last "."; a name without one has no extension
  // (as the stored files of attachments have none) and is numbered at its
  // end.
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return fileName + "(" + std::to_string(n) + ")";
  return fileName.substr(0, dot) + "(" + std::to_string(n) + ")" + fileName.substr(dot);
}

int CPaperdeskApp::GetUniqueFileName(const std::string& folder, const std::string& fileName, std::string* result) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (!plat::path::exists(base + fileName)) {
    *result = fileName;
    return 1;
  }
  for (unsigned n = 2;; ++n) {
    std::string candidate = NumberedFileName(fileName, n);
    if (!plat::path::exists(base + candidate)) {
      *result = std::move(candidate);
      return 1;
    }
  }
}

int CPaperdeskApp::CheckNotExecutableFile(const std::string& path) { return plat::shell::isExecutable(path) ? 0 : 1; }

int CPaperdeskApp::GetFileTypeName(const std::string& path, std::string* typeName) {
  std::string name = plat::shell::typeName(path);
  if (name.empty()) return 0;
  *typeName = std::move(name);
  return 1;
}

}  // namespace paperdesk
