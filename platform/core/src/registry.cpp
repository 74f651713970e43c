/*
 * Keeps a registry of hives, keys and typed values in a database file under the suite root. Key's
 * methods reach it through a Session, which holds the process-wide lock and opens, reopens or
 * upgrades the one shared connection as needed; changes then run in a transaction. Paths are first
 * normalised to names joined by single backslashes, and SQL compares them in folded form. An empty
 * path stands for the root of a hive, which has no row of its own. StoreView goes another way: it
 * reads a store through its own read-only connection, without the lock and without upgrading
 * anything.
 */
#include <plat/bytes.h>
#include <plat/db.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/registry_view.h>

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat::registry {
namespace {

using db::Params;

// The store: keys by path under their hive, and values by key path and name.
// Paths and names compare without regard to case through their folded key
// columns (pathkey, parentkey, namekey: nvfold of path, parent and name),
// which the indexes hold; the other columns keep the spelling given first.
db::Schema storeSchema() {
  using db::Column;
  using db::Index;
  // setValues() relies on vals_key being unique over exactly these three columns, as its ON
  // CONFLICT clause names them. A change to the folded columns or their indexes has to be made in
  // addFoldedKeys() too, or new and upgraded stores will differ.
  return {{
      db::Table{"keys",
                {Column::longInt("id"), Column::longInt("hive").notNull(), Column::memo("path").notNull(),
                 Column::memo("parent").notNull(), Column::memo("name").notNull(), Column::memo("pathkey").notNull(),
                 Column::memo("parentkey").notNull()},
                {Index{"PrimaryKey", {"id"}, true}, Index{"keys_key", {"hive", "pathkey"}, false, true},
                 Index{"keys_children", {"hive", "parentkey"}}}},
      db::Table{"vals",
                {Column::longInt("id"), Column::longInt("hive").notNull(), Column::memo("path").notNull(),
                 Column::memo("name").notNull(), Column::longInt("type").notNull(), Column::binary("data"),
                 Column::memo("pathkey").notNull(), Column::memo("namekey").notNull()},
                {Index{"PrimaryKey", {"id"}, true}, Index{"vals_key", {"hive", "pathkey", "namekey"}, false, true}}},
  }};
}

// A store made before the folded key columns: they are added and filled,
// and the indexes move onto them, in one transaction.
bool addFoldedKeys(db::Database& db) {
  // A failed query counts as "no such column", so the upgrade is then tried and reports the
  // failure itself.
  auto hasKeys = [&] {
    db::Value v;
    return db.scalar("SELECT COUNT(*) FROM pragma_table_info('keys') WHERE name='pathkey'", {}, v) == db::Result::Ok &&
           v.asInteger() > 0;
  };
  if (hasKeys()) return true;
  db::Transaction tx(db);
  if (!tx.ok()) return false;
  // Asked again inside the transaction: another process may have upgraded the store since the
  // first look, and adding a column twice is an error.
  if (hasKeys()) return true;
  // The order matters. The new columns start out as '' in every row, so they must be filled before
  // the unique indexes are built, or the rows of one hive would clash.
  for (const char* sql : {
           "ALTER TABLE keys ADD COLUMN pathkey TEXT NOT NULL DEFAULT ''",
           "ALTER TABLE keys ADD COLUMN parentkey TEXT NOT NULL DEFAULT ''",
           "ALTER TABLE vals ADD COLUMN pathkey TEXT NOT NULL DEFAULT ''",
           "ALTER TABLE vals ADD COLUMN namekey TEXT NOT NULL DEFAULT ''",
           "UPDATE keys SET pathkey=nvfold(path), parentkey=nvfold(parent)",
           "UPDATE vals SET pathkey=nvfold(path), namekey=nvfold(name)",
           "DROP INDEX IF EXISTS \"keys.keys_path\"",
           "DROP INDEX IF EXISTS \"keys.keys_parent\"",
           "DROP INDEX IF EXISTS \"vals.vals_name\"",
           "CREATE UNIQUE INDEX \"keys.keys_key\" ON \"keys\" (\"hive\", \"pathkey\")",
           "CREATE INDEX \"keys.keys_children\" ON \"keys\" (\"hive\", \"parentkey\")",
           "CREATE UNIQUE INDEX \"vals.vals_key\" ON \"vals\" (\"hive\", \"pathkey\", \"namekey\")",
       })
    if (db.execute(sql) != db::Result::Ok) return false;
  return tx.commit() == db::Result::Ok;
}

// The suite root as the registry names it: without a trailing '/'.
std::string rootPlace(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // "/srv/suite//" comes out as "/srv/suite"; a plain "/" stays, as the loop leaves at least one
  // character.
  return root;
}

// A suite root copied or moved elsewhere (a backup restored, a folder
// moved): the string values that name a place inside the root the registry
// was last used in name the same place inside this one, so that the copy
// works on its own and never reaches into the original.  The store keeps
// the root it was last used in; one without it takes this one.
bool followMovedRoot(db::Database& db, const std::string& root) {
  const std::string here = rootPlace(root);
  if (here.empty() || here[0] != '/') return true;  // a root named relative to some folder has no one place
  if (db.execute("CREATE TABLE IF NOT EXISTS suite_root(path TEXT NOT NULL)") != db::Result::Ok) return false;
  // False both when no root is recorded and when the query fails; `out` is then left as it was.
  const auto recorded = [&](std::string& out) {
    db::Value v;
    if (db.scalar("SELECT path FROM suite_root", {}, v) != db::Result::Ok || v.isNull()) return false;
    out = v.asText();
    return true;
  };
  std::string before;
  // The usual case ends here, without opening a transaction.
  if (recorded(before) && before == here) return true;
  db::Transaction tx(db);
  if (!tx.ok()) return false;
  // Read again under the transaction, since another process may have recorded or moved the root in
  // between.
  if (!recorded(before)) {
    return db.execute("INSERT INTO suite_root(path) VALUES(?)", {here}) == db::Result::Ok &&
           tx.commit() == db::Result::Ok;
  }
  if (before == here) return true;
  // The changes are gathered first and written afterwards, so that no row is updated while the
  // query is still walking the table.
  std::vector<std::pair<int64_t, std::string>> moved;
  db.forEach("SELECT id, data FROM vals WHERE type IN (?, ?)",
             {static_cast<int64_t>(Type::String), static_cast<int64_t>(Type::ExpandString)},
             [&](const std::vector<db::Value>& row) {
               // With the root moved from "/old/suite" to "/new/suite", "/old/suite/a.txt" becomes
               // "/new/suite/a.txt". "/old/suite2/a.txt" stays, because the character after the
               // prefix is not '/'. The comparison regards case, as file paths do here.
               const std::string text = row[1].asText();
               if (text == before || (text.starts_with(before) && text[before.size()] == '/'))
                 moved.emplace_back(row[0].asInteger(), here + text.substr(before.size()));
               return true;
             });
  for (const auto& [id, text] : moved)
    if (db.execute("UPDATE vals SET data=? WHERE id=?", {db::Blob(text.begin(), text.end()), id}) != db::Result::Ok)
      return false;
  // The new root is committed together with the values. Were the values moved but the old root
  // still recorded, the next open would move them again when the new root lies inside the old one:
  // "/a/x" to "/a/b/x" to "/a/b/b/x".
  return db.execute("UPDATE suite_root SET path=?", {here}) == db::Result::Ok && tx.commit() == db::Result::Ok;
}

// One connection per process and suite root; a forked child or a changed
// NORVALENT_ROOT opens its own.
struct Store {
  // Held by a Session for its whole life; it guards the other fields.
  std::mutex mutex;
  db::Database db;
  std::string root;
  // The process that opened `db`. After a fork() the child sees a different getpid() and so knows
  // that the connection is its parent's.
  pid_t pid = 0;
  // Why the last open of the store failed (Ok once it is open).
  db::Result openResult = db::Result::Ok;
} store;

// Locks the store and makes its connection fit the current process and suite root. std::mutex is
// not recursive, so a thread must not make a second Session while it has one: a method holding a
// Session may not call open(), create(), query() or another method that makes its own.
class Session {
 public:
  Session() : lock_(store.mutex) {
    std::string root = path::suiteRoot();
    // The root is asked for anew each time, so a change of it takes effect with the next Session.
    if (store.db.isOpen() && (store.pid != ::getpid() || store.root != root)) {
      if (store.pid == ::getpid()) store.db.close();
      else store.db.abandon();  // a connection inherited through fork() is left alone
    }
    // Without a suite root (no home folder) there is no store: never a
    // file in whatever folder the process runs in.
    if (!store.db.isOpen() && !root.empty() && path::ensureFolder(root)) {
      std::string file = path::join(root, kStoreFileName);
      db::OpenOptions options;
      options.busyTimeoutMs = 60000;
      // When creating fails, opening is not tried, and openResult keeps the reason for
      // storeReachable() to look at.
      store.openResult = db::Database::create(file, storeSchema(), nullptr, options);
      if (store.openResult == db::Result::Ok) store.openResult = db::Database::open(file, store.db, options);
      if (store.openResult == db::Result::Ok && addFoldedKeys(store.db)) {
        // A store that cannot say where it was is used as it stands.
        followMovedRoot(store.db, root);
        // The next Session compares these two to decide whether the connection can be kept.
        store.root = root;
        store.pid = ::getpid();
      }
    }
  }
  // Null when the store could not be opened, which callers test first. The pointer leads to the
  // shared connection, so it may be used only while this Session lives.
  db::Database* db() const { return store.db.isOpen() ? &store.db : nullptr; }

 private:
  std::lock_guard<std::mutex> lock_;
};

db::Value hiveValue(Hive h) { return db::Value(static_cast<int64_t>(h)); }

// True when the first column of the first row is not null. A failed query counts as not found.
bool found(db::Database* db, std::string_view sql, const Params& params) {
  db::Value v;
  return db->scalar(sql, params, v) == db::Result::Ok && !v.isNull();
}

bool ran(db::Database* db, std::string_view sql, const Params& params) {
  return db->execute(sql, params) == db::Result::Ok;
}

// "SOFTWARE\\RQTN//x\\" -> "SOFTWARE\RQTN\x"
std::string normalise(std::string_view p) {
  // Names are gathered in `part` and joined when a separator or the end comes. Empty ones are
  // dropped, so leading, trailing and doubled separators vanish, and a path of separators alone
  // comes out empty: the root of the hive.
  std::string out, part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += '\\';
    out += part;
    part.clear();
  };
  for (char c : p) {
    if (c == '\\' || c == '/') flush();
    else part += c;
  }
  flush();
  return out;
}

// "A\B\C" gives "A\B", and "A" gives the empty path, which is where the recursion in createKey()
// ends. Expects a normalised path.
std::string parentOf(const std::string& p) {
  auto pos = p.find_last_of('\\');
  return pos == std::string::npos ? std::string() : p.substr(0, pos);
}

std::string leafOf(const std::string& p) {
  auto pos = p.find_last_of('\\');
  return pos == std::string::npos ? p : p.substr(pos + 1);
}

// `name` may be a path of several names. An empty one gives `base` itself, so opening a subkey ""
// opens the same key again; deleteSubKey() has to look out for this.
std::string childPath(const std::string& base, std::string_view name) {
  std::string n = normalise(name);
  if (base.empty()) return n;
  if (n.empty()) return base;
  return base + "\\" + n;
}

bool keyExists(db::Database* db, Hive h, const std::string& p) {
  if (p.empty()) return true;  // the root of a hive always exists
  return found(db, "SELECT 1 FROM keys WHERE hive=? AND pathkey=nvfold(?)", {hiveValue(h), p});
}

// Creates a key and its missing parents inside an open transaction.
bool createKey(db::Database* db, Hive h, const std::string& p, bool& created) {
  // `created` speaks of the last key only, not of parents made on the way. It is false with a true
  // result when the key was there already.
  created = false;
  if (p.empty() || keyExists(db, h, p)) return true;
  bool parentCreated;
  // Parents come first: for "A\B\C" with only "A" present, the calls go down to "A", then "A\B" is
  // inserted, then "A\B\C".
  if (!createKey(db, h, parentOf(p), parentCreated)) return false;
  // Numbered parameters let the path and parent be bound once and used twice, as given and folded.
  // The spelling stored is that of the call which creates the key.
  created = ran(
      db, "INSERT INTO keys(hive, path, parent, name, pathkey, parentkey) VALUES(?1,?2,?3,?4,nvfold(?2),nvfold(?3))",
      {hiveValue(h), p, parentOf(p), leafOf(p)});
  return created;
}

// Deletes the key p, all keys below it and their values, or the whole hive when p is empty. The
// caller holds the transaction, so that a failure between the two statements does not leave values
// without their keys.
bool deleteBelow(db::Database* db, Hive h, const std::string& p) {
  // Every path below p sorts between "p\" and "p]" ('\' is 0x5C, ']' 0x5D).
  std::string lo = p + "\\", hi = p + "]";
  const char* sqlKeys =
      p.empty()
          ? "DELETE FROM keys WHERE hive=?1"
          : "DELETE FROM keys WHERE hive=?1 AND (pathkey=nvfold(?2) OR (pathkey>=nvfold(?3) AND pathkey<nvfold(?4)))";
  const char* sqlVals =
      p.empty()
          ? "DELETE FROM vals WHERE hive=?1"
          : "DELETE FROM vals WHERE hive=?1 AND (pathkey=nvfold(?2) OR (pathkey>=nvfold(?3) AND pathkey<nvfold(?4)))";
  // The statements for a whole hive have just the one parameter.
  Params params = p.empty() ? Params{hiveValue(h)} : Params{hiveValue(h), p, lo, hi};
  for (const char* sql : {sqlKeys, sqlVals})
    if (!ran(db, sql, params)) return false;
  return true;
}

// Each string is followed by a zero byte, and one more zero ends the list: {"ab", "c"} becomes a b
// 0 c 0 0, six bytes. An empty list is a single zero.
std::vector<uint8_t> encodeMulti(const std::vector<std::string>& v) {
  std::vector<uint8_t> d;
  for (const auto& s : v) {
    d.insert(d.end(), s.begin(), s.end());
    d.push_back(0);
  }
  d.push_back(0);
  return d;
}

std::vector<std::string> decodeMulti(const std::vector<uint8_t>& d) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i] != 0) {
      cur += static_cast<char>(d[i]);
      continue;
    }
    if (cur.empty()) break;  // the empty string ends the list
    out.push_back(std::move(cur));
    // A moved-from string holds an unspecified value, so it is cleared before the next one is
    // gathered.
    cur.clear();
  }
  // Data that stops without a zero byte still yields its last string.
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

}  // namespace

