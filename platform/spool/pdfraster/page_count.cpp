#include "page_count.h"

#include <plat/system_library.h>
#include <qpdf/qpdf-c.h>

#include <cstdio>

namespace nvpdfraster {
namespace {

// qpdf is needed only when several rasterisers share the pages: bound at
// that first count, not loaded (with the TLS and image libraries it brings)
// by every job's filter at its start.
#define NVPDFRASTER_QPDF_FUNCTIONS(X) \
  X(qpdf_init)                        \
  X(qpdf_cleanup)                     \
  X(qpdf_set_suppress_warnings)       \
  X(qpdf_read)                        \
  X(qpdf_get_num_pages)               \
  X(qpdf_get_error)                   \
  X(qpdf_get_error_full_text)

struct QpdfLibrary {
  NVPDFRASTER_QPDF_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

PLAT_SYSTEM_LIBRARY(QpdfLibrary, qpdfLibrary, NVPDFRASTER_QPDF_SONAME, NVPDFRASTER_QPDF_PACKAGE,
                    NVPDFRASTER_QPDF_FUNCTIONS)

}  // namespace

int countPages(const std::string& path) {
  const QpdfLibrary& q = qpdfLibrary();
  qpdf_data pdf = q.qpdf_init();
  q.qpdf_set_suppress_warnings(pdf, QPDF_TRUE);
  int pages = 0;
  if (q.qpdf_read(pdf, path.c_str(), nullptr) & QPDF_ERRORS) {
    std::fprintf(stderr, "DEBUG: the pages of the PDF could not be counted: %s\n",
                 q.qpdf_get_error_full_text(pdf, q.qpdf_get_error(pdf)));
  } else if ((pages = q.qpdf_get_num_pages(pdf)) < 0) {
    std::fprintf(stderr, "DEBUG: the pages of the PDF could not be counted: %s\n",
                 q.qpdf_get_error_full_text(pdf, q.qpdf_get_error(pdf)));
    pages = 0;
  }
  q.qpdf_cleanup(&pdf);
  return pages;
}

}  // namespace nvpdfraster
