// The active part: a link whose target the part keeps as a private copy,
// opened with the desktop's program for its type.
#include <fcntl.h>
#include <plat/export.h>
#include <plat/file.h>
#include <plat/shell.h>
#include <plat/text.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/errors.h>
#include <zelcmn/gen.h>

#include <cstring>
#include <string>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_files.h"
#include "base/gen.h"
#include "base/handles.h"

namespace {

// The extension of a path's file name, with its dot ("" for none).
std::string extensionOf(std::string_view path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  size_t dot = name.rfind('.');
  // "a.tar.gz" gives ".gz"; ".profile" gives "", as its only dot starts the name.
  return dot == std::string_view::npos || dot == 0 ? std::string() : std::string(name.substr(dot));
}

// Copies the bytes of `from` into the file `to` that this library made:
// it stays owner-only and never becomes executable.
bool copyInto(const std::string& from, const std::string& to) {
  plat::file::File source;
  if (source.openRead(from) != plat::file::Status::Ok) return false;
  // There is no O_CREAT: the file must already exist from makeFile. A symbolic link in its place
  // makes the open fail.
  int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  plat::file::File target;
  bool ok = ::fchmod(fd, 0600) == 0;
  char block[1 << 16];
  while (ok) {
    size_t got = 0;
    // Ok with 0 bytes is the end of the source; another status fails the copy.
    if (source.readSome(block, sizeof block, got) != plat::file::Status::Ok) ok = false;
    if (!ok || got == 0) break;
    for (size_t done = 0; ok && done < got;) {
      ssize_t n = ::write(fd, block + done, got - done);
      ok = n > 0;
      done += ok ? size_t(n) : 0;
    }
  }
  // close comes first in the condition so that it runs even after a failure, and an error it
  // reports fails the copy too.
  return ::close(fd) == 0 && ok;
}

// The private copy of a target: "Qv<8 hex digits><target's extension>".
std::string makeCopy(const std::string& target) {
  namespace af = zel::antfiles;
  std::string made = af::makeFile(zel::gen::userTempFolder(), af::kCopyPrefix);
  if (made.empty()) return "";
  // The last four characters of the made name, its temporary extension, give way to the target's.
  std::string named = made.substr(0, made.size() - 4) + extensionOf(target);
  if (named != made) {
    // The path has to fit copyPath with its terminator, since a cut path would name a different
    // file. The rename refuses a name that is already taken.
    if (named.size() >= ZEL_ACTIVE_PATH_SIZE || plat::file::renameNoReplace(made, named) != plat::file::Status::Ok) {
      af::release(made);
      return "";
    }
    // The registration follows the rename. AntOpenActive opens only files that antfiles knows, so
    // a copy left under its old name would be refused.
    af::forget(made);
    af::adopt(named);
  }
  if (!copyInto(target, named)) {
    af::release(named);
    return "";
  }
  return named;
}

void logRefusal(const std::string& line) { GenWriteGlobalLog(line.c_str()); }

}  // namespace

// Title and target are both optional; without a target the part has no copy. If the target cannot
// be set, the half-made part is freed and *out stays null.
NV_ENTRY int32_t AntCreateActive(ZelAntActive** out, const char* title, const char* targetPath) {
  if (out) *out = nullptr;
  if (!out) return ZEL_ACTIVE_NONE;
  auto* part = zel::block::make<ZelAntActive>();
  if (!part) return ZEL_ACTIVE_NO_MEMORY;
  if (title && *title) AntSetActiveTitle(part, title);
  if (targetPath && *targetPath) {
    if (int32_t r = AntSetActiveTarget(part, targetPath); r != 0) {
      AntFreeActive(part);
      return r;
    }
  }
  *out = part;
  return 0;
}

NV_ENTRY void AntFreeActive(ZelAntActive* part) {
  if (!part) return;
  // The file goes before the record, because its path is stored in the record.
  plat::guardedEntry([&] { zel::antfiles::release(plat::text::terminatedText(part->copyPath)); });
  zel::block::release(part);
}

// The new copy is complete before the old one is released, so a failure leaves the part with its
// former target and copy.
NV_ENTRY int32_t AntSetActiveTarget(ZelAntActive* part, const char* targetPath) {
  if (!part) return ZEL_ACTIVE_NONE;
  return plat::guardedEntry(ZEL_ACTIVE_NO_COPY, [&]() -> int32_t {
    std::string target(zel::textOf(targetPath));
    // Naming the present target again, in whatever letter case, keeps the existing copy and does
    // not refresh it from disk.
    if (plat::text::iequals(target, plat::text::terminatedText(part->targetPath))) return 0;
    struct stat st;
    // Only regular files are accepted; stat follows symbolic links, so a link to a regular file
    // passes.
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ZEL_ACTIVE_NO_TARGET;
    if (target.size() >= ZEL_ACTIVE_PATH_SIZE) return ZEL_ACTIVE_NO_COPY;
    std::string copy = makeCopy(target);
    if (copy.empty()) return ZEL_ACTIVE_NO_COPY;
    // The copy of the former target has no other owner.
    zel::antfiles::release(plat::text::terminatedText(part->copyPath));
    plat::text::putTerminated(part->targetPath, target);
    plat::text::putTerminated(part->copyPath, copy);
    return 0;
  });
}