// `out` is assigned only on success. The Key keeps the path as the caller spelt it, normalised,
// which may differ in case from the stored spelling.
Result Key::open(Hive hive, std::string_view p, Key& out) {
  Session s;
  if (!s.db()) return Result::StoreError;
  std::string n = normalise(p);
  if (!keyExists(s.db(), hive, n)) return Result::KeyMissing;
  out = Key(hive, n);
  return Result::Ok;
}

Result Key::create(Hive hive, std::string_view p, Key& out, bool* created) {
  Session s;
  if (!s.db()) return Result::StoreError;
  std::string n = normalise(p);
  db::Transaction tx(*s.db());
  bool made = false;
  // The steps run in this order and stop at the first failure. `created` and `out` are written
  // only after the commit, so a caller never sees a key that was not stored.
  if (!tx.ok() || !createKey(s.db(), hive, n, made) || tx.commit() != db::Result::Ok) return Result::StoreError;
  if (created) *created = made;
  out = Key(hive, n);
  return Result::Ok;
}

Result Key::openSubKey(std::string_view name, Key& out) const {
  if (!valid_) return Result::KeyMissing;
  return open(hive_, childPath(path_, name), out);
}

Result Key::createSubKey(std::string_view name, Key& out, bool* created) const {
  if (!valid_) return Result::KeyMissing;
  {
    // The Session lives in its own block because create() makes another; without the block the
    // second lock would never be had.
    Session s;
    if (!s.db()) return Result::StoreError;
    // The key itself must still be there: createKey() alone would make it anew as a missing
    // parent.
    if (!keyExists(s.db(), hive_, path_)) return Result::KeyMissing;
  }
  return create(hive_, childPath(path_, name), out, created);
}

