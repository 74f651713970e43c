// The converter's entry, bound by name by the port controller.
#include "tiff_to_pdf.h"

#include <plat/export.h>

NV_ENTRY int32_t PdfForgeFromTiff(const char* tiff, const char* pdf, int32_t* pages) {
  return plat::guardedEntry(int32_t{-1}, [&] {
    if (tiff == nullptr || pdf == nullptr) return pdfforge::kBadArgument;
    return pdfforge::ConvertTiffToPdf(tiff, pdf, pages);
  });
}
