// Another program on the fax database, in its own process:
//   phonebook_peer sql DATABASE STATEMENT...   runs each statement, answers "ok" or "error <why>" per line;
//   phonebook_peer import DATABASE COUNTRY NAME:NUMBER...
//                                              says "ready", waits for a line, then imports the pairs as the
//                                              device import does and answers the numbers given ("held" for a
//                                              number already there).
#include <phonebook/device_import.h>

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
  if (mode == "import" && argc >= 4) {
    const int country = std::atoi(argv[3]);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    for (int i = 4; i < argc; ++i) {
      const std::string pair = argv[i];
      const size_t colon = pair.find(':');
      int32_t id = 0;
      const phonebook::Added a =
          phonebook::addDeviceEntry(database, country, {pair.substr(0, colon), pair.substr(colon + 1)}, &id);
      if (a == phonebook::Added::Added) std::printf("%d\n", id);
      else std::printf(a == phonebook::Added::Held ? "held\n" : "failed\n");
    }
    return 0;
  }
  return 2;
}
