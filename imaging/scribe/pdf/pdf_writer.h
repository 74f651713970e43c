#pragma once
// The PDF writer: one PDF page per page written, holding one image at the
// page's own resolution; bilevel pages raw or as CCITT images coded by
// Pack32C, grey and colour pages raw or as JPEG images.  A document spans
// the opens of its pages, from page 1 to the close of page dwNumPgs.
#include <scribe/frame.h>

namespace scribe {

const Backend& pdfWriterBackend();

}  // namespace scribe
