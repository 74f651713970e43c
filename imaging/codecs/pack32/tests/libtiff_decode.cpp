/*
 * Translates a Pack32 method number into libtiff's terms, a coding and a bit order, and has the
 * reference decoder fill the page; a refusal becomes false with a fixed text.
 */
#include "libtiff_decode.h"

#include <libtiff_fax.h>

namespace pack32test {

bool decodeWithLibtiff(const std::vector<uint8_t>& code, uint8_t method, int width, int height, testkit::Page& out,
                       std::string& error) {
  reference::FaxStream stream;
  switch (method & 0x7F) {
    case PACK32_MR_LSB:
    case PACK32_MR_MSB: stream.coding = reference::FaxCoding::kMR; break;
    case PACK32_MMR_LSB:
    case PACK32_MMR_MSB: stream.coding = reference::FaxCoding::kMMR; break;
    case PACK32_MH_NOEOL_LSB:
    case PACK32_MH_NOEOL_MSB: stream.coding = reference::FaxCoding::kMHNoEol; break;
    default: stream.coding = reference::FaxCoding::kMH; break;
  }
  // Even mode numbers are the LSB-first ones; bit 7, byte alignment, does not count.
  stream.lsbFirst = (method & 0x7F) % 2 == 0;
  if (reference::libtiffDecode(code, width, height, stream, out)) return true;
  error = "libtiff refused the coded page";
  return false;
}

}  // namespace pack32test
