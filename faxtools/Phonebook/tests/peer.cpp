// Another program on the fax database, in its own process:
//   phonebook_peer sql DATABASE STATEMENT...   runs each statement, answers "ok" or "error <why>" per line;
#include <plat/db.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1], database = argv[2];
  if (mode == "sql") {
    plat::db::Database db;
    if (plat::db::Database::open(database, db) != plat::db::Result::Ok) return 1;
    for (int i = 3; i < argc; ++i) {
      const plat::db::Result r = db.execute(argv[i]);
      if (r == plat::db::Result::Ok) std::printf("ok\n");
      else std::printf("error %s %s\n", plat::db::describe(r), db.lastError().text.c_str());
    }
    return db.close() == plat::db::Result::Ok ? 0 : 1;
  }
  return 2;
}
