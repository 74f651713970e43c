// A cover-sheet file read once and looked up with the profile rules.
#include <coverlet/psf_lookup.h>

#include <plat/profile.h>
#include <plat/text.h>

namespace coverlet {

namespace {

std::string foldPsfName(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

PsfLookup::PsfLookup(std::string_view text) {
  for (plat::profile::Section& s : plat::profile::parse(text)) {
    auto [at, isNew] = sections_.try_emplace(foldPsfName(s.name));
    if (!isNew) continue;  // a later section of the same name is never looked at
    auto& keys = at->second;
    // A line without "=" is a key with an empty value, as the profile
    // functions read it.
    for (plat::profile::Entry& e : s.entries)
      keys.try_emplace(foldPsfName(e.key), e.hasValue ? std::string(plat::profile::unquote(e.value)) : std::string());
  }
}

const std::string* PsfLookup::find(std::string_view section, std::string_view key) const {
  auto s = sections_.find(foldPsfName(section));
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(foldPsfName(key));
  return k == s->second.end() ? nullptr : &k->second;
}

size_t PsfLookup::keyCount(std::string_view section) const {
  auto s = sections_.find(foldPsfName(section));
  return s == sections_.end() ? 0 : s->second.size();
}

std::string PsfLookup::text(std::string_view section, std::string_view key, std::string_view def,
                            size_t size) const {
  const std::string* v = find(section, key);
  std::string_view t = v ? std::string_view(*v) : def;
  if (!v)
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (size == 0) return {};
  // A character that would not fit whole is left out, as the profile
  // reader leaves it out: half of one would corrupt the text written back.
  if (t.size() > size - 1) t = plat::text::cutAtBoundary(t, size - 1);
  t = t.substr(0, t.find('\0'));  // the caller's buffer ends at a zero byte
  return std::string(plat::text::trim(t));
}

int32_t PsfLookup::number(std::string_view section, std::string_view key, int32_t def) const {
  const std::string* v = find(section, key);
  if (!v || v->empty()) return def;
  return plat::profile::parseInt(*v).value_or(0);
}

}  // namespace coverlet