namespace {

// The value the statement `sql` (type and data of the value of a key and
// name) finds; `keySql` (a row when the key is there) tells a missing
// value from a missing key.
Result valueFound(db::Database* db, std::string_view sql, std::string_view keySql, Hive hive, const std::string& path,
                  std::string_view name, Value& out) {
  // `sql` is given hive, path and name in that order, `keySql` the first two. The callback returns
  // false to stop after one row, and the key is looked up only when no value was found.
  bool got = false;
  if (db->forEach(sql, {hiveValue(hive), path, name}, [&](const std::vector<db::Value>& row) {
        out.type = static_cast<Type>(row[0].asInteger());
        out.data = row[1].asBlob();
        got = true;
        return false;
      }) != db::Result::Ok)
    return Result::StoreError;
  if (got) return Result::Ok;
  // The root of a hive always exists.
  return path.empty() || found(db, keySql, {hiveValue(hive), path}) ? Result::ValueMissing : Result::KeyMissing;
}

}  // namespace

Result Key::query(std::string_view name, Value& out) const {
  if (!valid_) return Result::KeyMissing;
  Session s;
  if (!s.db()) return Result::StoreError;
  // Compares with the stored folded columns, which a Session's store has had added where needed;
  // StoreView folds the plain columns instead.
  return valueFound(s.db(), "SELECT type, data FROM vals WHERE hive=? AND pathkey=nvfold(?) AND namekey=nvfold(?)",
                    "SELECT 1 FROM keys WHERE hive=? AND pathkey=nvfold(?)", hive_, path_, name, out);
}

