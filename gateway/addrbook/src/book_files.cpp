// The book and CSV file functions: exclusive opens, whole reads, rewrites
// through a temporary file, and the messages.
#include <errno.h>
#include <fcntl.h>
#include <plat/file.h>
#include <plat/file_identity.h>
#include <plat/ui/message_box.h>
#include <sys/stat.h>
#include <vornaddrbook/VornAddrBook.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "book_codec.h"

namespace {

namespace file = plat::file;
namespace codec = vornaddrbook::codec;

// Boxes carry the running program's name, as its own boxes do.
void showBookBox(const std::string& text, unsigned icon) {
  plat::ui::messageBox(nullptr, text, program_invocation_short_name, plat::ui::mb::Ok | icon);
}

void bookWarning(const std::string& text) { showBookBox(text, plat::ui::mb::IconWarning); }

std::string quotedMessage(const char* before, const std::string& path, const char* after = "") {
  return before + ("\"" + path) + "\"" + after;
}

void cannotOpenBook(const std::string& path) { bookWarning(quotedMessage("Cannot open address book ", path)); }
void failedToRead(const std::string& path) { bookWarning(quotedMessage("Failed to read file ", path)); }
void failedToWrite(const std::string& path) { bookWarning(quotedMessage("Failed to write file ", path)); }
void notABook(const std::string& path) {
  showBookBox(quotedMessage("The file ", path, " is not the Telvora Address Book"), 0);
}
void cutBook(const std::string& path) {
  bookWarning(quotedMessage("The address book ", path, " is damaged: only part of it could be read."));
}

// Opens a file that no other open may share.
file::Status openUnshared(file::File& f, const std::string& path, unsigned access, file::Create create) {
  return f.open(path, access, file::kShareNone, create);
}

// Opens an existing file for reading with no sharing, or shows why not.
bool openToRead(file::File& f, const std::string& path) {
  if (openUnshared(f, path, file::kRead, file::Create::OpenExisting) == file::Status::Ok) return true;
  cannotOpenBook(path);
  return false;
}

// The whole content of an open file.
file::Status readContent(const file::File& f, std::vector<uint8_t>& out) {
  uint64_t size = 0;
  if (file::Status s = f.size(size); s != file::Status::Ok) return s;
  try {
    out.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return file::Status::NoMemory;
  }
  size_t got = 0;
  file::Status s = f.readSomeAt(0, out.data(), out.size(), got);
  // A file that shrank under us reads as what is there.
  out.resize(got);
  return s;
}

// Replaces the content of `path`, which `hold` holds open, keeping its
// permissions.  `written`, when given, gets the identity of the file that
// took the place of `path`, taken from that file itself once it is there:
// a name looked up afterwards could already be another program's file.
file::Status replaceHeld(const file::File& hold, const std::string& path, std::span<const uint8_t> bytes,
                         std::optional<file::Identity>* written) {
  mode_t mode = 0644;
  struct stat st;
  if (::fstat(hold.fd(), &st) == 0) mode = st.st_mode & 07777;
  int own = -1;
  const file::Status s = file::replaceContentBy(
      path,
      [&](file::File& f) {
        if (written) own = ::fcntl(f.fd(), F_DUPFD_CLOEXEC, 0);
        return f.writeAt(0, bytes.data(), bytes.size());
      },
      mode);
  if (written) *written = s == file::Status::Ok && own >= 0 ? file::identityOf(own) : std::nullopt;
  if (own >= 0) ::close(own);
  return s;
}

// Writes `bytes` as the whole new content of `path`: the file is held with
// no sharing while a temporary file beside it is written and moved over it,
// so that a failure leaves the old content whole.  Shows the message and
// gives false on failure.
bool rewriteUnshared(const std::string& path, std::span<const uint8_t> bytes, std::optional<file::Identity>* written) {
  file::File hold;
  bool made = false;
  file::Status s = openUnshared(hold, path, file::kReadWrite, file::Create::OpenExisting);
  if (s == file::Status::NotFound) {
    s = openUnshared(hold, path, file::kReadWrite, file::Create::New);
    made = s == file::Status::Ok;
  }
  if (s != file::Status::Ok) {
    cannotOpenBook(path);
    return false;
  }
  if (replaceHeld(hold, path, bytes, written) != file::Status::Ok) {
    if (made) file::remove(path);
    hold.close();
    failedToWrite(path);
    return false;
  }
  hold.close();
  return true;
}

}  // namespace

