#pragma once
// jbigkit driven in-process as an independent JBIG coder (single layer).
#include <testkit/pages.h>

#include <cstdint>
#include <vector>

namespace reference {

struct JbigOptions {
  bool twoLineTemplate = false;
  bool typicalPrediction = true;
  unsigned stripeLines = 128;
  unsigned maxAtX = 0;          // 0: no adaptive template moves; else the encoder may move it up to this
  bool stripeResets = false;    // SDRST in place of SDNORM
  bool variableLength = false;  // header height 0xFFFFFFFF, the real one in NEWLEN
};

// The bi-level image entity jbigkit writes, MSB first.
std::vector<uint8_t> jbigkitEncode(const testkit::Page& page, const JbigOptions& options);

// Decodes a whole entity; false when jbigkit reports an error.
bool jbigkitDecode(const std::vector<uint8_t>& bie, testkit::Page& out);

}  // namespace reference
