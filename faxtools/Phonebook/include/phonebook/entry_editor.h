#pragma once
// The entry editor (frmPersonalData): one entry on two tab pages (the
// person with the kana reading and the fax options; the company data with
// the honorific), the boxes limited in ANSI bytes, the dial boxes guarded
// key by key, and OK: the texts trimmed and checked, then the entry
// stored (a new one numbered, in the open group).  OK without a change
// writes nothing.
#include <phonebook/entry_store.h>
#include <phonebook/labels.h>
#include <phonebook/settings.h>

#include <faxtools/dial_string.h>

#include <plat/ui/dialog.h>

namespace dispatcher {
class EntryBox;
}

namespace phonebook {

namespace entry {
inline constexpr int kTab = 1500;
inline constexpr int kText1 = 1010;   // Text1(0) to (3): name, kana, fax, extension fax
inline constexpr int kLabel1 = 1020;  // Label1(0) to (4)
inline constexpr int kOption1 = 1030; // Option1(0) to (3)
inline constexpr int kText2 = 1040;   // Text2(0) to (5): company, department, title, address, telephone, extension
inline constexpr int kLabel2 = 1050;  // Label2(0) to (5), (7)
inline constexpr int kCombo1 = 1060;  // the honorific
}  // namespace entry

class EntryEditor : public plat::ui::Dialog {
 public:
  EntryEditor(PhonebookState& state, const Labels& labels, QWidget* parent = nullptr);

  bool changed() const { return changed_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void showPage(int page);
  EntryFields fields() const;
  void setFields(const EntryFields& f);
  bool checkDialNumbers();
  bool checkRequiredFields(const EntryFields& f);
  void warn(int label, unsigned icon = 0x30);
  void moveFocus(int fromId);

  PhonebookState& state_;
  const Labels& labels_;
  dispatcher::EntryBox* boxes_[10] = {};  // Text1(0..3), Text2(0..5)
  dispatcher::DialInputGuard guards_[4];
  bool loading_ = true;
  bool changed_ = false;
};

}  // namespace phonebook
