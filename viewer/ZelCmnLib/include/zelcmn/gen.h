#pragma once
// The general functions of the viewer library: files and folders, mapped
// temporary files, opening a file with the desktop's program, text fields,
// logs, bitmap row sizes and paper sizes.  They answer 0 for success and
// small negative numbers for failures.
//
// Out texts are buffers of 260 bytes (MAX_PATH) unless said otherwise.
// Paths are native paths; a folder given or handed out ends with '/'
// where Win32 ended it with '\'.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <cstdio>

inline constexpr int32_t GEN_PATH_SIZE = 260;

// The file name of a path without its folder and extension.
NV_ENTRY void GenGetFileTitle(const char* path, char* out);
// Makes the folder <base><prefix>NN (NN the first free number, at least two
// digits), owner-only, with a create that fails on an existing name (the
// next number is tried).  0, or -1 with an empty out text.
NV_ENTRY int32_t GenGetTempDir(const char* base, const char* prefix, char* out);
// Copies a file (the target is built beside itself and put in place in one
// step: a failure leaves the old target, or none); the move then deletes
// the source.  0; -1 source not opened; -2 target not created; -3 read
// failed; -4 write failed; -5 source not deleted.
NV_ENTRY int32_t GenMoveFile(const char* source, const char* target);
NV_ENTRY int32_t GenCopyFile(const char* source, const char* target);
// Deletes a folder with everything in it, read-only entries included;
// symbolic links are removed, never followed.  0, or -1 when something
// stayed (a link given as the folder is no folder: -1, nothing removed).
NV_ENTRY int32_t GenDeleteDir(const char* folder);
// The running program's folder, ending with '/'.
NV_ENTRY void GenGetModuleDir(char* out);

// A file of `size` bytes with a read-write mapping on it.  With an empty
// path a new owner-only file is made in the user's temporary folder and its
// name written back into `path` (260 bytes); a given path is created anew.
// The length is allocated for real, so a full disk fails here.  0; -1 no
// temporary name; -2 file not created; -3 mapping not made (the file is
// closed and deleted).
NV_ENTRY int32_t GenCreateMapFile(HANDLE* file, HANDLE* mapping, char* path, uint32_t size);
// Opens a file (made when missing) and maps all of it read-write.  0; -2
// file not opened; -3 mapping not made (an empty file; the file is closed).
NV_ENTRY int32_t GenOpenMapFile(HANDLE* file, HANDLE* mapping, const char* path);
// Closes the mapping, then the file; with `remove` deletes the file at the
// path.  0, or -1 when the deletion failed.
NV_ENTRY int32_t GenCloseMapFile(HANDLE file, HANDLE mapping, const char* path, int32_t remove);

// ShellExecuteEx: the file opened with the desktop's default program for its
// type (verb "open" or none; plat::shell::openFile), never through a shell.
// 0 with the program's process handle, or 0 and no handle when the desktop
// took the file without a process to wait for; else a Win32 error code
// (2 no such file, 1155 no program for the type or another verb, 1 the
// program could not be started) and no handle.
NV_ENTRY int32_t ShellExec_Local(HWND owner, const char* verb, const char* file, const char* folder,
                                 HANDLE* process);
// 1 when a running process's program has that name (without regard to
// case, with or without ".exe"), else 0.
NV_ENTRY int32_t GenIsProcLoaded(const char* name);

// Field n (from 1) of a text: the characters between separator n - 1 and
// the next one.  0, or -1 with an empty out text when the text has fewer
// than n - 1 separators.  The whole field is copied: `out` must hold it.
NV_ENTRY int32_t GenGetOneFieldFromStr(const char* text, int32_t n, char* out, char separator);
// The number of separators in the text (fields = count + 1).  0.
NV_ENTRY int32_t GenGetFieldCountFromStr(const char* text, int32_t* count, char separator);

// Logs: "<title>.log" (or "ZelLog.log") in the user's temporary folder,
// emptied at the open, owner-only, opened without following a link; a
// title that is not a plain file name opens nothing.
struct GenLogFile {
  FILE* stream;
};
// 0, or -1 with a null stream.
NV_ENTRY int32_t GenOpenLogFile(GenLogFile* log, const char* title);
NV_ENTRY int32_t GenCloseLogFile(FILE* stream);
// One dated line, flushed.  0.
NV_ENTRY int32_t GenWriteLog(FILE* stream, const char* text);
// The library's one global log.
NV_ENTRY int32_t GenOpenGlobalLogFile(const char* title);
NV_ENTRY int32_t GenCloseGlobalLogFile();
NV_ENTRY int32_t GenWriteGlobalLog(const char* text);
// A timing line: `end` 0 stores the clock (milliseconds) in *startClock
// and writes the start line, otherwise the end line with the seconds since.
NV_ENTRY int32_t GenWriteGlobalLogEx(const char* name, const char* text1, const char* text2, const char* text3,
                                     int32_t end, int32_t* startClock);

// Bytes of a bitmap row, raised to a multiple of 4; row size x height; the
// header size (40 + 4 x 2^bits below 16 bits, else 44) and the bits size.
// Sizes that do not fit 32 bits, and negative dimensions, give 0.
NV_ENTRY int32_t GenCalcBmpLineSize(int32_t bitsPerPixel, int32_t width);
NV_ENTRY int32_t GenCalcBmpMemSize(int32_t bitsPerPixel, int32_t width, int32_t height);
NV_ENTRY int32_t GenCalcBitmapSize(int32_t bitsPerPixel, int32_t width, int32_t height, int32_t* headerSize,
                                   int32_t* bitsSize);
// The standard paper within 5 mm of the page in either orientation: its
// code (13 to 36; 0 none) and its size in pixels at the page's resolutions
// (the page's own size for 0).  Either out value may be null.
NV_ENTRY int32_t GenCheckPaperSize(int32_t xDpi, int32_t yDpi, int32_t width, int32_t height, int32_t* outWidth,
                                   int32_t* outHeight);
