#pragma once
// Decoding of a PageSetupRequest answer into the page record: width from
// the width word or the paper-width and fax-resolution bits, length,
// resolution and rotation.
#include <mfp/scan_table.h>

#include <cstddef>
#include <cstdint>

namespace scansteps {

// `params`/`length`: the answer's parameters.  `width` is set (and true
// returned in `widthKnown`) unless a paper-width bit comes without any fax
// resolution bit.
void DecodePageSetup(const uint8_t* params, size_t length, mfp::PageSetupInfo& page, bool& widthKnown);

}  // namespace scansteps
