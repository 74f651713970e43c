// The recipient list's rules over its twin rows.
#include <faxtools/dial_string.h>
#include <faxtools/fax_database.h>
#include <faxtools/phone_book.h>
#include <dispatcher/recipient_list.h>

#include <plat/path.h>
#include <plat/text.h>

#include <charconv>
#include <unordered_map>

namespace dispatcher {

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::optional<long long> entryNumber(std::string_view text) {
  const std::string t = trimmed(text);
  long long n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return n;
}

}  // namespace

bool RecipientList::holdsNumber(std::string_view faxNumber, bool filtered) const {
  const std::string wanted = filtered ? filterDialString(faxNumber) : std::string(faxNumber);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const std::string& have = rows_.shown(i, kColFax);
    if ((filtered ? filterDialString(have) : have) == wanted) return true;
  }
  return false;
}

RecipientList::Added RecipientList::addPhonebookSelection(TwinRows& book) {
  const std::vector<size_t> positions = book.selectedRows();
  if (positions.empty()) return Added::Done;
  Added result = Added::Done;
  for (size_t k : positions) {
    if (holdsNumber(book.hidden(k, kColFax), false)) {
      prompts_.duplicate(book.shown(k, kColFax), book.shown(k, kColName), book.shown(k, kColCompany));
      continue;
    }
    if (rows_.size() >= kMaxRecipients) {
      prompts_.listFull();
      result = Added::Full;
      break;
    }
    const bool hasNumber = !book.hidden(k, kColFax).empty();
    if (hasNumber && !isDialString(book.shown(k, kColFax))) {
      prompts_.numberInvalid();
      return Added::Invalid;  // rows added so far stay, the selections too
    }
    std::vector<std::string> shown{hasNumber ? book.shown(k, kColName) : std::string(), book.shown(k, kColFax),
                                   book.shown(k, kColCompany)};
    std::vector<std::string> hidden(kHiddenRecipientColumns);
    for (size_t c = 0; c <= kColLineKind; ++c) hidden[c] = book.hidden(k, c);
    hidden[kColOrigin] = "0";
    rows_.append(std::move(shown), std::move(hidden));
  }
  book.clearSelection();
  rows_.clearSelection();
  return result;
}

RecipientList::Added RecipientList::addDirectEntry(std::string_view faxNumber, std::string_view name,
                                                   std::string_view company) {
  const std::string fax = trimmed(faxNumber), who = trimmed(name), firm = trimmed(company);
  if (fax.empty()) return prompts_.numberMissing(), Added::Missing;
  if (!isDiallableNumber(fax)) return prompts_.numberInvalid(), Added::Invalid;
  if (rows_.size() >= kMaxRecipients) return prompts_.listFull(), Added::Full;
  if (holdsNumber(fax, true)) return prompts_.duplicate(fax, who, firm), Added::Duplicate;
  rows_.append({who, fax, firm}, {who, fax, firm});
  return Added::Done;
}

bool RecipientList::allDiallable() {
  for (size_t k = 0; k < rows_.size(); ++k) {
    const std::string fax = trimmed(rows_.shown(k, kColFax));
    if (isDiallableNumber(fax)) continue;
    rows_.clearSelection();
    rows_.select(k);
    if (fax.empty()) prompts_.numberMissing();
    else prompts_.numberInvalid();
    return false;
  }
  return true;
}

RecipientList::GroupAdd RecipientList::addGroup(const std::string& database, int32_t groupId) {
  std::vector<int64_t> members;
  {
    plat::db::Database db;
    plat::db::Recordset rs;
    if (!openRecordset(database, "SELECT tourokuid FROM datGroup WHERE foldaid = ? ORDER BY rowid", {groupId}, db, rs))
      return GroupAdd::Missing;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
      if (!rs.isNull("tourokuid")) members.push_back(rs.integer("tourokuid"));
  }
  plat::db::Database db;
  plat::db::OpenOptions options;
  options.access = plat::db::Access::ReadOnly;
  if (!members.empty() && (!plat::path::exists(database) || plat::db::Database::open(database, db, options) != plat::db::Result::Ok)) {
    prompts_.databaseMissing();
    return GroupAdd::Missing;
  }
  for (int64_t member : members) {
    if (rows_.size() >= kMaxRecipients) {
      prompts_.listFull();
      return GroupAdd::Full;
    }
    plat::db::Recordset rs;
    if (plat::db::Recordset::openQuery(db, "SELECT * FROM datPhonebook WHERE tourokuid = ?", {member}, rs) !=
        plat::db::Result::Ok) {
      prompts_.databaseMissing();
      return GroupAdd::Missing;
    }
    auto textOf = [&](std::string_view column) { return rs.isNull(column) ? std::string() : rs.text(column); };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
      const std::string fax = textOf("gaisenfax");
      if (holdsNumber(fax, false)) {
        prompts_.duplicate(fax, textOf("name"), textOf("companyname"));
        continue;
      }
      if (rs.isNull("name")) continue;
      std::vector<std::string> hidden = entryColumns(rs);
      hidden.push_back("0");  // from the phone book
      std::vector<std::string> shown{hidden[kColName], fax, hidden[kColCompany]};
      rows_.append(std::move(shown), std::move(hidden));
    }
  }
  return GroupAdd::Done;
}

