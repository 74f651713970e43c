// Dialog texts from the cfg file's dialog sections.
#include "dialog_texts.h"

#include <plat/ui/message_box.h>

#include <algorithm>
#include <mutex>

#include "cfg_texts.h"

namespace zelmain {

namespace dialog_texts {

// Answers the dialogs' text requests from one shared CZelCfgTexts and keeps a list of the requests
// that failed. Each function tests the pointer itself, so calls made before SetDialogCfgTexts give
// empty texts and zero counts. The list has its own lock, but the pointer is read without one and
// should be set before other threads ask for texts.
CZelCfgTexts* current = nullptr;
std::mutex missingLock;
std::vector<std::string> missing;

// Section 6 with key "OkButton" is noted as "6/OkButton", and an empty section as "6/".
void noteMissing(int section, std::string_view key) {
  std::string name = std::to_string(section) + "/" + std::string(key);
  std::lock_guard<std::mutex> hold(missingLock);
  if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(std::move(name));
}

}  // namespace dialog_texts

void SetDialogCfgTexts(CZelCfgTexts* texts) { dialog_texts::current = texts; }
CZelCfgTexts* DialogCfgTexts() { return dialog_texts::current; }

std::string DialogText(int section, std::string_view key) {
  const char* text = dialog_texts::current ? dialog_texts::current->GetDialogText(section, key) : nullptr;
  // Only a null counts as a failed lookup; a key that is present with an empty text is not noted.
  if (text) return text;
  dialog_texts::noteMissing(section, key);
  return {};
}

// A failed entry lookup leaves no note; DialogItemCount notes the section as a whole.
std::string DialogItemText(int section, int entry) {
  const char* text = dialog_texts::current ? dialog_texts::current->GetDialogItemText(section, entry) : nullptr;
  return text ? text : "";
}

int DialogItemCount(int section) {
  const int count = dialog_texts::current ? dialog_texts::current->GetDialogItemCount(section) : 0;
  if (count == 0) dialog_texts::noteMissing(section, "");
  return count;
}

std::vector<std::string> MissingDialogKeys() {
  std::lock_guard<std::mutex> hold(dialog_texts::missingLock);
  return dialog_texts::missing;
}

void ClearMissingDialogKeys() {
  std::lock_guard<std::mutex> hold(dialog_texts::missingLock);
  dialog_texts::missing.clear();
}

int ShowDialogErrorWarning(std::string_view key) {
  return dialog_texts::current ? dialog_texts::current->ShowErrorWarning(key) : 0;
}

int ShowDialogNoticeBox(std::string_view key, unsigned style) {
  return dialog_texts::current ? dialog_texts::current->ShowNoticeBox(key, style) : 0;
}

// Unlike the two boxes above, this one appears even without cfg texts, then with empty text and
// caption.
int ShowDialogSectionBox(QWidget* owner, int section, std::string_view key, unsigned style) {
  return plat::ui::messageBox(owner, DialogText(section, key), DialogText(section, "Caption"), style);
}

}  // namespace zelmain
