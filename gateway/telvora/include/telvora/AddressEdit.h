#pragma once
// CAddressEdit: a recipient field (TO, CC or BCC) in a rich-text edit.  The
// user types names separated by ";"; behind the field stands its list of
// RecipientEntry records, kept by the application so that it outlives the
// control.  Resolved entries are shown underlined; Check Names resolves
// the typed names against the address books through the mail service.
//
// A long field is held as several paragraphs: when the field is written,
// the "; " spaces at which its lines wrap (every few dozen lines) become
// paragraph breaks marked as such, so that a key relays out one paragraph
// instead of every name.  A marked break counts as the space it stands for
// in the text, the positions, copies and drags.  After an edit or a change
// of width, a break where the line would no longer wrap as one paragraph
// becomes the space again, so the field looks as one paragraph would.
// Undo and redo take back and bring back a typed run in one step, as in a
// field without breaks.
#include <plat/message.h>
#include <plat/ui/popup_menu.h>
#include <telvora/Recipients.h>

#include <QMimeData>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CVornMapi;
class QTextBlock;

namespace telvora {

// The field's context menu commands.
namespace cmd {
inline constexpr int kCheckNames = 32771;
inline constexpr int kProperties = 32772;
inline constexpr int kCut = 57635;
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
inline constexpr int kClear = 57632;
inline constexpr int kSelectAll = 57642;
}  // namespace cmd

// Shows the properties of an auto-dial recipient (set by the auto-dial book).
using AutoDialPropertiesHook = std::function<void(const AutoDialRecipient&)>;

class CAddressEdit : public QTextEdit {
 public:
  // `fieldIndex` 1 TO, 2 CC, 3 BCC; `entries` the application's list of
  // that field; `service` resolves names (may be null: nothing resolves).
  CAddressEdit(int fieldIndex, RecipientList& entries, CVornMapi* service, QWidget* parent = nullptr);
  ~CAddressEdit() override;

  int FieldIndex() const { return fieldIndex_; }
  RecipientList& Entries() { return entries_; }
  std::string Text() const;

  // Brings the list in step with the text and rewrites the field.
  void SyncEntries();
  // Reconciles, resolves every unresolved name, rewrites the field and
  // reports the names that failed (they leave the field and the list).
  void CheckNames();
  // Appends a text at the end, underlined or not.
  void AppendText(const std::string& text, bool underlined);
  // The field's length in the units of FieldLength, without reading its text.
  int32_t Length() const;
  // Appends made while one lives are laid out once, when the last ends,
  // instead of the whole field after each (which made filling a field with
  // many names take time that grew with their square).  Nothing that shows
  // a window may run while one lives.
  class AppendBatch {
   public:
    explicit AppendBatch(CAddressEdit& field);
    ~AppendBatch();
    AppendBatch(const AppendBatch&) = delete;
    AppendBatch& operator=(const AppendBatch&) = delete;

   private:
    CAddressEdit& field_;
    QTextCursor cursor_;
  };
  // Empties the field without touching the list.
  void ClearField();
  void ShowProperties();
  void SelectEntryAtCaret();

  bool Modified() const;
  void SetModified(bool on);

  // The context menu with its enable rules, and a command of it.
  std::vector<plat::ui::MenuItem> ContextMenuItems() const;
  void RunCommand(int command);

  static void SetAutoDialPropertiesHook(AutoDialPropertiesHook hook);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void hideSelection();
  // The field's text with the marked breaks read as spaces.
  QString plainText() const;
  // Turns wrapped "; " spaces of long paragraphs, those from the paragraph
  // of `from` through that of `to`, into marked breaks.
  void breakLongParagraphs(int from = 0, int to = INT_MAX);
  // After a move of breaks that began at the undo mark `mark`.
  void movedBreaks(int mark);
  // Forgets what is noted of steps that end after the undo mark `mark`.
  void dropStepsAfter(int mark);
  // Turns the marked breaks from the paragraph of `from` on, through `to`
  // and on while one is turned, back into spaces where the line would not
  // wrap there; then breaks the grown paragraphs anew.  Stops before a
  // paragraph for which `later` is true and returns its position (-1 when
  // it went to the end).
  int rejoinUnwrappedBreaks(int from, int to, const std::function<bool(const QTextBlock&)>& later);
  // The same for what shows in the field now, the rest a few paragraphs at
  // a time from the event loop.
  void rejoinNowAndLater(int from, int to);
  void rejoinPending();
  // Has the breaks from the paragraph of `from` through `to` looked at
  // from the event loop.
  void checkLater(int from, int to);
  // The first and last positions the field shows.
  std::pair<int, int> shownRange() const;
  // The same for the text changed since the last call, by the user's edit
  // or by an undo or redo.
  void rejoinAfterEdit(bool userEdit = true);
  void insertLines(const QString& text);
  void undoEdit();
  void redoEdit();
  // A typed character `e` going in at `at` in `format`.
  void typeCharacter(QKeyEvent* e, int at, const QTextCharFormat& format);
  int selectionStart() const;

  int fieldIndex_;
  // Open batches of appends, the field's modified mark before the first,
  // and the format of the last text they appended.
  int batches_ = 0;
  bool batchModified_ = false;
  bool batchAppended_ = false;
  QTextCharFormat batchFormat_;
  // The text changed by edits not yet looked at, and whether the field
  // itself is moving its breaks (which is not an edit).
  int changedFrom_ = INT_MAX;
  int changedTo_ = -1;
  bool movingBreaks_ = false;
  // The breaks still to be looked at (-1: none), and when.
  int pendingFrom_ = -1;
  int pendingTo_ = -1;
  QTimer pendingCheck_;
  int laidOutWidth_ = -1;
  // Runs of typed characters, each the undo marks before its first and after
  // its last character, oldest first; where the newest ended, in what format.
  std::vector<std::pair<int, int>> typedRuns_;
  int typedAt_ = -1;
  QTextCharFormat typedFormat_;
  // The undo mark after each edit of the user's, and the caret it left.
  std::vector<std::pair<int, int>> carets_;
  RecipientList& entries_;
  CVornMapi* service_;
  plat::message::HWND hwnd_ = 0;
};

}  // namespace telvora
