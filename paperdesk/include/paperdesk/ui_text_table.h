#pragma once
// UITextTable: the texts of a window, dialog or area, held in string
// members of its owner and filled once in the owner's constructor from its
// section of Paperdesk.cfg, with an English default for every key (a
// default of one blank stands for "no text").  A changed file applies to
// windows built afterwards.
#include <paperdesk/app.h>

#include <string>

namespace paperdesk {

template <class Owner>
struct UIText {
  const char* section;
  const char* key;
  const char* def;
  std::string Owner::*member;
};

// One lookup per text, in table order; the default stays for a missing key
// and an empty value reads as empty.
template <class Owner, size_t N>
void fillTexts(Owner& owner, const UIText<Owner> (&table)[N],
               const std::string& path = CPaperdeskApp::current().GetConfigFilePath()) {
  for (const UIText<Owner>& t : table) CPaperdeskApp::GetConfigString(t.section, t.key, t.def, owner.*t.member, path);
}

}  // namespace paperdesk
