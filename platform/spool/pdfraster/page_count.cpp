#include "page_count.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <exception>

namespace nvpdfraster {

int countPages(const std::string& path) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "DEBUG: the pages of the PDF could not be counted: %s\n", e.what());
    return 0;
  }
}

}  // namespace nvpdfraster
