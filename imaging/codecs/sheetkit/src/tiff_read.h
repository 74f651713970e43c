#pragma once
// Reading a fax TIFF file whole, with pages whose strip lies before their
// directory brought into directory-first order.
#include <cstdint>
#include <string>

#include "bytes.h"

namespace sheetkit {

// A whole file read, with the failures the helpers' error codes tell apart.
enum class WholeFile { Ok, OpenFailed, ReadFailed, NoMemory };
WholeFile readWholeFile(const std::string& path, Bytes& out);

// IMTTiffRead: the file's bytes, every page directory-first.  IMG_OK,
// IMG_ERR_FILE (cannot be opened), IMG_ERR_READ (short read, not "II", or
// directories outside the file), IMG_ERR_MEMORY.  Logs its result.
int32_t IMTTiffRead(const std::string& path, Bytes& image);

enum class Rearranged { Unchanged, Moved, Damaged };

// The rearranging step on an image in memory.  A page written strip first
// has its directory followed by a 76-byte value area (resolutions, software
// and date texts); such pages are moved, directory block and then strip, to
// the front of the image, and their offsets set to the new places.  Only
// files whose pages are all of that layout are rearranged; files that mix
// the two layouts, or whose strips come first but whose values lie elsewhere
// (as other writers place them), are left as they are.  Damaged when a directory, value
// area or strip of such a page lies outside the image.  `moved` counts the
// pages that were moved.
Rearranged moveStripsBehindDirectories(Bytes& image, int* moved = nullptr);

}  // namespace sheetkit
