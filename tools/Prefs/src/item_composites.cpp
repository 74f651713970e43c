// The composite items: rows of lists (COMBOBOX2, COMBOBOX3), stacked edit
// boxes (EDITX) and an edit with radio buttons (EDIT_RADIO), each made of
// simple sub-items built from sub-lines of its own line.
#include <prefs/item_controls.h>
#include <prefs/item_kinds.h>
#include <prefs/setting_store.h>
#include <toollib/cfg_text.h>

#include <cstdlib>

namespace prefs {

namespace {

int number(const std::vector<std::string>& f, size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : 0; }

// Fields [from, from + count) appended to `out`; false when the line ends first.
bool takeFields(const std::vector<std::string>& f, size_t from, long long count, std::vector<std::string>& out) {
  if (count < 0) count = 0;
  if (from + static_cast<size_t>(count) > f.size()) return false;
  out.insert(out.end(), f.begin() + static_cast<long>(from), f.begin() + static_cast<long>(from + count));
  return true;
}

// The head of every sub-line: group, variable and the sub-items' type.
std::vector<std::string> head(const std::vector<std::string>& f, const char* type) { return {f[0], f[1], type}; }

// The number of elements of the stored value (0 when the store has none).
int storedElements(const CSettingValueStore& store, const std::string& group, const std::string& variable) {
  std::string value;
  if (!store.GetValue(group, variable, &value)) return 0;
  std::vector<std::string> parts;
  return toollib::MfpSplitComma(value, parts, false);
}

std::pair<std::string, std::string> splitAtColon(const std::string& s, bool wholeToSecond) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return wholeToSecond ? std::pair{std::string(), s} : std::pair{s, std::string()};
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
  NextId = firstId;
  Left = x;
  Bottom = y - 8;
  if (f.size() < least) return false;
  GroupName = f[0];
  VariableName = f[1];
  ControlType = type;
  return true;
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

// --- COMBOBOX2, COMBOBOX3 ------------------------------------------------------

int CMfpComboRowsItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 2, choices_ == 2 ? "COMBOBOX2" : "COMBOBOX3", firstId, x, y)) return 0;
  EnableFlag = f.size() > 5 && f[5] == "TRUE";
  // One sub-line per choice: label, right text, enable, count and entries.
  std::vector<std::string> lines;
  size_t at = 3;
  for (int c = 0; c < choices_; ++c) {
    std::vector<std::string> sub = head(f, ControlType.c_str());
    if (!takeFields(f, at, 4, sub) || !takeFields(f, at + 4, number(f, at + 3), sub)) return 0;
    at += 4 + static_cast<size_t>(std::max(number(f, at + 3), 0));
    lines.push_back(JoinFields(sub));
  }
  rows_ = storedElements(context_.store, GroupName, VariableName);
  int id = firstId;
  for (int row = 0; row < rows_; ++row) {
    for (int c = 0; c < choices_; ++c)
      stack(std::make_unique<CMfpComboItem>(context_), lines[static_cast<size_t>(c)], parent, id, x, y);
    if (row + 1 < rows_) y += 8;
  }
  NextId = id;
  Bottom = y - 8;
  return 1;
}

void CMfpComboRowsItem::SetValue(std::string_view value) {
  std::vector<std::string> elements;
  toollib::MfpSplitComma(ValueOrDefault(value), elements, false);
  // Rows without an element keep what they show.
  for (size_t row = 0; row < elements.size() && row < static_cast<size_t>(rows_); ++row) {
    const size_t base = row * static_cast<size_t>(choices_);
    auto [first, rest] = splitAtColon(elements[row], true);
    subs_[base]->SetValue(first);
    if (choices_ == 2) {
      subs_[base + 1]->SetValue(rest);
    } else {
      auto [second, third] = splitAtColon(rest, true);
      subs_[base + 1]->SetValue(second);
      subs_[base + 2]->SetValue(third);
    }
  }
}

bool CMfpComboRowsItem::GetValue(std::string& value) const {
  value.clear();
  bool enabled = false;
  for (size_t i = 0; i < subs_.size(); ++i) {
    std::string one;
    enabled = subs_[i]->GetValue(one);
    if (i) value += i % static_cast<size_t>(choices_) ? ':' : ',';
    value += one;
  }
  return enabled;
}

// --- EDITX -------------------------------------------------------------------------

int CMfpEditXItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  std::vector<std::string> f;
  if (!begin(line, f, 4, "EDITX", firstId, x, y)) return 0;
  const int most = std::max(number(f, 3), 0);
  const int count = std::min(storedElements(context_.store, GroupName, VariableName), most);
  std::vector<std::string> lines;
  size_t at = 4;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> sub = head(f, "EDIT");
    if (!takeFields(f, at, 7, sub) || !takeFields(f, at + 7, number(f, at + 6), sub)) return 0;
    if (i == 0) EnableFlag = f[at + 2] == "TRUE";
    at += 7 + static_cast<size_t>(std::max(number(f, at + 6), 0));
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
  if (!begin(line, f, 2, "EDIT_RADIO", firstId, x, y)) return 0;
  EnableFlag = f.size() > 5 && f[5] == "TRUE";
  std::vector<std::string> edit = head(f, "EDIT"), radio = head(f, "RADIO");
  const size_t a = 10 + static_cast<size_t>(std::max(number(f, 9), 0));
  if (!takeFields(f, 3, 7, edit) || !takeFields(f, 10, number(f, 9), edit) || !takeFields(f, a, 4, radio) ||
      !takeFields(f, a + 4, number(f, a + 3), radio))
    return 0;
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

}  // namespace prefs