namespace {

// A string value's text: without the terminators a writer may have kept.
Result textOf(const Value& v, std::string& out) {
  if (v.type != Type::String && v.type != Type::ExpandString) return Result::WrongType;
  // Only zeros at the end are dropped: "ab" with two zeros after it reads as "ab", while a zero
  // inside the text stays.
  out.assign(v.data.begin(), v.data.end());
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return Result::Ok;
}

}  // namespace

Result Key::queryString(std::string_view name, std::string& out) const {
  Value v;
  Result r = query(name, v);
  return r == Result::Ok ? textOf(v, out) : r;
}

Result Key::queryDword(std::string_view name, uint32_t& out) const {
  Value v;
  Result r = query(name, v);
  if (r != Result::Ok) return r;
  // The type alone is not enough, as le32() reads four bytes: data of another length is refused
  // before it gets there.
  if (v.type != Type::Dword || v.data.size() != 4) return Result::WrongType;
  // Lowest byte first: 01 02 00 00 reads as 513.
  out = bytes::le32(v.data.data());
  return Result::Ok;
}

Result Key::queryBinary(std::string_view name, std::vector<uint8_t>& out) const {
  Value v;
  Result r = query(name, v);
  if (r != Result::Ok) return r;
  if (v.type != Type::Binary) return Result::WrongType;
  out = std::move(v.data);
  return Result::Ok;
}

