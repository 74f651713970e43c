// The common item record, its parse of a CONTROL line, and the slot's factory.
#include <prefs/item_kinds.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_item.h>
#include <toollib/cfg_text.h>

#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace prefs {

void Unite(ItemRect& into, const ItemRect& r) {
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

// Right and bottom lie one past the last pixel: x 10 with width 30 gives right 40, where
// QRect::right() would give 39. So right minus left is the width. A null widget gives kEmptyUnion.
ItemRect RectOf(const QWidget* w) {
  if (!w) return kEmptyUnion;
  const QRect g = w->geometry();
  return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

CMfpItem::~CMfpItem() = default;

void CMfpItem::SetDefinition(std::string line) {
  Definition = std::move(line);
  Parse();
}

void CMfpItem::Parse() {
  std::vector<std::string> f;
  // A definition that yields no fields ends here and leaves the members as they were.
  if (toollib::MfpSplitEscaped(Definition, f, true) == 0) return;
  // A field the line does not have, or one that does not start with a number, counts as 0.
  auto number = [&f](size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : 0; };
  // These two kinds have no group and variable in front: field 0 is the kind and field 1 the text.
  // "GROUPBOX,Paper,3" gives LeftText "Paper" and GroupItemCount 3.
  if (f[0] == "STATIC" || f[0] == "GROUPBOX") {
    GroupName.clear();
    VariableName.clear();
    ControlType = f[0];
    if (f.size() > 1) LeftText = f[1];
    if (f[0] == "GROUPBOX") GroupItemCount = number(2);
    return;
  }
  // Other lines start with these five texts in this order. A shorter line fills the ones it has
  // and leaves the rest alone.
  std::string* const heads[] = {&GroupName, &VariableName, &ControlType, &LeftText, &RightText};
  for (size_t i = 0; i < 5; ++i) {
    if (i >= f.size()) return;
    *heads[i] = f[i];
  }
  if (f.size() < 6) return;
  EnableFlag = f[5] == "TRUE";
  if (f.size() < 7) return;
  // `count` fields from `from` on, fewer when the line ends first.
  auto take = [&f](size_t from, int count) {
    std::vector<std::string> out;
    // The count comes from the line, so a negative one is raised to 0 before the cast, which would
    // turn it into a huge limit.
    for (size_t i = from; i < f.size() && out.size() < static_cast<size_t>(std::max(count, 0)); ++i)
      out.push_back(f[i]);
    return out;
  };
  const std::string& t = ControlType;
  if (t == "EDIT") {
    CharCount = number(6);
    if (f.size() > 7) CharType = f[7];
    if (f.size() > 8) DisplayType = f[8];
    CheckCount = number(9);
    CheckItems = take(10, CheckCount);
  } else if (t == "COMBOBOX" || t == "RADIO" || t == "COMBOBOX2" || t == "RADIO2" || t == "COMBOBOX3" ||
             t == "RADIO3") {
    ItemCount = number(6);
    // With a count of 2 in field 6 the entries are fields 7 and 8. Text and value are pushed
    // together, so both lists share one index.
    for (const std::string& entry : take(7, ItemCount)) {
      std::string text, value;
      ItemDefinition::SplitListEntry(entry, text, value);
      ItemTexts.push_back(std::move(text));
      ItemValues.push_back(std::move(value));
    }
  } else if (t == "SPIN") {
    CharCount = number(6);
    if (f.size() > 7) MinValue = f[7];
    if (f.size() > 8) MaxValue = f[8];
    if (f.size() > 9) SkipValue = f[9];
    CheckCount = number(10);
    CheckItems = take(11, CheckCount);
  }
}

void CMfpItem::GetNextPosition(int& x, int& y) const {
  x = Left;
  y = Bottom + context_.Gap();
}

bool CMfpItem::GetKey(std::string& group, std::string& variable) const {
  group = GroupName;
  variable = VariableName;
  return true;
}

// Emptiness is the test, so a setting stored as an empty text shows its default as well.
std::string CMfpItem::ValueOrDefault(std::string_view value) const {
  std::string shown(value);
  if (shown.empty()) context_.setting.GetDefaultValue(GroupName, VariableName, shown);
  return shown;
}

namespace {

template <class Kind>
std::unique_ptr<CMfpItem> make(const ItemContext& c) {
  return std::make_unique<Kind>(c);
}
// Fixing the row layout as template arguments gives each variant the same plain signature, so that
// it fits the table beside make.
template <int PerRow, bool Radio>
std::unique_ptr<CMfpItem> makeRows(const ItemContext& c) {
  return std::make_unique<CMfpRowsItem>(c, PerRow, Radio);
}

struct Kind {
  const char* type;
  ItemMaker make;
};

// In the order the factory tests them.
constexpr Kind kKinds[] = {
    {"STATIC", make<CMfpStaticItem>},           {"GROUPBOX", make<CMfpGroupBoxItem>},
    {"EDIT", make<CMfpEditItem>},               {"COMBOBOX", make<CMfpComboItem>},
    {"RADIO", make<CMfpRadioItem>},             {"SPIN", make<CMfpSpinItem>},
    {"RADIO2", makeRows<2, true>},              {"COMBOBOX2", makeRows<2, false>},
    {"RADIO3", makeRows<3, true>},              {"COMBOBOX3", makeRows<3, false>},
    {"RADIO_EDIT2", make<CMfpRadioEdit2Item>},  {"EDIT_RADIO", make<CMfpEditRadioItem>},
    {"STATICX", make<CMfpStaticXItem>},         {"EDITX", make<CMfpEditXItem>},
    {"RADIO_MULTI", make<CMfpRadioMultiItem>},
};

}  // namespace

std::unique_ptr<CMfpItem> MakeItem(std::string_view controlType, const ItemContext& context) {
  for (const Kind& k : kKinds)
    if (controlType == k.type) return k.make(context);
  return nullptr;
}

// The class must be known before the item exists, so the kind is cut from the raw line here:
// "G,V,EDIT,..." gives EDIT. A result of 0 means too few commas. A result of 1 does not promise an
// item, since an unknown kind leaves the slot empty.
int CMfpItemSlot::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  item_.reset();
  const size_t first = line.find(',');
  if (first == std::string::npos) return 0;
  // The raw texts, neither trimmed nor unescaped.
  const std::string_view head = std::string_view(line).substr(0, first);
  std::string_view type = head;
  if (head != "STATIC" && head != "GROUPBOX") {
    const size_t second = line.find(',', first + 1);
    if (second == std::string::npos) return 0;
    const size_t third = line.find(',', second + 1);
    // Without a third comma the kind stays empty, which matches no table entry.
    type = third == std::string::npos ? std::string_view() : std::string_view(line).substr(second + 1, third - second - 1);
  }
  item_ = MakeItem(type, context_);
  if (item_) item_->Create(line, parent, firstId, x, y);
  return 1;
}

// An empty slot leaves x and y untouched, so the caller's position stands.
void CMfpItemSlot::GetNextPosition(int& x, int& y) const {
  if (item_) item_->GetNextPosition(x, y);
}

void CMfpItemSlot::GetBoundingRect(ItemRect& r) const {
  if (item_) item_->GetBoundingRect(r);
  else r = kEmptyUnion;
}

}  // namespace prefs
