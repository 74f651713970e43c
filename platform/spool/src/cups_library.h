#pragma once
// libcups, bound at the first call rather than at the start: every program
// that links the spooler (the document manager among them) would otherwise
// load libcups and the twenty or so libraries it brings (TLS, Kerberos,
// service discovery) at its start, though only printing calls it.  Every
// use of a CUPS function in this library goes through the table below;
// include this header in place of CUPS's own.
#include <cups/cups.h>
#include <cups/ipp.h>
#include <cups/raster.h>
#include <plat/system_library.h>

namespace plat::spool::detail {

#define PLAT_SPOOL_CUPS_FUNCTIONS(X) \
  X(cupsAddOption) \
  X(cupsCancelJob2) \
  X(cupsCreateJob) \
  X(cupsDoFileRequest) \
  X(cupsDoRequest) \
  X(cupsEncryption) \
  X(cupsFinishDocument) \
  X(cupsFreeJobs) \
  X(cupsFreeOptions) \
  X(cupsGetDefault2) \
  X(cupsGetFd) \
  X(cupsGetJobs2) \
  X(cupsLastError) \
  X(cupsLastErrorString) \
  X(cupsParseOptions) \
  X(cupsPrintFile2) \
  X(cupsRasterClose) \
  X(cupsRasterOpenIO) \
  X(cupsRasterReadHeader2) \
  X(cupsRasterReadPixels) \
  X(cupsServer) \
  X(cupsSetPasswordCB2) \
  X(cupsStartDocument) \
  X(cupsUser) \
  X(cupsWriteRequestData) \
  X(httpAssembleURI) \
  X(httpAssembleURIf) \
  X(httpClose) \
  X(httpConnect2) \
  X(httpGetStatus) \
  X(httpSeparateURI) \
  X(ippAddBoolean) \
  X(ippAddInteger) \
  X(ippAddString) \
  X(ippAddStrings) \
  X(ippDelete) \
  X(ippFindAttribute) \
  X(ippFirstAttribute) \
  X(ippGetBoolean) \
  X(ippGetInteger) \
  X(ippGetName) \
  X(ippGetString) \
  X(ippNewRequest) \
  X(ippNextAttribute) \
  X(ippPort)

struct CupsLibrary {
  PLAT_SPOOL_CUPS_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

inline constexpr const char* kCupsSoname = "libcups.so.2";
inline constexpr const char* kCupsPackage = "libcups2";

// The table, bound at the first call (from any thread).  Without the
// library (or one of its functions) the process ends, naming it, as the
// dynamic linker would: a caller that can report it asks first.
const CupsLibrary& cupsLibrary();
// Whether the library is there and bound: false makes connect() fail, so
// that every request of a window program is one the print service did not
// answer, and the print dialog says why.
bool cupsLibraryPresent();

}  // namespace plat::spool::detail

// The library's own table filling sees the names as they are.
#ifndef PLAT_SPOOL_CUPS_LIBRARY_SOURCE
#define cupsAddOption (::plat::spool::detail::cupsLibrary().cupsAddOption)
#define cupsCancelJob2 (::plat::spool::detail::cupsLibrary().cupsCancelJob2)
#define cupsCreateJob (::plat::spool::detail::cupsLibrary().cupsCreateJob)
#define cupsDoFileRequest (::plat::spool::detail::cupsLibrary().cupsDoFileRequest)
#define cupsDoRequest (::plat::spool::detail::cupsLibrary().cupsDoRequest)
#define cupsEncryption (::plat::spool::detail::cupsLibrary().cupsEncryption)
#define cupsFinishDocument (::plat::spool::detail::cupsLibrary().cupsFinishDocument)
#define cupsFreeJobs (::plat::spool::detail::cupsLibrary().cupsFreeJobs)
#define cupsFreeOptions (::plat::spool::detail::cupsLibrary().cupsFreeOptions)
#define cupsGetDefault2 (::plat::spool::detail::cupsLibrary().cupsGetDefault2)
#define cupsGetFd (::plat::spool::detail::cupsLibrary().cupsGetFd)
#define cupsGetJobs2 (::plat::spool::detail::cupsLibrary().cupsGetJobs2)
#define cupsLastError (::plat::spool::detail::cupsLibrary().cupsLastError)
#define cupsLastErrorString (::plat::spool::detail::cupsLibrary().cupsLastErrorString)
#define cupsParseOptions (::plat::spool::detail::cupsLibrary().cupsParseOptions)
#define cupsPrintFile2 (::plat::spool::detail::cupsLibrary().cupsPrintFile2)
#define cupsRasterClose (::plat::spool::detail::cupsLibrary().cupsRasterClose)
#define cupsRasterOpenIO (::plat::spool::detail::cupsLibrary().cupsRasterOpenIO)
#define cupsRasterReadHeader2 (::plat::spool::detail::cupsLibrary().cupsRasterReadHeader2)
#define cupsRasterReadPixels (::plat::spool::detail::cupsLibrary().cupsRasterReadPixels)
#define cupsServer (::plat::spool::detail::cupsLibrary().cupsServer)
#define cupsSetPasswordCB2 (::plat::spool::detail::cupsLibrary().cupsSetPasswordCB2)
#define cupsStartDocument (::plat::spool::detail::cupsLibrary().cupsStartDocument)
#define cupsUser (::plat::spool::detail::cupsLibrary().cupsUser)
#define cupsWriteRequestData (::plat::spool::detail::cupsLibrary().cupsWriteRequestData)
#define httpAssembleURI (::plat::spool::detail::cupsLibrary().httpAssembleURI)
#define httpAssembleURIf (::plat::spool::detail::cupsLibrary().httpAssembleURIf)
#define httpClose (::plat::spool::detail::cupsLibrary().httpClose)
#define httpConnect2 (::plat::spool::detail::cupsLibrary().httpConnect2)
#define httpGetStatus (::plat::spool::detail::cupsLibrary().httpGetStatus)
#define httpSeparateURI (::plat::spool::detail::cupsLibrary().httpSeparateURI)
#define ippAddBoolean (::plat::spool::detail::cupsLibrary().ippAddBoolean)
#define ippAddInteger (::plat::spool::detail::cupsLibrary().ippAddInteger)
#define ippAddString (::plat::spool::detail::cupsLibrary().ippAddString)
#define ippAddStrings (::plat::spool::detail::cupsLibrary().ippAddStrings)
#define ippDelete (::plat::spool::detail::cupsLibrary().ippDelete)
#define ippFindAttribute (::plat::spool::detail::cupsLibrary().ippFindAttribute)
#define ippFirstAttribute (::plat::spool::detail::cupsLibrary().ippFirstAttribute)
#define ippGetBoolean (::plat::spool::detail::cupsLibrary().ippGetBoolean)
#define ippGetInteger (::plat::spool::detail::cupsLibrary().ippGetInteger)
#define ippGetName (::plat::spool::detail::cupsLibrary().ippGetName)
#define ippGetString (::plat::spool::detail::cupsLibrary().ippGetString)
#define ippNewRequest (::plat::spool::detail::cupsLibrary().ippNewRequest)
#define ippNextAttribute (::plat::spool::detail::cupsLibrary().ippNextAttribute)
#define ippPort (::plat::spool::detail::cupsLibrary().ippPort)
#endif
