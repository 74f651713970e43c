// Another program on the fax database, in its own process:
//   phonebook_peer sql DATABASE STATEMENT...   runs each statement, answers "ok" or "error <why>" per line;
//   phonebook_peer import DATABASE COUNTRY NAME:NUMBER...
//                                              says "ready", waits for a line, then imports the pairs as the
//                                              device import does (on one connection) and answers the numbers
//                                              given ("held" for a number already there).
//   phonebook_peer fill DATABASE COUNTRY ENTRIES GROUPS
//                                              makes GROUPS groups as the group editor names them and
//                                              ENTRIES entries as the entry editor stores them (names in
//                                              several scripts), entry n a member of group n mod GROUPS;
//                                              answers "ok" or "failed <step>".
#include <phonebook/device_import.h>
#include <phonebook/entry_store.h>
#include <phonebook/group_store.h>

#include <plat/db.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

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
  if (mode == "fill" && argc == 6) {
    const int country = std::atoi(argv[3]), entries = std::atoi(argv[4]), groups = std::atoi(argv[5]);
    std::vector<int32_t> ids;
    for (int g = 0; g < groups; ++g) {
      int32_t id = 0;
      if (phonebook::saveGroupName(database, country, 0, "Group " + std::to_string(g + 1), &id) !=
          phonebook::NameSave::Saved) {
        std::printf("failed group %d\n", g + 1);
        return 1;
      }
      ids.push_back(id);
    }
    static const char* const kNames[] = {"Adams", "Ωμέγα", "عربي", "東京", "Zoë", "😀 Smile", "brown", "Émile"};
    for (int i = 1; i <= entries; ++i) {
      phonebook::EntryFields f;
      f.name = std::string(kNames[i % 8]) + " " + std::to_string(i);
      f.fax = "03-" + std::to_string(1000000 + i);
      f.company = "Company " + std::to_string(i % 97);
      const int32_t group = ids.empty() ? 0 : ids[static_cast<size_t>(i) % ids.size()];
      if (phonebook::storeEntry(database, country, 0, f, group) != phonebook::EntryStore::Stored) {
        std::printf("failed entry %d\n", i);
        return 1;
      }
    }
    std::printf("ok\n");
    return 0;
  }
  if (mode == "import" && argc >= 4) {
    const int country = std::atoi(argv[3]);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    plat::db::Database db;
    if (plat::db::Database::open(database, db) != plat::db::Result::Ok) {
      std::fprintf(stderr, "open: %s\n", db.lastError().text.c_str());
      return 1;
    }
    phonebook::DeviceImporter importer(db, country);
    for (int i = 4; i < argc; ++i) {
      const std::string pair = argv[i];
      const size_t colon = pair.find(':');
      int32_t id = 0;
      const phonebook::Added a = importer.add({pair.substr(0, colon), pair.substr(colon + 1)}, &id);
      if (a == phonebook::Added::Added) std::printf("%d\n", id);
      else std::printf(a == phonebook::Added::Held ? "held\n" : "failed\n");
    }
    return 0;
  }
  return 2;
}
