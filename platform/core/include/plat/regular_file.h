#pragma once
// Reads of a path that must name a regular file: a pipe, device or socket
// given where a document is expected is refused at once, never opened the
// usual way (the open of a pipe waits for a writer, for ever when none
// comes).
#include <cstdint>
#include <span>
#include <string>

#include "plat/export.h"
#include "plat/file.h"

namespace plat::file {

// Opens `file` for reading (others may read and write) only when `path`
// names a regular file: a folder is IsDirectory, a pipe, device or socket
// InvalidArgument.  A regular file another program holds a lease on is
// waited for, as the usual open waits.
PLAT_EXPORT Status openRegularRead(File& file, const std::string& path);

// Whether `path` is a regular file that starts as a PDF ("%PDF-"), whatever
// its name.  The suite writes PDF but reads no PDF page: a caller tells the
// user so rather than only that the file failed.
PLAT_EXPORT bool startsAsPdf(const std::string& path);

// Whether a file's first bytes start a GIF picture ("GIF87a" or "GIF89a"),
// which no program of the suite reads, whatever the file's name.
PLAT_EXPORT bool startsAsGif(std::span<const uint8_t> head);
// The same for the regular file at `path`: false for anything else.
PLAT_EXPORT bool startsAsGif(const std::string& path);

}  // namespace plat::file
