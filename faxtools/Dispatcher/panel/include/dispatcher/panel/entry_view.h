#pragma once
// frmPersonal: a borderless window shown like a tool tip with the details
// of one phone-book entry, opened at a screen position in twips.
#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;

namespace dispatcher {

class Messages;

class EntryView : public QWidget {
 public:
  // Reads the entry of `entryId` from `database`; when the database cannot
  // be read it shows Message11 and Message24 and stays empty.
  EntryView(const std::string& database, int64_t entryId, const Messages& messages, QWidget* parent = nullptr);
  // PlaceWindow: the window's top left at the position (twips on the screen).
  void placeAt(double leftTwips, double topTwips);
  std::string text() const;

 private:
  QLabel* label_;
};

}  // namespace dispatcher
