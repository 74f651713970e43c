// The composite items: rows of lists or radio groups (COMBOBOX2, COMBOBOX3,
// RADIO2, RADIO3), stacked edit boxes (EDITX, and the read-only STATICX)
// and an edit with radio buttons (EDIT_RADIO), each made of simple
// sub-items built from sub-lines of its own line.
#include <prefs/item_controls.h>
#include <prefs/item_kinds.h>
#include <prefs/setting_store.h>
#include <toollib/cfg_text.h>

#include <cstdlib>

#include "item_fields.h"

namespace prefs {

namespace {

// The number of elements of the stored value (0 when the store has none).
int storedElements(const CSettingValueStore& store, const std::string& group, const std::string& variable) {
  std::string value;
  if (!store.GetValue(group, variable, &value)) return 0;
  std::vector<std::string> parts;
  return toollib::MfpSplitComma(value, parts, false);
}

std::pair<std::string, std::string> splitAtColon(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return {std::string(), s};
  return {s.substr(0, colon), s.substr(colon + 1)};
}

}  // namespace

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    for (char c : fields[i]) {
      if (c == ',' || c == '\\') line += '\\';
      line += c;
    }
  }
  return line;
}

// --- common operations ---------------------------------------------------------

bool CMfpCompositeItem::begin(const std::string& line, std::vector<std::string>& f, size_t least, const char* type,
                              int firstId, int x, int y) {
  Definition = line;
  toollib::MfpSplitEscaped(line, f, false);
  firstId_ = firstId;
  y_ = y;
  NextId = firstId;
  Left = x;
  Bottom = y - 8;
  if (f.size() < least) return false;
  GroupName = f[0];
  VariableName = f[1];
  ControlType = type;
  return true;
}

int CMfpCompositeItem::handOn() {
  subs_.clear();
  NextId = firstId_;
  Bottom = y_ - context_.Gap();
  return 0;
}

void CMfpCompositeItem::stack(std::unique_ptr<CMfpItem> sub, const std::string& line, QWidget* parent, int& id,
                              int& x, int& y) {
  sub->Create(line, parent, id, x, y);
  id = sub->GetNextId();
  sub->GetNextPosition(x, y);
  subs_.push_back(std::move(sub));
}

bool CMfpCompositeItem::GetLabelRect(ItemRect& r) const {
  ItemRect all = kEmptyUnion;
  for (const auto& s : subs_) {
    ItemRect one;
    if (s->GetLabelRect(one)) Unite(all, one);
  }
  r = all;
  return true;
}

int CMfpCompositeItem::AlignInput(int x, const ItemRect& area) {
  int grown = 0;
  for (const auto& s : subs_) {
    if (grown) s->ShiftY(grown);
    grown += s->AlignInput(x, area);
  }
  return grown;
}

void CMfpCompositeItem::GetBoundingRect(ItemRect& r) const {
  r = kEmptyUnion;
  for (const auto& s : subs_) {
    ItemRect one;
    s->GetBoundingRect(one);
    Unite(r, one);
  }
}

void CMfpCompositeItem::ShiftX(int dx) {
  for (const auto& s : subs_) s->ShiftX(dx);
}

void CMfpCompositeItem::ShiftY(int dy) {
  for (const auto& s : subs_) s->ShiftY(dy);
  Bottom += dy;
}

void CMfpCompositeItem::Show(bool show) {
  for (const auto& s : subs_) s->Show(show);
}

bool CMfpCompositeItem::OwnsWindow(const QWidget* w) const {
  for (const auto& s : subs_)
    if (s->OwnsWindow(w)) return true;
  return false;
}

// --- COMBOBOX2, COMBOBOX3, RADIO2, RADIO3 --------------------------------------

int CMfpRowsItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  static const char* const kTypes[2][2] = {{"COMBOBOX2", "COMBOBOX3"}, {"RADIO2", "RADIO3"}};
  const char* type = kTypes[radio_ ? 1 : 0][perRow_ == 2 ? 0 : 1];
  std::vector<std::string> f;
  if (!begin(line, f, 2, type, firstId, x, y)) return handOn();
  EnableFlag = f.size() > 5 && f[5] == "TRUE";
  // One sub-line per choice of a row: label, right text, enable, count and entries.
  std::vector<std::string> lines;
  size_t at = 3;
  for (int c = 0; c < perRow_; ++c) {
    std::vector<std::string> sub = SubLineHead(f, type);
    if (!TakeCountedBlock(f, at, 4, sub)) return handOn();
    lines.push_back(JoinFields(sub));
  }
  rows_ = storedElements(context_.store, GroupName, VariableName);
  int id = firstId;
  for (int row = 0; row < rows_; ++row) {
    for (int c = 0; c < perRow_; ++c) {
      std::unique_ptr<CMfpItem> sub;
      if (radio_) sub = std::make_unique<CMfpRadioItem>(context_);
      else sub = std::make_unique<CMfpComboItem>(context_);
      stack(std::move(sub), lines[static_cast<size_t>(c)], parent, id, x, y);
    }
    if (row + 1 < rows_) y += 8;
  }
  NextId = id;
  Bottom = y - 8;
  return 1;
}

void CMfpRowsItem::SetValue(std::string_view value) {
  std::vector<std::string> elements;
  toollib::MfpSplitComma(ValueOrDefault(value), elements, false);
  // Radio rows without an element show their default choice; list rows
  // without one keep what they show.
  const size_t rows = static_cast<size_t>(rows_);
  for (size_t row = 0; row < rows && (radio_ || row < elements.size()); ++row) {
    const size_t base = row * static_cast<size_t>(perRow_);
    auto [first, rest] = splitAtColon(row < elements.size() ? elements[row] : std::string());
    subs_[base]->SetValue(first);
    if (perRow_ == 2) {
      subs_[base + 1]->SetValue(rest);
    } else {
      auto [second, third] = splitAtColon(rest);
      subs_[base + 1]->SetValue(second);
      subs_[base + 2]->SetValue(third);
    }
  }
}