Result Key::queryMultiString(std::string_view name, std::vector<std::string>& out) const {
  Value v;
  Result r = query(name, v);
  if (r != Result::Ok) return r;
  if (v.type != Type::MultiString) return Result::WrongType;
  out = decodeMulti(v.data);
  return Result::Ok;
}

// A single value takes the same path as a list, transaction included.
Result Key::set(std::string_view name, const Value& v) const { return setValues({{std::string(name), v}}); }

// Stores all the values or none, as they share one transaction. When a name comes twice in the
// list, the later entry wins.
Result Key::setValues(const std::vector<std::pair<std::string, Value>>& values) const {
  if (!valid_) return Result::KeyMissing;
  Session s;
  if (!s.db()) return Result::StoreError;
  db::Transaction tx(*s.db());
  if (!tx.ok()) return Result::StoreError;
  // A key deleted since this Key was opened is not brought back by writing to it.
  if (!keyExists(s.db(), hive_, path_)) return Result::KeyMissing;
  for (const auto& [name, v] : values) {
    // An existing value keeps its row, and with it its id and first spelling; only type and data
    // change. Setting "Size" and then "size" leaves one value named "Size".
    if (!ran(s.db(),
             "INSERT INTO vals(hive, path, name, type, data, pathkey, namekey) "
             "VALUES(?1,?2,?3,?4,?5,nvfold(?2),nvfold(?3)) "
             "ON CONFLICT(hive, pathkey, namekey) DO UPDATE SET type=excluded.type, data=excluded.data",
             {hiveValue(hive_), path_, name, static_cast<int64_t>(v.type), db::Blob(v.data)}))
      return Result::StoreError;
  }
  return tx.commit() == db::Result::Ok ? Result::Ok : Result::StoreError;
}

