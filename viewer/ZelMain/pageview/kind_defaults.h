#pragma once
// The editor's memory of the attributes last used for each annotation
// kind: at most one ZelDefAntInfo a kind, newest first.  All entries share
// one font and text colouring, taken from the entry remembered last when
// it came from an item with text, else from the Text kind's entry.
#include <zelcmn/annotation_records.h>
#include <zelcmn/settings.h>

#include <list>

namespace zelmain {

class CZelKindDefaultList {
 public:
  const ZelDefAntInfo* Find(int32_t kind) const;
  void Remember(const ZelDefAntInfo& entry, bool fromItemWithText);
  // The records of an array (kind 99999 skipped) / the list into one,
  // newest first, the rest zeroed.
  void Set(const ZelDefAntInfo* records, int count);
  void Get(ZelDefAntInfo* records, int count) const;
  size_t Size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

  // The kind's remembered attributes, else the library's factory values.
  ZelDefAntInfo DefaultsOf(int32_t kind) const;
  // A creation record filled from a remembered entry.
  static void FillCreateAntInfo(const ZelDefAntInfo& d, ZelCreateAntInfo& c);

 private:
  std::list<ZelDefAntInfo> entries_;
};

}  // namespace zelmain
