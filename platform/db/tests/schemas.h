/*
 * Builds table descriptions as plain values: each table function returns a new Table with its
 * columns, text lengths and indexes, and the schema functions wrap such tables for
 * Database::create. No database is opened or written here. The test fixture makes one file from
 * each schema and then runs SQL against it, so column names, and in the fax tables their order
 * too, have to agree with the statements. PrintTo sits in the namespace of Result because
 * GoogleTest finds it by argument-dependent lookup.
 */
#pragma once
// The suite's database tables as the tests and benchmarks of the database
// module use them: the send and receive journals and the fax database.
#include <plat/db.h>

#include <ostream>

namespace plat::db {
// Results print as their text in test failures.
inline void PrintTo(Result r, std::ostream* os) { *os << describe(r); }
}  // namespace plat::db

namespace dbfixture {

using plat::db::Column;
using plat::db::Index;
using plat::db::Table;

// Returns the column that notNull() gives, so that a NOT NULL column can be written in place
// inside a braced column list.
inline Column req(Column c) { return c.notNull(); }

// Every text column is NOT NULL, so an INSERT has to supply them all. The number columns stay
// nullable: the journal INSERT in the statement tests names 21 of the 26 columns and leaves out
// CSPages, CSBps, CSRetry, CSDuration and RestRecCnt.
inline Table outLogTable() {
  return Table{"T_OutLog",
               {Column::longInt("RecId"),
                Column::byte("JobId"),
                Column::integer("Status"),
                Column::integer("ErrCode"),
                req(Column::text("DRVName", 16)),
                Column::byte("DRVType"),
                Column::byte("PortId"),
                req(Column::text("JobFile", 24)),
                Column::longInt("Pages"),
                req(Column::text("EntryTime", 20)),
                req(Column::text("EndTime", 20)),
                Column::longInt("BcId"),
                req(Column::text("APName", 24)),
                req(Column::text("OFName", 32)),
                req(Column::text("ComName", 16)),
                req(Column::text("CSName", 32)),
                req(Column::text("CSNumber", 80)),
                req(Column::text("CSSubAdr", 20)),
                req(Column::text("CSPass", 20)),
                req(Column::text("CSRemote", 20)),
                Column::byte("CSPages"),
                Column::longInt("CSBps"),
                Column::byte("CSRetry"),
                Column::integer("CSDuration"),
                Column::byte("DelFlag"),
                Column::integer("RestRecCnt")},
               {Index{"PrimaryKey", {"RecId"}, true}}};
}

// Follows the same rule as the send table: text columns are NOT NULL, numbers may be left out.
// ScanPages is one of the latter; the tests insert a row without it and set it by a later UPDATE.
inline Table inLogTable() {
  return Table{
      "T_InLog",
      {Column::longInt("RecId"), Column::byte("JobId"), Column::integer("Status"), Column::integer("ErrCode"),
       Column::byte("DRVType"), Column::byte("PortId"), req(Column::text("JobFile", 24)), Column::byte("ScanPages"),
       req(Column::text("EntryTime", 20)), req(Column::text("EndTime", 20)), req(Column::text("CSRemote", 20)),
       req(Column::text("CSSubAdr", 20)), req(Column::text("CSPass", 20)), Column::byte("CSPages"),
       Column::longInt("CSBps"), Column::integer("CSDuration"), Column::byte("DelFlag")},
      {Index{"PrimaryKey", {"RecId"}, true}}};
}

// The outer braces make the Schema, the inner ones its list of tables.
inline plat::db::Schema sendJournal() { return {{outLogTable()}}; }
inline plat::db::Schema receiveJournal() { return {{inLogTable()}}; }

// The fax database of the fax tools.
inline plat::db::Schema faxDatabase() {
  // Short names for the column kinds used below. Text gets 255 characters unless a column spells
  // out its own length, as syurui does with 32.
  auto t = [](const char* n) { return Column::text(n, 255); };
  auto i = [](const char* n) { return Column::integer(n); };
  auto l = [](const char* n) { return Column::longInt(n); };
  // Column order matters, because the tests insert with a bare VALUES list: in datFolda the three
  // values land in foldaid, foldaname and countrycode. The key of datFolda spans foldaid and
  // countrycode, so one foldaid can occur under two country codes.
  return {{
      Table{"datFolda",
            {i("foldaid"), t("foldaname"), i("countrycode")},
            {Index{"PrimaryKey", {"foldaid", "countrycode"}, true}}},
      Table{"datPhonebook",
            {i("foldaid"), l("tourokuid"), t("companyname"), t("syozoku"), t("name"), t("kananame"), t("keisyou"),
             t("yakusyoku"), t("address"), t("gaisentel"), t("naisentel"), t("gaisenfax"), t("naisenfax"),
             i("faxcheck"), t("mailaddress"), i("countryno")},
            {Index{"PrimaryKey", {"tourokuid"}, true}}},
      Table{"datGroup", {l("tourokuid"), i("foldaid")}, {}},
      Table{"datGroupTmp", {l("tourokuid"), i("foldaid")}, {}},
      Table{"datCoverlet",
            {i("coverletno"), t("psfname"), i("foldaid"), Column::text("syurui", 32)},
            {Index{"PrimaryKey", {"coverletno"}, true}, Index{"psfname", {"psfname"}, false, true}}},
      Table{"datHyouji",
            {i("coverletno"), t("hassinck"), t("nameflg"), t("comflg"), t("addflg"), t("syozokuflg"), t("yakuflg"),
             t("ntelflg"), t("gtelflg"), t("nfaxflg"), t("gfaxflg"), t("mailaddflg"), t("countryflg"), t("keisyouflg")},
            {}},
      Table{"mstDate",
            {i("dateno"), i("countrycode"), Column::dateTime("sdate"), Column::dateTime("edate"), t("fmt1"), t("fmt2"),
             t("fmt3"), t("st1"), t("st2"), t("st3"), t("st4")},
            {}},
      Table{"mstKeisyou", {t("keisyou")}, {}},
  }};
}

}  // namespace dbfixture