Result Key::setString(std::string_view name, std::string_view v) const {
  // Stored without a closing zero byte; textOf() needs none.
  return set(name, Value{Type::String, std::vector<uint8_t>(v.begin(), v.end())});
}

Value dwordValue(uint32_t v) {
  // Exactly four bytes, which queryDword() insists on.
  Value value{Type::Dword, std::vector<uint8_t>(4)};
  bytes::putLe32(value.data.data(), v);
  return value;
}

Result Key::setDword(std::string_view name, uint32_t v) const { return set(name, dwordValue(v)); }

Result Key::setBinary(std::string_view name, const void* data, size_t size) const {
  auto* p = static_cast<const uint8_t*>(data);
  return set(name, Value{Type::Binary, std::vector<uint8_t>(p, p + size)});
}

Result Key::setMultiString(std::string_view name, const std::vector<std::string>& v) const {
  return set(name, Value{Type::MultiString, encodeMulti(v)});
}

Result Key::deleteValue(std::string_view name) const {
  if (!valid_) return Result::KeyMissing;
  Session s;
  if (!s.db()) return Result::StoreError;
  db::Transaction tx(*s.db());
  if (!tx.ok()) return Result::StoreError;
  // Looked up first so that a missing key can be told from a missing value; the row count below
  // settles the latter.
  if (!keyExists(s.db(), hive_, path_)) return Result::KeyMissing;
  int64_t removed = 0;
  if (s.db()->execute("DELETE FROM vals WHERE hive=? AND pathkey=nvfold(?) AND namekey=nvfold(?)",
                      {hiveValue(hive_), path_, name}, &removed) != db::Result::Ok ||
      tx.commit() != db::Result::Ok)
    return Result::StoreError;
  return removed > 0 ? Result::Ok : Result::ValueMissing;
}

