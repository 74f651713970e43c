#pragma once
// The page count of a PDF file, read with qpdf (bound at the first count).
#include <string>

namespace nvpdfraster {

// The document's page count, or 0 when it cannot be read.
int countPages(const std::string& path);

}  // namespace nvpdfraster
