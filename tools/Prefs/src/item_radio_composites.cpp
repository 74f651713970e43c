// The composites led by radio buttons: two edits that only some choices
// use (RADIO_EDIT2), and sub-items in one place of which the choice shows
// one (RADIO_MULTI).
#include <prefs/item_kinds.h>
#include <toollib/cfg_text.h>

#include <algorithm>
#include <cstdlib>

#include "item_fields.h"

namespace prefs {

namespace {

std::string radioChoice(const CMfpItem& radio) {
  std::string r;
  radio.GetValue(r);
  return r;
}

}  // namespace

// --- RADIO_EDIT2 -------------------------------------------------------------------

int CMfpRadioEdit2Item::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 2, "RADIO_EDIT2", firstId, x, y)) return handOn();
  EnableFlag = f.size() > 5 && f[5] == "TRUE";
  std::vector<std::string> radio = SubLineHead(f, "RADIO"), edit1 = SubLineHead(f, "EDIT"),
                           edit2 = SubLineHead(f, "EDIT");
  size_t at = 3;
  if (!TakeCountedBlock(f, at, 4, radio) || !TakeCountedBlock(f, at, 7, edit1) || !TakeCountedBlock(f, at, 7, edit2))
    return handOn();
  // The effective choices, as many as the line still has.
  effective_.clear();
  if (at < f.size()) {
    const size_t e = static_cast<size_t>(std::max(FieldNumber(f, at), 0));
    for (size_t i = at + 1; i < f.size() && i <= at + e; ++i) effective_.push_back(f[i]);
  }
  int id = firstId;
  stack(std::make_unique<CMfpRadioItem>(context_), JoinFields(radio), parent, id, x, y);
  stack(std::make_unique<CMfpEditItem>(context_), JoinFields(edit1), parent, id, x, y);
  stack(std::make_unique<CMfpEditItem>(context_), JoinFields(edit2), parent, id, x, y);
  NextId = id;
  Bottom = y - 8;
  return 1;
}

bool CMfpRadioEdit2Item::effective() const {
  if (subs_.empty()) return false;
  const std::string r = radioChoice(*subs_[0]);
  return std::find(effective_.begin(), effective_.end(), r) != effective_.end();
}

void CMfpRadioEdit2Item::SetValue(std::string_view value) {
  if (subs_.size() < 3) return;
  std::vector<std::string> parts;
  toollib::MfpSplitComma(ValueOrDefault(value), parts, false);
  // Parts the value lacks leave their edits as they are.
  subs_[0]->SetValue(parts.empty() ? std::string() : parts[0]);
  for (size_t i = 1; i < 3 && i < parts.size(); ++i) subs_[i]->SetValue(parts[i]);
}

bool CMfpRadioEdit2Item::GetValue(std::string& value) const {
  if (subs_.size() < 3) return false;
  std::string r;
  const bool enabled = subs_[0]->GetValue(r);
  value = r;
  if (effective()) {
    std::string text1, text2;
    subs_[1]->GetValue(text1);
    subs_[2]->GetValue(text2);
    value += "," + text1 + "," + text2;
  }
  return enabled;
}

bool CMfpRadioEdit2Item::Validate() {
  if (!effective()) return true;
  // Both edits must hold a value; the second is checked once the first passes.
  for (size_t i = 1; i < 3; ++i)
    if (!static_cast<CMfpEditItem*>(subs_[i].get())->ValidateWith("NEED")) return false;
  return true;
}

void CMfpRadioEdit2Item::PrepareShow() {
  const bool on = effective();
  for (size_t i = 1; i < subs_.size(); ++i) static_cast<CMfpEditItem*>(subs_[i].get())->Enable(on);
}

// --- RADIO_MULTI -------------------------------------------------------------------

namespace {

// The length of a sub-item's block (its type first) up to its count field,
// by type; 0 for a type that makes no sub-item (its block is 4 fields).
size_t countedBlockLength(const std::string& type) {
  if (type == "EDIT") return 8;
  if (type == "SPIN") return 9;
  if (type == "RADIO" || type == "COMBOBOX") return 5;
  return 0;
}

}  // namespace

int CMfpRadioMultiItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 2, "RADIO_MULTI", firstId, x, y)) return handOn();
  EnableFlag = f.size() > 5 && f[5] == "TRUE";
  std::vector<std::string> radio = SubLineHead(f, "RADIO");
  size_t at = 3;
  if (!TakeCountedBlock(f, at, 4, radio) || at >= f.size()) return handOn();
  const int blocks = std::max(FieldNumber(f, at++), 0);
  std::vector<std::pair<std::string, std::string>> lines;  // type and sub-line of each kept block
  for (int b = 0; b < blocks; ++b) {
    if (at >= f.size()) return handOn();
    const std::string type = f[at];
    std::vector<std::string> sub = {f[0], f[1]};
    if (const size_t counted = countedBlockLength(type)) {
      if (!TakeCountedBlock(f, at, counted, sub)) return handOn();
      lines.emplace_back(type, JoinFields(sub));
    } else {
      // A type of no sub-item: its 4 fields skipped, not counted for the map.
      if (!TakeFields(f, at, 4, sub)) return handOn();
      at += 4;
    }
  }
  // The map: "choice=number", the sub-items counted from 1.
  mapValues_.clear();
  mapSubs_.clear();
  if (at < f.size()) {
    const size_t k = static_cast<size_t>(std::max(FieldNumber(f, at), 0));
    for (size_t i = at + 1; i < f.size() && i <= at + k; ++i) {
      std::string choice, number;
      const size_t eq = f[i].find('=');
      choice = toollib::MfpTrimSpace(std::string_view(f[i]).substr(0, eq));
      if (eq != std::string::npos) number = toollib::MfpTrimSpace(std::string_view(f[i]).substr(eq + 1));
      const long n = std::atol(number.c_str());
      mapValues_.push_back(std::move(choice));
      mapSubs_.push_back(n >= 1 && static_cast<size_t>(n) <= lines.size() ? static_cast<size_t>(n) : 0);
    }
  }
  int id = firstId;
  stack(std::make_unique<CMfpRadioItem>(context_), JoinFields(radio), parent, id, x, y);
  // Every sub-item starts under the buttons; the lowest decides the bottom.
  const int subX = x, subY = y;
  int lowest = subY;
  for (const auto& [type, sub] : lines) {
    int nextX = subX, nextY = subY;
    stack(MakeItem(type, context_), sub, parent, id, nextX, nextY);
    lowest = std::max(lowest, nextY);
  }
  NextId = id;
  Bottom = lowest - 8;
  return 1;
}

std::string CMfpRadioMultiItem::choice() const { return subs_.empty() ? std::string() : radioChoice(*subs_[0]); }

size_t CMfpRadioMultiItem::mapped(const std::string& r) const {
  for (size_t i = 0; i < mapValues_.size(); ++i)
    if (mapSubs_[i] && mapValues_[i] == r) return mapSubs_[i];
  return 0;
}

int CMfpRadioMultiItem::AlignInput(int x, const ItemRect& area) {
  if (subs_.empty()) return 0;
  const int grown = subs_[0]->AlignInput(x, area);
  int tallest = 0;
  for (size_t i = 1; i < subs_.size(); ++i) {
    if (grown) subs_[i]->ShiftY(grown);
    tallest = std::max(tallest, subs_[i]->AlignInput(x, area));
  }
  return grown + tallest;
}

void CMfpRadioMultiItem::Show(bool show) {
  if (subs_.empty()) return;
  subs_[0]->Show(show);
  if (show) PrepareShow();
  else
    for (size_t i = 1; i < subs_.size(); ++i) subs_[i]->Show(false);
}

void CMfpRadioMultiItem::PrepareShow() {
  const size_t shown = mapped(choice());
  for (size_t i = 1; i < subs_.size(); ++i) subs_[i]->Show(i == shown);
}

void CMfpRadioMultiItem::SetValue(std::string_view value) {
  if (subs_.empty()) return;
  std::vector<std::string> parts;
  toollib::MfpSplitComma(ValueOrDefault(value), parts, false);
  const std::string given = parts.empty() ? std::string() : parts[0];
  subs_[0]->SetValue(given);
  // A mapped sub-item shows part 1 when one of its map entries is the
  // given choice, else its default; each is set once, so a sub-item that
  // two choices share keeps the value.
  const size_t holder = parts.size() >= 2 ? mapped(given) : 0;
  for (size_t i = 1; i < subs_.size(); ++i)
    if (std::find(mapSubs_.begin(), mapSubs_.end(), i) != mapSubs_.end())
      subs_[i]->SetValue(i == holder ? parts[1] : std::string());
}

bool CMfpRadioMultiItem::GetValue(std::string& value) const {
  if (subs_.empty()) return false;
  std::string r;
  const bool enabled = subs_[0]->GetValue(r);
  value = r;
  if (const size_t s = mapped(r)) {
    std::string one;
    subs_[s]->GetValue(one);
    value += "," + one;
  }
  return enabled;
}

bool CMfpRadioMultiItem::Validate() {
  const size_t s = mapped(choice());
  return !s || subs_[s]->Validate();
}

}  // namespace prefs
