// Stands in for the phone-book editor on the fax database:
// dispatcher_book_editor DATABASE keeps the database open, runs each line
// of its input as one statement and answers "ok" or "error <why>".
#include <plat/db.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  plat::db::Database db;
  if (plat::db::Database::open(argv[1], db) != plat::db::Result::Ok) return 1;
  for (std::string line; std::getline(std::cin, line);) {
    const plat::db::Result r = db.execute(line);
    if (r == plat::db::Result::Ok) std::printf("ok\n");
    else std::printf("error %s %s\n", plat::db::describe(r), db.lastError().text.c_str());
    std::fflush(stdout);
  }
  return db.close() == plat::db::Result::Ok ? 0 : 1;
}
