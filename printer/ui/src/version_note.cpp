// Version notes: each suite deliverable that carries a version keeps it in
// an ELF section of its own, ".nv_version", read here from the file.
#include <qtxver/version_note.h>

#include <plat/file.h>

#include <elf.h>

#include <cstring>
#include <vector>

namespace qtxrzdlg {

namespace {

template <class T>
bool readAtOffset(const plat::file::File& in, uint64_t offset, T& out) {
  return in.readAt(offset, &out, sizeof out) == plat::file::Status::Ok;
}

}  // namespace

std::string versionNoteOf(const std::string& path) {
  plat::file::File in;
  Elf64_Ehdr eh;
  if (in.openRead(path) != plat::file::Status::Ok || !readAtOffset(in, 0, eh)) return {};
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return {};
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum || eh.e_shnum > 4096) return {};
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  for (unsigned i = 0; i < eh.e_shnum; ++i)
    if (!readAtOffset(in, eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr), sections[i])) return {};
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_size > (1u << 20)) return {};
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (in.readAt(names.sh_offset, nameTable.data(), names.sh_size) != plat::file::Status::Ok) return {};
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= names.sh_size || std::strcmp(nameTable.data() + s.sh_name, ".nv_version") != 0) continue;
    if (s.sh_size == 0 || s.sh_size > 256) return {};
    std::string note(s.sh_size, '\0');
    if (in.readAt(s.sh_offset, note.data(), s.sh_size) != plat::file::Status::Ok) return {};
    note.resize(std::strlen(note.c_str()));
    return note;
  }
  return {};
}

}  // namespace qtxrzdlg