NV_ENTRY int32_t AntSetActiveTitle(ZelAntActive* part, const char* title) {
  if (!part) return ZEL_ACTIVE_NONE;
  zel::putText(part->title, title);
  return 0;
}

// The buffer must hold ZEL_ACTIVE_PATH_SIZE bytes. It is emptied before the part is checked, so it
// reads as "" after an error.
NV_ENTRY int32_t AntGetActiveTarget(const ZelAntActive* part, char* out) {
  if (out) *out = '\0';
  if (!part) return ZEL_ACTIVE_NONE;
  if (out) plat::text::copyToBuffer(out, ZEL_ACTIVE_PATH_SIZE, plat::text::terminatedText(part->targetPath));
  return 0;
}

// Here the buffer must hold ZEL_ACTIVE_TITLE_SIZE bytes.
NV_ENTRY int32_t AntGetActiveTitle(const ZelAntActive* part, char* out) {
  if (out) *out = '\0';
  if (!part) return ZEL_ACTIVE_NONE;
  if (out) plat::text::copyToBuffer(out, ZEL_ACTIVE_TITLE_SIZE, plat::text::terminatedText(part->title));
  return 0;
}

// Each replica gets a file of its own, so freeing one part never removes the other's. It works
// even if the original target is gone, and a source without a copy gives a replica without one.
NV_ENTRY int32_t AntReplicateActive(const ZelAntActive* source, ZelAntActive** out) {
  if (out) *out = nullptr;
  if (!source || !out) return ZEL_ACTIVE_NONE;
  // The replica copies the source's own copy, then names the same target.
  if (int32_t r = AntCreateActive(out, source->title, source->copyPath); r != 0) return r;
  // AntCreateActive has recorded the source's copy as the target; this puts the real target's name
  // back.
  std::memcpy((*out)->targetPath, source->targetPath, ZEL_ACTIVE_PATH_SIZE);
  return 0;
}

// Moves the source's file, target and title into the target part. On success the source record is
// freed and must not be used again; a part taken over by itself is left alone.
NV_ENTRY int32_t AntTakeOverActive(ZelAntActive* target, ZelAntActive* source) {
  if (!target || !source) return ZEL_ACTIVE_NONE;
  if (target == source) return 0;
  return plat::guardedEntry(ZEL_ACTIVE_NONE, [&] {
    // If both name the same file it must stay, as the target goes on using it.
    if (std::string_view(target->copyPath) != std::string_view(source->copyPath)) {
      zel::antfiles::release(plat::text::terminatedText(target->copyPath));
      std::memcpy(target->copyPath, source->copyPath, ZEL_ACTIVE_PATH_SIZE);
    }
    std::memcpy(target->targetPath, source->targetPath, ZEL_ACTIVE_PATH_SIZE);
    std::memcpy(target->title, source->title, ZEL_ACTIVE_TITLE_SIZE);
    // The copy is the target's now: only the record goes.
    zel::block::release(source);
    return 0;
  });
}

// Opens the private copy, never the target path, which appears only in the log lines.
NV_ENTRY int32_t AntOpenActive(const ZelAntActive* part, HWND window) {
  if (!part) return ZEL_ACTIVE_NONE;
  return plat::guardedEntry(ZEL_ACTIVE_NOT_OPENED, [&]() -> int32_t {
    std::string copy(plat::text::terminatedText(part->copyPath));
    std::string shown(plat::text::terminatedText(part->targetPath));
    // Only a copy this library made is opened, and only as a document.
    if (copy.empty() || !zel::antfiles::isOurs(copy)) {
      logRefusal("The linked file \"" + shown + "\" has no copy to open.");
      return ZEL_ACTIVE_NOT_OPENED;
    }
    // This check comes after the ownership check, because even a copy made here may carry a
    // program's extension from its target.
    if (plat::shell::runsAsProgram(copy)) {
      logRefusal("The linked file \"" + shown + "\" is a program or script and is not opened.");
      return ZEL_ACTIVE_NOT_OPENED;
    }
    HANDLE process = 0;
    int32_t r = ShellExec_Local(window, "open", copy.c_str(), nullptr, &process);
    // Just the handle is closed; nothing here waits for the program to end.
    if (process) zel::handles::close(process);
    if (r != 0) {
      logRefusal("The linked file \"" + shown + "\" cannot be opened: no program takes its type.");
      return ZEL_ACTIVE_NOT_OPENED;
    }
    return 0;
  });
}
