#pragma once
// The texts of the viewer's dialogs: the 25 dialog sections of the run
// mode's cfg file through the application's cfg texts, which the
// application hands over at start-up.  A key the section lacks (or no cfg
// texts at all) gives an empty text, and the lookup is noted so that tests
// can tell which keys the shipped files miss.  The message boxes the
// dialogs show go through the same texts.
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace zelmain {

class CZelCfgTexts;

// The dialog sections, by their numbers.
namespace dlgsec {
inline constexpr int Version = 0, Trash = 1, SelectPage = 2, AutoPager = 3, AutoSlant = 4, MedianFilter = 5,
                     Edge = 6, Contrast = 7, Color = 8, Mono = 9, Cmm = 10, AddPage = 11, InsertPage = 12,
                     SwitchPage = 13, DeletePage = 14, OcrBookmark = 15, Annotation = 16, Environment = 17,
                     LineStyleItems = 18, ArrowStyleItems = 19, DateStyleItems = 20, TextAlignItems = 21,
                     AnnotationCaption = 22, Bookmark = 23, File = 24;
}  // namespace dlgsec

// The cfg texts the dialogs read (not owned; null: every text is empty).
void SetDialogCfgTexts(CZelCfgTexts* texts);
CZelCfgTexts* DialogCfgTexts();

// The text of a key of a dialog section; "" when there is none.
std::string DialogText(int section, std::string_view key);
// Entry i (from 1) of a section, "" when there is none; the number of entries.
std::string DialogItemText(int section, int entry);
int DialogItemCount(int section);

// The keys asked for that gave no text ("<section number>/<key>"), in the
// order asked, each once; and forgetting them.
std::vector<std::string> MissingDialogKeys();
void ClearMissingDialogKeys();

// The error text of a key with a warning icon and OK (ShowErrorWarning), and
// a notice text with the caller's style: boxes captioned with the
// application name.  The button pressed; 0 without cfg texts.
int ShowDialogErrorWarning(std::string_view key);
int ShowDialogNoticeBox(std::string_view key, unsigned style);
// A box over a dialog with a text of its section, captioned with the
// section's "Caption".
int ShowDialogSectionBox(QWidget* owner, int section, std::string_view key, unsigned style);

}  // namespace zelmain
