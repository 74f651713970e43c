#pragma once
// The editor's start-up: the program's folders and files, the country code
// and the check for the fax database.
#include <coverlet/designer/labels.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace coverlet::designer {

struct Program {
  std::string programFolder;  // the folder of the program file (CoverletLabel.ini, Dedid.cfg, DeDid.mdb)
  std::string commonFolder;   // programFolder + "/common": the sheets and the work files
  std::string handoffIniPath; // Handoff.ini in the Windows folder
  std::string databasePath;   // DeDid.mdb
  int16_t countryCode = 1;
  std::string commandLine;    // the sheet named at the start, opened at the first activation
  Labels labels;
  // Today's date for the date frames; unset: the system's clock.
  std::function<std::chrono::year_month_day()> today;
};

// Folders, the hand-off file and the country code (Dedid.cfg [Initialization]
// "CountryCode", 0 or none giving 1); the sheet named by its name, or by
// its path when it lies in the common folder.
Program programFor(const std::string& programFolder, const std::string& commandLine);

// The database must exist; otherwise the beep and the box of label -196, a
// line break and the database's path under label 1, and the program ends.
bool checkDatabase(const Program& program);

}  // namespace coverlet::designer
