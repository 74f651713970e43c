// Statement texts: identifiers, the Jet forms, tables made from a schema,
// values in and out of statements, and the meaning of engine results.
#include <cctype>
#include <cstdio>

#include "internal.h"

namespace plat::db {
namespace {

bool isSqlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Matches `word` at `i` without regard to case and advances past it.
bool takeWord(std::string_view s, size_t& i, std::string_view word) {
  // Needs i <= s.size(), or the subtraction wraps round. word must be in capitals, as only s is
  // folded. On a miss i stays put. Whether the word ends here is left to the caller.
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  i += word.size();
  return true;
}

bool isIdentChar(char c) {
  auto u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up are parts of UTF-8 characters in names, so they do not end a word.
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

size_t skipSpace(std::string_view s, size_t i) {
  while (i < s.size() && isSqlSpace(s[i])) ++i;
  return i;
}

// Writes a value as SQL text for the DEFAULT clauses, which cannot take bound parameters.
std::string literal(const Value& v) {
  if (v.isNull()) return "NULL";
  if (v.isInteger()) return std::to_string(v.integer());
  if (v.isReal()) {
    char buf[40];
    // 17 significant digits read back as the same double: 0.1 becomes 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v.asReal());
    return buf;
  }
  if (v.isBlob()) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "X'";
    for (uint8_t b : v.blob()) {
      // High half first: 0xA5 gives A, then 5.
      out += hex[b >> 4];
      out += hex[b & 15];
    }
    return out + "'";
  }
  std::string out = "'";
  for (char c : v.text()) {
    out += c;
    // O'Neil becomes 'O''Neil'; a lone quote would end the literal.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

const Index* primaryOf(const Table& t) {
  for (const Index& ix : t.indexes)
    if (ix.primary) return &ix;
  return nullptr;
}

bool isIntegerType(Type t) { return t == Type::Byte || t == Type::Integer || t == Type::Long; }

}  // namespace

std::string quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    // A doubled quote stays part of the name: a"b becomes "a""b".
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string fromJetSql(std::string_view sql) {
  // DELETE * FROM t  ->  DELETE FROM t
  size_t i = skipSpace(sql, 0);
  size_t start = i;
  // In "delete * from t" the first word ends at 6, the star is at 7 and "from" starts at 9, which
  // gives "DELETE from t". Statements of another form come back as they were.
  if (takeWord(sql, i, "DELETE")) {
    size_t star = skipSpace(sql, i);
    if (star < sql.size() && sql[star] == '*') {
      size_t from = skipSpace(sql, star + 1);
      size_t after = from;
      // after moves past FROM while from keeps its start for the copy. The look at the next
      // character keeps a longer word such as FROMAGE from matching.
      if (takeWord(sql, after, "FROM") && (after == sql.size() || !isIdentChar(sql[after]))) {
        std::string out(sql.substr(0, start));
        out += "DELETE ";
        out += sql.substr(from);
        return out;
      }
    }
  }
  return std::string(sql);
}

namespace detail {

std::string createTableSql(const Table& t) {
  const Index* pk = primaryOf(t);
  // A key of one integer column is declared INTEGER PRIMARY KEY, which makes it the rowid itself.
  // Other keys get NOT NULL on each column and a clause of their own after the columns.
  bool rowidKey = pk && pk->columns.size() == 1;
  if (rowidKey) {
    rowidKey = false;
    for (const Column& c : t.columns)
      if (detail::sameName(c.name, pk->columns[0])) rowidKey = isIntegerType(c.type);
  }
  std::string sql = "CREATE TABLE " + quoteIdentifier(t.name) + " (";
  bool first = true;
  for (const Column& c : t.columns) {
    if (!first) sql += ", ";
    first = false;
    std::string q = quoteIdentifier(c.name);
    sql += q;
    bool inKey = false;
    if (pk)
      for (const std::string& k : pk->columns)
        if (detail::sameName(k, c.name)) inKey = true;
    // A STRICT table takes only a few type names, so the schema's types fold into four here and
    // the CHECKs below bring back their limits.
    switch (c.type) {
      case Type::Byte:
      case Type::Integer:
      case Type::Long: sql += " INTEGER"; break;
      case Type::Double: sql += " REAL"; break;
      case Type::Text:
      case Type::Memo:
      case Type::DateTime: sql += " TEXT"; break;
      case Type::Binary: sql += " BLOB"; break;
    }
    if (inKey && rowidKey) sql += " PRIMARY KEY";
    if (c.required || (inKey && !rowidKey)) sql += " NOT NULL";
    if (c.defaultValue) sql += " DEFAULT " + literal(*c.defaultValue);
    // A Null passes these checks, as SQLite refuses a row only when a CHECK is false; NOT NULL is
    // what keeps it out. A date must come back unchanged: 2024-02-30 00:00:00 turns into
    // 2024-03-01 00:00:00 and is refused.
    switch (c.type) {
      case Type::Byte: sql += " CHECK (" + q + " BETWEEN 0 AND 255)"; break;
      case Type::Integer: sql += " CHECK (" + q + " BETWEEN -32768 AND 32767)"; break;
      case Type::Long: sql += " CHECK (" + q + " BETWEEN -2147483648 AND 2147483647)"; break;
      // length counts characters of a text, not bytes.
      case Type::Text: sql += " CHECK (length(" + q + ") <= " + std::to_string(c.size) + ")"; break;
      // '+0 days' makes the engine carry an impossible day into the next month.
      case Type::DateTime: sql += " CHECK (datetime(" + q + ", '+0 days') IS " + q + ")"; break;
      default: break;
    }
    if ((c.type == Type::Text || c.type == Type::Memo) && !c.allowZeroLength) sql += " CHECK (length(" + q + ") > 0)";
  }
  if (pk && !rowidKey) {
    sql += ", PRIMARY KEY (";
    for (size_t k = 0; k < pk->columns.size(); ++k) sql += (k ? ", " : "") + quoteIdentifier(pk->columns[k]);
    sql += ")";
  }
  sql += ") STRICT";
  return sql;
}

std::vector<std::string> createIndexSql(const Table& t) {
  std::vector<std::string> out;
  int n = 0;
  for (const Index& ix : t.indexes) {
    // Counted before primary indexes are skipped, so the number is the place in the list: an
    // unnamed third index of T is T.Index3. The table's name goes in front because SQLite keeps
    // index names in one space for the whole database.
    ++n;
    if (ix.primary) continue;
    std::string name = t.name + "." + (ix.name.empty() ? "Index" + std::to_string(n) : ix.name);
    std::string sql = ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoteIdentifier(name) + " ON " + quoteIdentifier(t.name) + " (";
    for (size_t k = 0; k < ix.columns.size(); ++k) sql += (k ? ", " : "") + quoteIdentifier(ix.columns[k]);
    out.push_back(sql + ")");
  }
  return out;
}

// i counts from 1. With SQLITE_STATIC the engine keeps a pointer to the text or bytes and makes no
// copy, so v must stay alive and unchanged until the statement is done with it.
int bindValue(sqlite3_stmt* st, int i, const Value& v) {
  if (v.isNull()) return sqlite3_bind_null(st, i);
  if (v.isInteger()) return sqlite3_bind_int64(st, i, v.integer());
  if (v.isReal()) return sqlite3_bind_double(st, i, v.asReal());
  if (v.isText()) {
    const std::string& s = v.text();
    return sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  const Blob& b = v.blob();
  // An empty vector may give a null pointer, which would bind NULL; "" keeps it a blob of no
  // bytes.
  return sqlite3_bind_blob64(st, i, b.empty() ? "" : static_cast<const void*>(b.data()), b.size(), SQLITE_STATIC);
}

// Reaches the variant inside Value, so that readColumn can build text and bytes in place.
struct ValueAccess {
  static auto& of(Value& v) { return v.v_; }
};

void readColumn(sqlite3_stmt* st, int col, Value& out) {
  // One column call, then the cheap readers of the value it gives.
  sqlite3_value* v = sqlite3_column_value(st, col);
  auto& x = ValueAccess::of(out);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: x = static_cast<int64_t>(sqlite3_value_int64(v)); return;
    case SQLITE_FLOAT: x = sqlite3_value_double(v); return;
    case SQLITE_TEXT: {
      // The text is asked for before its length, since a conversion to UTF-8 can change the byte
      // count. Taking the length also keeps zero bytes inside the text.
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      x.emplace<std::string>(p, static_cast<size_t>(sqlite3_value_bytes(v)));
      return;
    }
    case SQLITE_BLOB: {
      auto* p = static_cast<const uint8_t*>(sqlite3_value_blob(v));
      int n = sqlite3_value_bytes(v);
      // A blob of no bytes comes as a null pointer and must still become an empty blob, not Null.
      if (p) {
        x.emplace<Blob>(p, p + n);
      } else {
        x.emplace<Blob>();
      }
      return;
    }
  }
  // SQLITE_NULL has no case above and ends here, replacing whatever out held.
  x = std::monostate();
}

Result mapEngine(int code, std::string_view message) {
  // The low byte is the primary code. A broken UNIQUE rule gives 2067 = 8 * 256 + 19, and 19 is
  // SQLITE_CONSTRAINT.
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return Result::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Result::Busy;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH: return Result::Constraint;
    case SQLITE_READONLY: return Result::ReadOnly;
    case SQLITE_FULL: return Result::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Result::Corrupt;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return Result::IoError;
    case SQLITE_RANGE: return Result::InvalidArgument;
    case SQLITE_ERROR:
      // SQLITE_ERROR covers many faults, so only the start of the message, 13 characters, tells a
      // missing table from a bad statement.
      if (message.substr(0, 13) == "no such table") return Result::TableMissing;
      return Result::BadStatement;
  }
  return Result::Failed;
}

}  // namespace detail
}  // namespace plat::db
