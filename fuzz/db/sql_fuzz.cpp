// Statement texts from outside through the Jet rewrite, and texts of any
// bytes through the comparison of text columns.
#include <plat/db.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string out = plat::db::fromJetSql(text);
  // The rewrite only ever drops the "*" of a DELETE and normalises its word
  // ("DELETE*FROM" keeps its length): never longer.
  if (out.size() > text.size()) std::abort();
  if (plat::db::fromJetSql(out) != out) std::abort();

  // The comparison is an order: antisymmetric, and equal to itself.
  size_t half = size / 2;
  std::string_view a(text.data(), half), b(text.data() + half, size - half);
  int ab = plat::db::compareText(a, b), ba = plat::db::compareText(b, a);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  if (plat::db::compareText(a, a) != 0) std::abort();

  // The text as a value stays a value.
  static plat::db::Database db = [] {
    plat::db::Database d;
    plat::db::Database::openMemory(d);
    d.execute("CREATE TABLE t(v TEXT COLLATE NVTEXT)");
    return d;
  }();
  db.execute("INSERT INTO t VALUES(?)", {text});
  plat::db::Value v;
  db.scalar("SELECT count(*) FROM t WHERE v = ?", {text}, v);
  if (v.asInteger() < 1) std::abort();
  db.execute("DELETE FROM t");
  return 0;
}
