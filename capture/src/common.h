#pragma once
// What capdrvcm and Converter share: texts in fixed fields, paths, the
// extension table, the line rule, the printer driver directory, and the
// binding of the image libraries by bare name from that directory.
#include <capture/records.h>
#include <plat/library.h>
#include <plat/text.h>
#include <retouch/ic_types.h>
#include <scribe/records.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace capture {

// The extension of a format code, with its dot: 1 ".pdk", 2 ".bmp", 3 to 6
// ".tif", 7 ".jpg", 8 ".png", 9 ".pdf", else ".tmp".
const char* extensionOf(int32_t format);

// What an error code of the job (the status file's Error Status) means, in
// words for the user; empty for a code without a meaning of its own.
std::string_view errorMeaning(int32_t code);

// Bytes of one line of `width` pixels at `bits` per pixel, rounded up to a
// multiple of 4 (64-bit: never wraps).
uint64_t lineBytesOf(uint32_t bits, uint32_t width);

// A path of the record (a Windows path or a native one written with
// backslashes) as a native path.
std::string nativePath(std::string_view path);

// A path split as Win32's splitpath does: drive ("C:"), folder (with its
// last separator), name and extension (with its dot).
struct PathParts {
  std::string drive, folder, name, extension;
};
PathParts splitPath(std::string_view path);

// The printer driver directory of the capture printer: the spooler's
// directory and the version folder "2".  0, or 20 when it cannot be made.
uint32_t driverDirectory(std::string& out);

// The file that a configured library or configuration name stands for:
// only its bare name counts (a folder in the setting is ignored), found in
// the printer driver directory first, then in the suite's program folder.
std::string driverFile(const std::string& driverDir, std::string_view configured);

// The image file library's entries.
struct FioTable {
  const plat::Library* lib = nullptr;
  uint32_t (*ScribeInit)(void*, const char*) = nullptr;
  uint32_t (*ScribeExit)() = nullptr;
  int8_t (*ScribeOpenFile)(ScribeOpenParam*) = nullptr;
  uint32_t (*ScribeWriteFile)(int8_t, ScribeAccessParam*) = nullptr;
  uint32_t (*ScribeReadFile)(int8_t, ScribeAccessParam*) = nullptr;
  uint32_t (*ScribeWriteFileByStrip)(int8_t, ScribeAccessParam*, uint32_t, uint32_t) = nullptr;
  uint32_t (*ScribeReadFileByStrip)(int8_t, ScribeAccessParam*, uint32_t, uint32_t) = nullptr;
  uint32_t (*ScribeCloseFile)(int8_t) = nullptr;
  uint32_t (*ScribeDeleteFile)(int8_t) = nullptr;
  uint32_t (*ScribeGetInformation)(void*) = nullptr;
  int8_t (*ScribeSelectOpenName)(void*, void*) = nullptr;
  int8_t (*ScribeSelectSaveName)(void*, void*) = nullptr;
  uint32_t (*ScribeGetSupportFormat)(ScribeFormatList*) = nullptr;
};
// The image correction library's entry.
struct IcTable {
  const plat::Library* lib = nullptr;
  uint8_t (*icResolutionConvert)(int32_t, const IC_MEMINFO*, const IC_MEMINFO*, void (*)(int32_t, int32_t)) = nullptr;
};

// Loads and binds; 0, 33 (cannot be loaded) or 34 (a required entry is
// missing).  Unbinding clears the table; the library itself stays loaded
// for the process's later jobs, since the image libraries keep state of
// their own that an unload would strand.
uint32_t bindFio(const std::string& driverDir, std::string_view name, FioTable& out);
uint32_t bindIc(const std::string& driverDir, std::string_view name, IcTable& out);
void unbindFio(FioTable& t);
void unbindIc(IcTable& t);

// The extension that the image file library gives a format ("" when its
// list has no such format); false when the library gives no list.
bool libraryExtension(const FioTable& t, int32_t format, std::string& out);

// The output file name after the library's extension rule: a name with a
// dot is cut after its last dot and takes the format's extension.
void applyLibraryExtension(const FioTable& t, CCDRVHANDLE& rec);

// The page image block handed to the image file library: the page's own
// mapped view as memory the library reads.
II_MEMBLK pageBlockOf(uint8_t* view, std::string_view path);
II_MEMBLK emptyBlock();

// Fills an open request for one page file.
void fillOpenParam(ScribeOpenParam& p, const std::string& fileName, int32_t format, int32_t compress,
                   int32_t quality, uint32_t pageNo, const II_PGIMGINFO& head);

// Writes a page through the library in blocks of 100 lines; 0, or 51 (59
// when the write found its disk full).
uint32_t writePageBlocks(const FioTable& t, int8_t entry, uint8_t* view, std::string_view path);

// The code of a failed write or create of an output file: `code`, or 59 (not
// enough free disk space) when the system's error `error` says the disk is
// full, so that the user is told why the pages were lost.
uint32_t writeFailure(uint32_t code, int error);

}  // namespace capture
