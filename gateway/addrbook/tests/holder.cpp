// Holds a file open in a process of its own: opens it for reading with the
// share mode given ("none" or "read"), says "held" or "failed" on standard
// output, and keeps it open until standard input ends.
#include <plat/file.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  unsigned share = std::strcmp(argv[2], "read") == 0 ? plat::file::kShareRead : plat::file::kShareNone;
  plat::file::File f;
  bool held = f.open(argv[1], plat::file::kRead, share, plat::file::Create::OpenExisting) == plat::file::Status::Ok;
  std::puts(held ? "held" : "failed");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return held ? 0 : 1;
}
