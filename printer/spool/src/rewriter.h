#pragma once
// The spooler-side job rewriter: reads a finished job file of the device
// job stream into a job header and a page table, and prints it again with
// copies, collation and page order applied.
#include <plat/file.h>
#include <plat/spool.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rewriter {

// Error codes of the rewriter (and message keys of QTXBACG).
enum : int {
  kErrTooFewArguments = 1,  // also: the job file to delete no longer exists
  kErrOpen = 2,
  kErrRead = 3,  // also: the job file cannot be deleted
  kErrMalformed = 6,
  kErrTooManyPages = 7,
  kErrWrite = 10,
  kErrStartDoc = 11,
};

inline constexpr size_t kMaxPages = 5000;
inline constexpr size_t kMaxJobText = 32;

struct JobSettings {
  uint8_t c = 1;
  uint16_t t = 0, s = 0;
  uint8_t o = 1, d = 1, u = 0, v = 0;
  uint8_t w = 0, x = 128, B = 0;
  bool hasW = false, hasX = false, hasB = false, hasA = false;
  std::vector<uint8_t> A;
};

struct PageEntry {
  uint8_t j = 8;
  uint16_t a = 0, b = 0;
  uint8_t k = 20, l = 128, m = 1;
  uint32_t g = 0;
  uint64_t start = 0, end = 0;
  uint8_t M = 0;
  // Text between the previous page and this one (not for the first page).
  std::vector<std::pair<uint64_t, uint64_t>> text;
};

struct Job {
  JobSettings settings;
  std::vector<PageEntry> pages;
  // Text of the job part before the first page, and after the job end.
  std::vector<std::pair<uint64_t, uint64_t>> headerText, trailerText;
};

// KVS_TempRead: fills the job from the file; 0 or an error code.
int readJob(const plat::file::File& file, Job& job);
// KVS_Print: writes the rewritten job; 0 or an error code.
int printJob(plat::spool::Handle printer, const plat::file::File& file, const Job& job);

// True when the stream begins with a job start and the job-kind record,
// as the renderer's jobs do; other streams (a firmware stream) are no jobs
// to rewrite.
bool looksRendered(const uint8_t* data, size_t size);

}  // namespace rewriter

// The rewriter's routines with their original arguments: 1 on success, 0
// on failure with *error set.
int KVS_DllCall(const char* path, plat::spool::Handle* printer, const int* deleteFile, int* error);
int KVS_Initiarize(int* error);
int KVS_EndFunction(plat::spool::Handle* printer, bool closePrinter);
int KVS_PrintDelete(const char* path, int* error);