int CVornAddrBook::IsValidVornAddrBookFile(int readOnly, const char* path) {
  if (!path) return 0;
  file::File f;
  file::Status s = readOnly ? openUnshared(f, path, file::kRead, file::Create::OpenExisting)
                            : openUnshared(f, path, file::kReadWrite, file::Create::OpenAlways);
  if (s != file::Status::Ok) return 0;
  uint64_t size = 0;
  if (f.size(size) != file::Status::Ok) return 0;
  if (size == 0) {
    // A new book; a read-only open cannot make one.
    if (readOnly) return 0;
    const ABRECORDHDR empty{2, 0};
    return f.writeAt(0, &empty, sizeof empty) == file::Status::Ok && f.close() == file::Status::Ok;
  }
  uint8_t header[sizeof(ABRECORDHDR)] = {};
  size_t got = 0;
  if (f.readSomeAt(0, header, sizeof header, got) != file::Status::Ok) return 0;
  int32_t version = codec::bookVersion(std::span<const uint8_t>(header, got));
  return version == 1 || version == 2;
}

int CVornAddrBook::ReadVornAddrBookFile(const char* path, CVornAddrArray& out) {
  if (!path) return 0;
  std::vector<uint8_t> bytes;
  {
    file::File f;
    if (!openToRead(f, path)) return 0;
    out.clear();
    if (readContent(f, bytes) != file::Status::Ok) {
      f.close();
      failedToRead(path);
      return 0;
    }
  }
  codec::BookShape shape;
  if (!codec::decodeBook(bytes, vornaddrbook::legacyEncoding(), out, &shape)) {
    notABook(path);
    return 0;
  }
  // What could be read is kept; the user learns that the rest is missing.
  if (shape.cut) cutBook(path);
  return 1;
}

int CVornAddrBook::WriteAddrBookFile(const char* path, const CVornAddrArray& entries,
                                     std::optional<plat::file::Identity>* written) {
  if (written) written->reset();
  if (!path) return 0;
  std::vector<uint8_t> bytes = codec::encodeBook(entries, vornaddrbook::legacyEncoding());
  return rewriteUnshared(path, bytes, written);
}

int CVornAddrBook::AddToAddressBook(const CVornAddr* addr) {
  if (!addr) return 0;
  // A text the record cannot hold would be cut, and a cut address names
  // another station: the caller tells that the address was not added.
  const plat::text::Encoding legacy = vornaddrbook::legacyEncoding();
  if (!codec::fitsRecords(*addr, legacy)) return 0;
  std::vector<uint8_t> records;
  if (codec::appendEntryRecords(*addr, records, legacy) == 0) return 0;  // an address without a value
  const std::string path = vornaddrbook::personalBookFile();
  file::File f;
  if (openUnshared(f, path, file::kReadWrite, file::Create::OpenAlways) != file::Status::Ok) {
    bookWarning("Cannot open address book");
    return 0;
  }
  uint64_t size = 0;
  ABRECORDHDR h{};
  size_t got = 0;
  if (f.size(size) != file::Status::Ok || f.readSomeAt(0, &h, sizeof h, got) != file::Status::Ok) {
    f.close();
    failedToRead(path);
    return 0;
  }
  if (size == 0) h = ABRECORDHDR{2, 0};  // a new book
  if (h.nVersion != 1 && h.nVersion != 2) {
    // Not a book: it stays as it is.
    f.close();
    notABook(path);
    return 0;
  }
  std::vector<uint8_t> bytes;
  CVornAddrArray entries;
  codec::BookShape shape{size, false};
  if (size > sizeof h) {
    if (readContent(f, bytes) != file::Status::Ok) {
      f.close();
      failedToRead(path);
      return 0;
    }
    codec::decodeBook(bytes, legacy, entries, &shape);
  }
  if (h.nVersion == 1 || shape.cut || shape.end != size) {
    // 488-byte records cannot take a 508-byte one behind them, and behind a
    // record cut short or bytes no count covers a new record would be read
    // out of step: the book is rewritten whole in version 2, as its readers
    // see it, with the new entry at its end.
    entries.push_back(*addr);
    std::vector<uint8_t> book = codec::encodeBook(entries, legacy);
    if (replaceHeld(f, path, book, nullptr) != file::Status::Ok) {
      f.close();
      failedToWrite(path);
      return 0;
    }
    return 1;
  }
  // The record goes to the end first and the count after it, so that a
  // failure leaves the book as it was.
  const uint64_t at = std::max<uint64_t>(size, sizeof h);
  h.nEntries = h.nEntries < 0 ? 1 : h.nEntries == INT32_MAX ? h.nEntries : h.nEntries + 1;
  file::Status s = f.writeAt(at, records.data(), records.size());
  if (s == file::Status::Ok) s = f.writeAt(0, &h, sizeof h);
  if (s == file::Status::Ok) s = f.sync();
  if (s != file::Status::Ok) {
    f.resize(size);
    f.close();
    failedToWrite(path);
    return 0;
  }
  if (f.close() != file::Status::Ok) {
    failedToWrite(path);
    return 0;
  }
  return 1;
}

