#pragma once
// The page count of a PDF file, read with qpdf.  Kept apart from the
// filter's process code: qpdf's headers build with clang only as C++17.
#include <string>

namespace nvpdfraster {

// The document's page count, or 0 when it cannot be read.
int countPages(const std::string& path);

}  // namespace nvpdfraster
