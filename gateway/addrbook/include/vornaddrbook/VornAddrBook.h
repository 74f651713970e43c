#pragma once
// The gateway address book: the ".tfb" book files and their CSV form, read
// and written by static functions, so that callers need no dialog; and the
// registry values that name the personal and global books.
//
// Every file function opens its file with no sharing: while one holds a
// book, any other open of it (in any process) fails, and so does the
// function when another holds it.  Failures are shown in warning boxes and
// give 0; success gives a nonzero result.  Books are rewritten through a
// temporary file and an atomic replace, so a failed write leaves the old
// book as it was.
#include <plat/export.h>
#include <plat/text.h>
#include <vornaddrbook/AddrBookRecords.h>
#include <vornaddrbook/VornAddr.h>

#include <string>

class PLAT_EXPORT CVornAddrBook {
 public:
  // Whether the file is a book (version 1 or 2).  With `readOnly` clear the
  // file is opened for writing too and made when missing; an empty file
  // then gets the header of an empty version-2 book.
  static int IsValidVornAddrBookFile(int readOnly, const char* path);
  // Reads a whole book of version 1 or 2 into `out` (emptied first).
  static int ReadVornAddrBookFile(const char* path, CVornAddrArray& out);
  // Writes the array as a version-2 book, made or replaced.
  static int WriteAddrBookFile(const char* path, const CVornAddrArray& entries);
  // Appends one address to the personal book (made when missing); a
  // version-1 book is converted to version 2 on the way.
  static int AddToAddressBook(const CVornAddr* addr);
  // Writes the CSV form.
  static int ExportAddrBookToCSV(const CVornAddrArray& entries, const char* path);
  // Reads the CSV form into `out`.  A line that fails its checks is shown
  // with its number; the result is then 0, and `out` holds what was read.
  static int ImportCSVAddrBook(CVornAddrArray& out, const char* path);
};

namespace vornaddrbook {

// HKEY_LOCAL_MACHINE key and values that name the books.
inline constexpr const char kBookKey[] = "Software\\Telvora";
inline constexpr const char kPersonalNameValue[] = "PersonalAddrBookName";
inline constexpr const char kPersonalFileValue[] = "PersonalAddrBookFile";
inline constexpr const char kGlobalNameValue[] = "GlobalAddrBookName";
inline constexpr const char kGlobalFileValue[] = "GlobalAddrBookFile";
// The code page of texts in books and CSV files written by older tools
// (a DWORD, or its number as a string: 1252 or 932); 1252 when absent.
inline constexpr const char kLegacyCodePageValue[] = "LegacyCodePage";

inline constexpr const char kDefaultPersonalName[] = "Personal Telvora Address Book";
inline constexpr const char kDefaultGlobalName[] = "Global Telvora Address Book";
inline constexpr const char kDefaultBookFileName[] = "TLVXNMAB.TFB";

// The books as the registry names them, absent values filled with their
// defaults (the global file stays empty: no global book).
struct BookSettings {
  std::string personalName;
  std::string personalFile;
  std::string globalName;
  std::string globalFile;
};
PLAT_EXPORT BookSettings readBookSettings();

// The default personal book: TLVXNMAB.TFB in the system folder.
PLAT_EXPORT std::string defaultPersonalBookFile();
// The personal book: "PersonalAddrBookFile" when set and not empty, else
// the default.
PLAT_EXPORT std::string personalBookFile();

// The legacy encoding of texts that are not UTF-8.
PLAT_EXPORT plat::text::Encoding legacyEncoding();

}  // namespace vornaddrbook