Result Key::deleteSubKey(std::string_view name) const {
  if (!valid_) return Result::KeyMissing;
  std::string p = childPath(path_, name);
  // An empty name, or one of separators alone, leads back to this key, which is not its own
  // subkey.
  if (p == path_) return Result::KeyMissing;
  Session s;
  if (!s.db()) return Result::StoreError;
  db::Transaction tx(*s.db());
  if (!tx.ok()) return Result::StoreError;
  if (!keyExists(s.db(), hive_, p)) return Result::KeyMissing;
  // Asked in the same transaction as the deletion. One row is enough to refuse.
  if (found(s.db(), "SELECT 1 FROM keys WHERE hive=? AND parentkey=nvfold(?) LIMIT 1", {hiveValue(hive_), p}))
    return Result::HasSubKeys;
  if (!deleteBelow(s.db(), hive_, p) || tx.commit() != db::Result::Ok) return Result::StoreError;
  return Result::Ok;
}

// Takes the subkeys along, where deleteSubKey() refuses. An empty name means this key itself, and
// on the root of a hive that is everything in the hive.
Result Key::deleteTree(std::string_view name) const {
  if (!valid_) return Result::KeyMissing;
  std::string p = childPath(path_, name);
  Session s;
  if (!s.db()) return Result::StoreError;
  db::Transaction tx(*s.db());
  if (!tx.ok()) return Result::StoreError;
  if (!keyExists(s.db(), hive_, p)) return Result::KeyMissing;
  if (!deleteBelow(s.db(), hive_, p) || tx.commit() != db::Result::Ok) return Result::StoreError;
  return Result::Ok;
}

// Lists the direct children only, by name and not by path. `out` is emptied first, even when the
// call then fails.
Result Key::subKeys(std::vector<std::string>& out) const {
  out.clear();
  if (!valid_) return Result::KeyMissing;
  Session s;
  if (!s.db()) return Result::StoreError;
  if (!keyExists(s.db(), hive_, path_)) return Result::KeyMissing;
  // Children share the parent's folded path: they sort by their folded names.
  db::Result r = s.db()->forEach("SELECT name FROM keys WHERE hive=? AND parentkey=nvfold(?) ORDER BY pathkey",
                                 {hiveValue(hive_), path_}, [&](const std::vector<db::Value>& row) {
                                   out.push_back(row[0].asText());
                                   return true;
                                 });
  return r == db::Result::Ok ? Result::Ok : Result::StoreError;
}

Result Key::values(std::vector<ValueInfo>& out) const {
  out.clear();
  if (!valid_) return Result::KeyMissing;
  Session s;
  if (!s.db()) return Result::StoreError;
  if (!keyExists(s.db(), hive_, path_)) return Result::KeyMissing;
  // Values come in the order of their ids, which overwriting one does not change.
  db::Result r = s.db()->forEach(
      "SELECT name, type, data FROM vals WHERE hive=? AND pathkey=nvfold(?) ORDER BY id", {hiveValue(hive_), path_},
      [&](const std::vector<db::Value>& row) {
        out.push_back(ValueInfo{row[0].asText(), Value{static_cast<Type>(row[1].asInteger()), row[2].asBlob()}});
        return true;
      });
  return r == db::Result::Ok ? Result::Ok : Result::StoreError;
}

// Unlike Key::deleteTree() this does not ask whether the key exists: a missing one gives Ok, and
// an empty path clears the hive.
Result deleteTree(Hive hive, std::string_view p) {
  Session s;
  if (!s.db()) return Result::StoreError;
  db::Transaction tx(*s.db());
  if (!tx.ok()) return Result::StoreError;
  if (!deleteBelow(s.db(), hive, normalise(p)) || tx.commit() != db::Result::Ok) return Result::StoreError;
  return Result::Ok;
}

// The view reads the columns every build's store has (path, parent, name)
// folded as the statement runs: a store made before the folded key columns
// is read as it stands.
struct StoreView::Impl {
  db::Database db;
};

