// One input read as a CSV file of the text driver: the folder is opened,
// the table queried and every field read as text, number and time.  A
// reader must fail cleanly, never read past a line or lose a row's place.
#include <plat/odbc.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("csv_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  {
    std::ofstream out(folder / "t.csv", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  plat::odbc::Connection c;
  if (!c.open(std::string("DRIVER={") + plat::odbc::kTextDriverName + "};DBQ=" + folder.string(),
              plat::odbc::Connection::ReadOnly))
    return 0;
  plat::odbc::Recordset rs;
  if (c.query("SELECT * FROM `t#csv`", rs)) {
    for (; !rs.eof(); rs.moveNext())
      for (size_t i = 0; i < rs.fieldCount(); ++i) {
        (void)rs.fieldName(i);
        (void)rs.text(i);
        std::optional<double> n;
        (void)rs.number(i, n);
        std::optional<plat::odbc::Time> t;
        (void)rs.time(i, t);
      }
  }
  c.close();
  return 0;
}
