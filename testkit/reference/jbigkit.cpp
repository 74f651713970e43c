/*
 * Runs jbigkit's encoder and decoder on whole pages in memory, each call with its own coder state
 * that is set up, used and freed before it returns. Coded bytes reach the result through a
 * callback.
 */
#include "jbigkit.h"

extern "C" {
#include <jbig.h>
}

#include <cstring>

namespace reference {
namespace {

void append(unsigned char* start, size_t len, void* file) {
  auto* out = static_cast<std::vector<uint8_t>*>(file);
  out->insert(out->end(), start, start + len);
}

}  // namespace

std::vector<uint8_t> jbigkitEncode(const testkit::Page& page, const JbigOptions& o) {
  std::vector<uint8_t> out;
  // jbigkit expects planes without row padding: a 10-pixel row takes exactly 2 bytes, whatever the
  // stride of `page`.
  testkit::Page packed = testkit::blankPage(page.width, page.height);  // rows of (width + 7) / 8 bytes
  for (int y = 0; y < page.height; ++y) std::memcpy(packed.row(y), page.row(y), packed.stride);
  unsigned char* planes[1] = {packed.bits.data()};
  jbg_enc_state s;
  jbg_enc_init(&s, unsigned(page.width), unsigned(page.height), 1, planes, append, &out);
  jbg_enc_layers(&s, 0);
  int options = (o.twoLineTemplate ? JBG_LRLTWO : 0) | (o.typicalPrediction ? JBG_TPBON : 0) |
                (o.stripeResets ? JBG_SDRST : 0) | (o.variableLength ? JBG_VLENGTH : 0);
  jbg_enc_options(&s, 0, options, o.stripeLines, int(o.maxAtX), 0);
  // Must follow jbg_enc_init, which sets this announced height to the real one; the number of rows
  // coded stays the same.
  if (o.variableLength) s.yd1 = 0xFFFFFFFF;
  jbg_enc_out(&s);
  jbg_enc_free(&s);
  return out;
}

bool jbigkitDecode(const std::vector<uint8_t>& bie, testkit::Page& out) {
  jbg_dec_state s;
  jbg_dec_init(&s);
  std::vector<uint8_t> copy(bie);
  size_t used = 0;
  int r = jbg_dec_in(&s, copy.data(), copy.size(), &used);
  bool ok = r == JBG_EOK || r == JBG_EOK_INTR;
  if (ok) {
    out = testkit::blankPage(int(jbg_dec_getwidth(&s)), int(jbg_dec_getheight(&s)));
    // The plane belongs to the decoder state, so it is copied out before jbg_dec_free.
    std::memcpy(out.bits.data(), jbg_dec_getimage(&s, 0), out.bits.size());
  }
  jbg_dec_free(&s);
  return ok;
}

}  // namespace reference
