#include "whole_copy.h"

#include <plat/file.h>
#include <plat/last_error.h>

#include <vector>

namespace paperdesk {

namespace fs = plat::file;

namespace {

fs::Status copyInto(fs::File& in, fs::File& out) {
  uint64_t size = 0;
  fs::Status s = in.size(size);
  // The room is taken first: a disk without it fails at once, before any
  // byte is copied.
  if (s == fs::Status::Ok) s = out.resize(size);
  std::vector<char> buffer(1 << 16);
  uint64_t at = 0;
  while (s == fs::Status::Ok) {
    size_t got = 0;
    s = in.readSomeAt(at, buffer.data(), buffer.size(), got);
    if (s != fs::Status::Ok || got == 0) break;
    s = out.writeAt(at, buffer.data(), got);
    at += got;
  }
  // A source that changed meanwhile is copied as it is now.
  if (s == fs::Status::Ok && at != size) s = out.resize(at);
  return s;
}

}  // namespace

bool copyWholeFile(const std::string& from, const std::string& to) {
  fs::File in, out;
  fs::Status s = in.openRead(from);
  if (s == fs::Status::Ok) s = out.open(to, fs::kWrite, fs::kShareRead, fs::Create::Always);
  const bool made = out.isOpen();
  if (s == fs::Status::Ok) s = copyInto(in, out);
  if (made && out.close() != fs::Status::Ok && s == fs::Status::Ok) s = fs::Status::IoError;
  if (s == fs::Status::Ok) return true;
  // The removal keeps the copy's own error for the failure's box.
  const uint32_t error = plat::GetLastError();
  if (made) fs::remove(to);
  plat::SetLastError(error);
  return false;
}

}  // namespace paperdesk
