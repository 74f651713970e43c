#pragma once
// The last probes of TIFF files, kept with the identity of the file they
// read, so that the probes one request makes of one file (its format, its
// page count, each page's layout) parse its directories once, and a read of
// a page of it starts at the page's own directory.  A probe is
// kept only of a file that had settled when it was read (plat/file_identity.h)
// and answers only while the file open is still in that state.
#include <plat/file_identity.h>
#include <plat/imagekit.h>

#include "kit_internal.h"

#include <cstdint>

namespace plat::imagekit::detail {

// The probe of page `page` kept for the file in state `id`, into `out`.
// A probe kept of the first or the last page also answers for page 0 and
// for pages past the last, which a probe reads as those pages.
bool keptProbe(const plat::file::Identity& id, uint32_t page, Probe& out);
// The page count and the directories of any probe kept for the file in
// state `id`; an empty chain when none.
TiffChain keptChain(const plat::file::Identity& id);
// Keeps a successful probe of page `page` of the file in state `id`, read
// at `readAt`, with where its directories lie when the probe counted them
// (else those kept of the file before stay with it).
void keepProbe(const plat::file::Identity& id, const timespec& readAt, uint32_t page, const Probe& probe,
               std::shared_ptr<const std::vector<uint64_t>> directories);

}  // namespace plat::imagekit::detail