int CVornAddrBook::ExportAddrBookToCSV(const CVornAddrArray& entries, const char* path) {
  if (!path) return 0;
  std::string text = codec::encodeCsv(entries);
  return rewriteUnshared(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                         nullptr);
}

int CVornAddrBook::ImportCSVAddrBook(CVornAddrArray& out, const char* path) {
  if (!path) return 0;
  std::vector<uint8_t> bytes;
  {
    file::File f;
    if (!openToRead(f, path)) return 0;
    uint64_t size = 0;
    if (f.size(size) != file::Status::Ok) {
      f.close();
      bookWarning(quotedMessage("Failed to find the size of the file ", path));
      return 0;
    }
    out.clear();
    bool read = false;
    try {
      bytes.resize(static_cast<size_t>(size));
      read = f.readAt(0, bytes.data(), bytes.size()) == file::Status::Ok;
    } catch (const std::bad_alloc&) {
    }
    if (!read) {
      f.close();
      failedToRead(path);
      return 0;
    }
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<codec::CsvFailure> failures = codec::decodeCsv(text, vornaddrbook::legacyEncoding(), out);
  for (const codec::CsvFailure& failure : failures) bookWarning(failure.message);
  return failures.empty();
}

int CVornAddrBook::ReadAddrBookFile(const char* path) {
  if (!path) return 0;
  const bool personal = m_nShownBook == 0;
  const char* which = personal ? "Personal" : "Global";
  if (personal) m_personalSeen.reset();
  std::vector<uint8_t> bytes;
  std::optional<file::Identity> seen;
  {
    file::File f;
    // The personal book is made when missing; the global one must exist.
    if (!*path || openUnshared(f, path, file::kRead, personal ? file::Create::OpenAlways
                                                              : file::Create::OpenExisting) != file::Status::Ok) {
      if (*path) {
        bookWarning(std::string("Failed to open ") + which + " Address book.\nCheck if file exists.");
      } else {
        bookWarning(std::string(which) +
                    " Address book file is not defined. You can define the Address Book file\nby right clicking on "
                    "the Telvora Address list combo box.");
      }
      return 0;
    }
    // The identity of the file open here, which is the one read: another
    // program may replace the book under its name meanwhile, and the next
    // save must then ask before it overwrites that one.
    seen = file::identityOf(f.fd());
    if (readContent(f, bytes) != file::Status::Ok) {
      f.close();
      failedToRead(path);
      return 0;
    }
  }
  if (personal) m_personalSeen = seen;
  // The dialog reads any header: a version other than 1 or 2 gives no entries.
  CVornAddrArray read;
  codec::decodeBook(bytes, vornaddrbook::legacyEncoding(), read);
  loadEntries(read);
  return 1;
}
