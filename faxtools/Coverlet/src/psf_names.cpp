// The section and key names of the cover-sheet file, in one table that the
// designer's labels and the renderers' string lookup both serve.
#include <coverlet/cover_sheet.h>

#include <algorithm>

namespace coverlet {

namespace {

// Pairs a label number with its name. The name is a view onto a string literal, so it stays valid
// for the whole run.
struct LabelledName {
  int label;
  std::string_view name;
};

// The order is free because psfName searches by label, and gaps such as 427 do no harm. The block
// 601 to 608 must stay unbroken, though: datePart(i) adds i to 601, so datePart(4) is
// DATESTYLE1FMT. Being constexpr, the table is ready before the key constants are filled at
// start-up.
constexpr LabelledName kPsfNames[] = {
    {401, "H_SEL"},        {402, "S_SEL"},        {403, "DATESEL"},       {404, "FREESEL"},
    {405, "LINE"},         {406, "IMAGE"},        {407, "TOP"},           {408, "LEFT"},
    {409, "WIDTH"},        {410, "HEIGHT"},       {411, "STYLE"},         {412, "FONTNAME"},
    {413, "FONTSIZE"},     {414, "FONTITALIC"},   {415, "FONTBOLD"},      {416, "FONTUNDER"},
    {417, "FONTST"},       {418, "DATESTYLE"},    {419, "TEXT"},          {420, "BMFILE"},
    {421, "SX"},           {422, "EX"},           {423, "SY"},            {424, "EY"},
    {425, "TEXT_C"},       {426, "COMMENT"},      {428, "SUBJECT"},       {601, "DATESTYLE1ST"},
    {602, "DATESTYLE2ST"}, {603, "DATESTYLE3ST"}, {604, "DATESTYLE4ST"},  {605, "DATESTYLE1FMT"},
    {606, "DATESTYLE2FMT"}, {607, "DATESTYLE3FMT"}, {608, "DATESTYLESTART"},
};

// The index is the numeric value of Paper, so the rows must keep that order.
constexpr PageSize kDesignerPages[] = {{1728, 2340}, {2048, 2780}, {1728, 2232}, {1728, 2848}};

}  // namespace

// An unknown label gives an empty view, not an error.
std::string_view psfName(int label) {
  auto it = std::find_if(std::begin(kPsfNames), std::end(kPsfNames),
                         [label](const LabelledName& n) { return n.label == label; });
  return it == std::end(kPsfNames) ? std::string_view() : it->name;
}

// The mask keeps the index inside the four rows: a value of 5 would pick row 1.
PageSize designerPage(Paper paper) { return kDesignerPages[static_cast<size_t>(paper) & 3]; }

const char* describe(WriteStatus status) {
  switch (status) {
    case WriteStatus::Ok: return "written";
    case WriteStatus::TooManyItems: return "more frames of a kind than a cover sheet holds";
    case WriteStatus::CannotReplace: return "the old cover sheet cannot be replaced";
    case WriteStatus::CannotWrite: return "the cover sheet cannot be written";
  }
  // Reached for a value outside the enumerators; without a default case the compiler can still
  // warn of a new one.
  return "unknown";
}

const char* describe(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok: return "read";
    case ReadStatus::NotFound: return "the cover sheet cannot be read";
    case ReadStatus::NoSize: return "the file holds no cover sheet";
  }
  return "unknown";
}

}  // namespace coverlet
