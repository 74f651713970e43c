// Makes the shipped fax database: make_fax_database <path>.  The file is
// made beside its place and moved there, so an interrupted build leaves
// no half-made database.  It is readable by every user, as every shipped
// file of the program folder is: it holds no one's data, and the installer
// of any user of the build copies it (a database is made owner-only).
#include <faxtools/fax_database.h>

#include <plat/file.h>
#include <plat/path.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fax_database <path>\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string part = path + ".new";
  if (plat::path::exists(part)) plat::file::remove(part);
  std::string why;
  if (dispatcher::writeFaxDatabaseTemplate(part, why)) {
    if (::chmod(part.c_str(), 0644) != 0) {
      why = std::strerror(errno);
    } else if (const plat::file::Status s = plat::file::replace(part, path); s != plat::file::Status::Ok) {
      why = plat::file::describe(s);
    } else {
      return 0;
    }
  }
  if (why.empty()) why = "the database could not be written";
  std::fprintf(stderr, "make_fax_database: %s cannot be made: %s\n", path.c_str(), why.c_str());
  plat::file::remove(part);
  return 1;
}