// These are defaulted here, after Impl is complete, because destroying the impl_ pointer needs the
// full type.
StoreView::StoreView() = default;
StoreView::~StoreView() = default;
StoreView::StoreView(StoreView&&) noexcept = default;
StoreView& StoreView::operator=(StoreView&&) noexcept = default;

// `out` is closed at the start and gets its connection only after the test read, so a failed call
// leaves it closed.
Result StoreView::open(const std::string& root, StoreView& out, std::string* why) {
  out.impl_.reset();
  auto impl = std::make_unique<Impl>();
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  options.busyTimeoutMs = 2000;
  const db::Result opened = db::Database::open(path::join(root, kStoreFileName), impl->db, options);
  // No store file is told apart from an unreadable one: it gives KeyMissing and leaves `why`
  // alone.
  if (opened == db::Result::FileMissing) return Result::KeyMissing;
  const auto failed = [&](const db::Error& error) {
    if (why) *why = error.text.empty() ? db::describe(error.result) : error.text;
    return Result::StoreError;
  };
  if (opened != db::Result::Ok) return failed(impl->db.lastError());
  // A file of another kind opens; its first read tells.
  db::Value v;
  // The join matches no rows, so the count is 0, but the statement runs only if both tables exist.
  if (impl->db.scalar("SELECT COUNT(*) FROM keys JOIN vals ON 0", {}, v) != db::Result::Ok)
    return failed(impl->db.lastError());
  out.impl_ = std::move(impl);
  return Result::Ok;
}

Result StoreView::queryString(Hive hive, std::string_view keyPath, std::string_view name, std::string& out) const {
  // A view that was never opened, or whose opening failed, reports StoreError here rather than a
  // missing key.
  if (!impl_) return Result::StoreError;
  Value v;
  const Result r = valueFound(
      &impl_->db, "SELECT type, data FROM vals WHERE hive=? AND nvfold(path)=nvfold(?) AND nvfold(name)=nvfold(?)",
      "SELECT 1 FROM keys WHERE hive=? AND nvfold(path)=nvfold(?)", hive, normalise(keyPath), name, v);
  return r == Result::Ok ? textOf(v, out) : r;
}

Result StoreView::subKeys(Hive hive, std::string_view keyPath, std::vector<std::string>& out) const {
  out.clear();
  if (!impl_) return Result::StoreError;
  const std::string p = normalise(keyPath);
  // The root of a hive has no row to look for, so only other paths are checked; without this check
  // a missing key would look like one without children.
  if (!p.empty() &&
      !found(&impl_->db, "SELECT 1 FROM keys WHERE hive=? AND nvfold(path)=nvfold(?)", {hiveValue(hive), p}))
    return Result::KeyMissing;
  db::Result r =
      impl_->db.forEach("SELECT name FROM keys WHERE hive=? AND nvfold(parent)=nvfold(?) ORDER BY nvfold(path)",
                        {hiveValue(hive), p}, [&](const std::vector<db::Value>& row) {
                          out.push_back(row[0].asText());
                          return true;
                        });
  return r == db::Result::Ok ? Result::Ok : Result::StoreError;
}

Result storeReachable(bool* diskFull) {
  Session s;
  // openResult is read while the Session still holds the lock. A full disk is reported only when
  // there is no connection.
  if (diskFull) *diskFull = !s.db() && store.openResult == db::Result::DiskFull;
  return s.db() ? Result::Ok : Result::StoreError;
}

const char* describe(Result r) {
  switch (r) {
    case Result::Ok: return "ok";
    case Result::KeyMissing: return "key missing";
    case Result::ValueMissing: return "value missing";
    case Result::WrongType: return "wrong value type";
    case Result::HasSubKeys: return "key has subkeys";
    case Result::StoreError: return "registry store error";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from a number.
  return "unknown";
}

}  // namespace plat::registry