bool RecipientList::editFirstSelected(const TwinRows& book) {
  const size_t r = rows_.firstSelected();
  if (r >= rows_.size()) return false;
  RecipientEdit edit{rows_.shown(r, kColFax), rows_.shown(r, kColName), rows_.shown(r, kColCompany)};
  if (!prompts_.editRecipient(edit)) return false;

  std::vector<std::string> hidden(kHiddenRecipientColumns);
  hidden[kColName] = edit.name;
  hidden[kColFax] = edit.faxNumber;
  hidden[kColCompany] = edit.company;
  if (const std::string& id = rows_.hidden(r, kColEntryId); !id.empty()) {
    // The entry's details from the phone-book list shown now; when it
    // shows another folder, the row keeps the details it had.
    size_t from = book.size();
    if (const auto wanted = entryNumber(id))
      for (size_t k = 0; k < book.size() && from == book.size(); ++k)
        if (entryNumber(book.hidden(k, kColEntryId)) == wanted) from = k;
    for (size_t c = kColEntryId; c <= kColLineKind; ++c)
      hidden[c] = from < book.size() ? book.hidden(from, c) : rows_.hidden(r, c);
    hidden[kColOrigin] = "1";
  }
  rows_.removeAt(r);
  rows_.append({edit.name, edit.faxNumber, edit.company}, std::move(hidden));
  rows_.selectOnly(rows_.size() - 1);
  return true;
}

void RecipientList::checkAgainstPhoneBook(const std::string& database) {
  if (rows_.empty()) return;
  plat::db::Database db;
  plat::db::Recordset rs;
  if (!openRecordset(database, "SELECT * FROM datPhonebook", {}, db, rs)) {
    prompts_.phoneBookUnreadable();
    return;
  }
  // The book read once for the rows of the recipients' entry numbers.
  struct BookRow {
    bool present = false;  // the book holds the number
    bool nullName = false, nullCompany = false;
    std::string name, company, fax;
    std::vector<std::string> extra;  // the columns of kExtraColumns
  };
  // The entry's columns a recipient row holds hidden after its number.
  static constexpr const char* kExtraColumns[] = {"syozoku",   "keisyou",   "yakusyoku", "address",
                                                  "gaisentel", "naisentel", "faxcheck"};
  std::unordered_map<std::string, BookRow> found;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (const std::string& id = rows_.hidden(i, kColEntryId); !id.empty()) found.emplace(id, BookRow{});
  size_t filled = 0;
  auto textOf = [&](std::string_view column) { return rs.isNull(column) ? std::string() : rs.text(column); };
  for (rs.moveFirst(); !rs.eof() && filled < found.size(); rs.moveNext()) {
    if (rs.isNull("tourokuid")) continue;
    const auto at = found.find(std::to_string(rs.integer("tourokuid")));
    if (at == found.end() || at->second.present) continue;
    BookRow& row = at->second;
    row.present = true;
    ++filled;
    row.nullName = rs.isNull("name");
    row.nullCompany = rs.isNull("companyname");
    row.name = textOf("name");
    row.company = textOf("companyname");
    row.fax = filterDialString(textOf("gaisenfax"));
    for (const char* column : kExtraColumns) row.extra.push_back(textOf(column));
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    const std::string id = rows_.hidden(i, kColEntryId);
    if (id.empty()) continue;
    const std::string name = rows_.shown(i, kColName);
    if (const BookRow& row = found.at(id); row.present) {
      if (rows_.hidden(i, kColOrigin) != "0") continue;
      const bool changed = row.nullName || row.name != name ||
                           (row.nullCompany ? !rows_.shown(i, kColCompany).empty()
                                            : row.company != rows_.shown(i, kColCompany)) ||
                           filterDialString(rows_.shown(i, kColFax)) != row.fax;
      if (!changed) continue;
      if (!prompts_.askChanged(name)) {
        rows_.setHidden(i, kColEntryId, {});
        continue;
      }
      std::vector<std::string> hidden{row.name, row.fax, row.company, id};
      hidden.insert(hidden.end(), row.extra.begin(), row.extra.end());
      hidden.push_back("0");
      rows_.replace(i, {row.name, row.fax, row.company}, std::move(hidden));
    } else if (prompts_.askDeleted(name)) {
      rows_.removeAt(i);
      --i;  // the row that moved into this place is examined next
    } else {
      rows_.setHidden(i, kColEntryId, {});
    }
  }
}

std::string RecipientList::countText(bool numberTyped) const {
  return std::to_string(rows_.size() + (numberTyped ? 1 : 0));
}

bool arrowKeyClearsPhonebook(int keyCode, size_t count, size_t firstSelected) {
  if (count == 0 || firstSelected >= count) return false;
  const size_t row = firstSelected + 1;  // counted from 1
  if (keyCode == 38) return row == 2;
  if (keyCode == 40) return row == count - 1;
  return false;
}

}  // namespace dispatcher
