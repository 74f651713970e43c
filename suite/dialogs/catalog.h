#pragma once
// The suite's dialogs, each made as its program opens it (its texts set,
// not yet shown): every file of this folder lists the dialogs of its
// programs with `const suite::Listed name{"Program/Dialog", maker}`; a
// dialog only its own modal call opens is listed with that call
// (`suite::Opens{...}`), and is checked from inside its loop; a window
// with several states (pages, tabs) is walked (`suite::Walks{...}`),
// checked in each.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace suite {

using DialogMaker = std::function<std::unique_ptr<QWidget>()>;

// Opens a dialog modally, as the program does; it returns once the
// dialog is closed.
struct Opens {
  std::function<void()> open;
};

// Checks a shown window in one of its states ("" for its first).
using Check = std::function<void(const std::string& state, QWidget& window)>;

// Opens a window, brings it into each of its states and checks it there.
struct Walks {
  std::function<void(const Check&)> walk;
};

struct CatalogEntry {
  std::string name;
  DialogMaker make;  // or
  std::function<void()> open;  // or
  std::function<void(const Check&)> walk;
};

const std::vector<CatalogEntry>& catalog();

// The twenty dialogs users meet most, by the names they are checked under
// ("Program/Dialog", "Program/Dialog/state" for a state of a walked one):
// their screenshots are kept a second time in dialogs/most_used, at both
// fonts, for people to look at.
const std::vector<std::string>& mostUsed();

struct Listed {
  Listed(std::string name, DialogMaker make);
  Listed(std::string name, Opens opens);
  Listed(std::string name, Walks walks);
};

}  // namespace suite