bool CMfpRowsItem::GetValue(std::string& value) const {
  value.clear();
  // The last group's answer; without rows nothing is written back.
  bool enabled = false;
  for (size_t i = 0; i < subs_.size(); ++i) {
    std::string one;
    enabled = subs_[i]->GetValue(one);
    if (i) value += i % static_cast<size_t>(perRow_) ? ':' : ',';
    value += one;
  }
  return enabled;
}

// --- EDITX -------------------------------------------------------------------------

int CMfpEditXItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 4, "EDITX", firstId, x, y)) return handOn();
  const int most = std::max(FieldNumber(f, 3), 0);
  const int count = std::min(storedElements(context_.store, GroupName, VariableName), most);
  std::vector<std::string> lines;
  size_t at = 4;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> sub = SubLineHead(f, "EDIT");
    if (i == 0 && at + 2 < f.size()) EnableFlag = f[at + 2] == "TRUE";
    if (!TakeCountedBlock(f, at, 7, sub)) return handOn();
    lines.push_back(JoinFields(sub));
  }
  int id = firstId;
  for (const std::string& sub : lines) stack(std::make_unique<CMfpEditItem>(context_), sub, parent, id, x, y);
  NextId = id;
  Bottom = y - 8;
  return 1;
}

void CMfpEditXItem::SetValue(std::string_view value) {
  std::vector<std::string> elements;
  toollib::MfpSplitComma(ValueOrDefault(value), elements, false);
  for (size_t i = 0; i < elements.size() && i < subs_.size(); ++i) subs_[i]->SetValue(elements[i]);
}

bool CMfpEditXItem::GetValue(std::string& value) const {
  value.clear();
  // Without boxes there is nothing to write back: the stored value stays.
  bool enabled = false;
  for (size_t i = 0; i < subs_.size(); ++i) {
    std::string one;
    enabled = subs_[i]->GetValue(one);
    if (i) value += ',';
    value += one;
  }
  return enabled;
}

bool CMfpEditXItem::Validate() {
  for (const auto& s : subs_)
    if (!s->Validate()) return false;
  return true;
}

// --- EDIT_RADIO --------------------------------------------------------------------

int CMfpEditRadioItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 2, "EDIT_RADIO", firstId, x, y)) return handOn();
  EnableFlag = f.size() > 5 && f[5] == "TRUE";
  std::vector<std::string> edit = SubLineHead(f, "EDIT"), radio = SubLineHead(f, "RADIO");
  size_t at = 3;
  if (!TakeCountedBlock(f, at, 7, edit) || !TakeCountedBlock(f, at, 4, radio)) return handOn();
  int id = firstId;
  stack(std::make_unique<CMfpEditItem>(context_), JoinFields(edit), parent, id, x, y);
  stack(std::make_unique<CMfpRadioItem>(context_), JoinFields(radio), parent, id, x, y);
  NextId = id;
  Bottom = y - 8;
  return 1;
}

void CMfpEditRadioItem::SetValue(std::string_view value) {
  if (subs_.size() < 2) return;
  std::vector<std::string> elements;
  toollib::MfpSplitComma(ValueOrDefault(value), elements, false);
  if (!elements.empty()) subs_[0]->SetValue(elements[0]);
  if (elements.size() > 1) subs_[1]->SetValue(elements[1]);
}

bool CMfpEditRadioItem::GetValue(std::string& value) const {
  if (subs_.size() < 2) return false;
  std::string text, choice;
  const bool enabled = subs_[0]->GetValue(text);
  subs_[1]->GetValue(choice);
  value = text + "," + choice;
  return enabled;
}

bool CMfpEditRadioItem::Validate() { return subs_.empty() || subs_[0]->Validate(); }

// --- STATICX -----------------------------------------------------------------------

int CMfpStaticXItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 4, "STATICX", firstId, x, y)) return handOn();
  size_t rows = 0, widest = 0;
  std::string value;
  if (context_.store.GetValue(GroupName, VariableName, &value)) {
    std::vector<std::string> parts;
    toollib::MfpSplitSlash(value, parts, false);
    rows = std::min(parts.size(), static_cast<size_t>(std::max(FieldNumber(f, 3), 0)));
    // Columns of the code page: a double-byte character takes two.
    for (size_t i = 0; i < rows; ++i) widest = std::max(widest, toollib::MfpCodePageLength(parts[i]));
  }
  int id = firstId;
  int made = 1;
  for (size_t i = 0; i < rows; ++i) {
    // A caption and a right text per row; the rows made before a missing one stay.
    std::vector<std::string> sub = SubLineHead(f, "EDIT");
    if (!TakeFields(f, 4 + 2 * i, 2, sub)) {
      made = 0;
      break;
    }
    // Read-only, as wide as the longest element, no checks.
    sub.insert(sub.end(), {"FALSE", std::to_string(widest), "NORMAL", "NORMAL", "0"});
    stack(std::make_unique<CMfpEditItem>(context_), JoinFields(sub), parent, id, x, y);
  }
  NextId = id;
  Bottom = y - 8;
  return made;
}

void CMfpStaticXItem::SetValue(std::string_view value) {
  std::vector<std::string> parts;
  toollib::MfpSplitSlash(ValueOrDefault(value), parts, false);
  for (size_t i = 0; i < subs_.size(); ++i) subs_[i]->SetValue(i < parts.size() ? parts[i] : std::string());
}

}  // namespace prefs
