#pragma once
// libtiff as the independent decoder: a raw MH, MR or MMR strip placed in a
// one-strip TIFF and read back through libtiff's own codecs, in-process.
#include <pack32/pack32.h>
#include <testkit/pages.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pack32test {

// Decodes `code`, coded by CMPDLL in `method`, as a page of `width` x
// `height`.  False (with `error` telling why) when libtiff refuses it.
bool decodeWithLibtiff(const std::vector<uint8_t>& code, uint8_t method, int width, int height, testkit::Page& out,
                       std::string& error);

}  // namespace pack32test
