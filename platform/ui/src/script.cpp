#include <plat/ui/application.h>
#include <plat/ui/dialog.h>
#include <plat/ui/message_box.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "script_internal.h"

namespace plat::ui::script {

namespace {

struct Answer {
  Kind kind = Kind::MessageBox;
  bool show = false;
  int result = 0;
  std::optional<std::string> path;
  std::vector<std::string> paths;
  int filterIndex = 0;
  std::optional<FontChoice> font;
  std::optional<PrintChoice> print;
  std::string expect;
};

// A function that drives the next dialog with a title.
struct DialogAnswer {
  std::string title;
  std::function<void(DialogDriver&)> drive;
};

struct Shared {
  std::mutex mutex;
  int scripts = 0;
  std::deque<Answer> answers;
  std::deque<DialogAnswer> dialogs;
  std::vector<Asked> asked;
  std::function<void(const std::string&)> failure;
  bool noDisplay = false;  // the toolkit runs off screen because no display is named
  // The last box or dialog asked about has its own record: what the caller
  // adds to asked.back() then belongs to it, not to an earlier one.
  bool lastRecorded = false;
};

Shared& shared() {
  static Shared s;
  return s;
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::MessageBox: return "message box";
    case Kind::OpenFile: return "open-file dialog";
    case Kind::SaveFile: return "save-file dialog";
    case Kind::Folder: return "folder dialog";
    case Kind::Font: return "font dialog";
    case Kind::Print: return "print dialog";
    case Kind::List: return "list dialog";
    case Kind::Dialog: return "dialog";
  }
  return "dialog";
}

Script& add(Script& s, Answer a) {
  std::lock_guard lock(shared().mutex);
  shared().answers.push_back(std::move(a));
  return s;
}

Answer pathAnswer(Kind kind, std::optional<std::string> path) {
  Answer a;
  a.kind = kind;
  a.path = std::move(path);
  return a;
}

}  // namespace

int cancelResult(unsigned style) {
  switch (style & 0xF) {
    case mb::Ok: return id::Ok;
    case mb::YesNo: return id::No;
    case mb::AbortRetryIgnore: return id::Abort;
    default: return id::Cancel;
  }
}

Script::Script() {
  std::lock_guard lock(shared().mutex);
  if (shared().scripts++ == 0) {
    shared().answers.clear();
    shared().dialogs.clear();
    shared().asked.clear();
    shared().lastRecorded = false;
  }
}

Script::~Script() {
  std::lock_guard lock(shared().mutex);
  --shared().scripts;
}

Script& Script::messageBox(int result, std::string expect) {
  Answer a;
  a.kind = Kind::MessageBox;
  a.result = result;
  a.expect = std::move(expect);
  return add(*this, std::move(a));
}

Script& Script::openFile(std::optional<std::string> path) {
  return add(*this, pathAnswer(Kind::OpenFile, std::move(path)));
}

Script& Script::saveFile(std::optional<std::string> path) {
  return add(*this, pathAnswer(Kind::SaveFile, std::move(path)));
}

Script& Script::openFiles(std::vector<std::string> paths, int filterIndex) {
  Answer a = pathAnswer(Kind::OpenFile, paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
  a.paths = std::move(paths);
  a.filterIndex = filterIndex;
  return add(*this, std::move(a));
}

Script& Script::saveFile(std::string path, int filterIndex) {
  Answer a = pathAnswer(Kind::SaveFile, path);
  a.paths = {std::move(path)};
  a.filterIndex = filterIndex;
  return add(*this, std::move(a));
}

Script& Script::folder(std::optional<std::string> path) {
  return add(*this, pathAnswer(Kind::Folder, std::move(path)));
}

Script& Script::font(std::optional<FontChoice> choice) {
  Answer a;
  a.kind = Kind::Font;
  a.font = std::move(choice);
  return add(*this, std::move(a));
}

Script& Script::print(std::optional<PrintChoice> choice) {
  Answer a;
  a.kind = Kind::Print;
  a.print = std::move(choice);
  return add(*this, std::move(a));
}

Script& Script::listItem(std::optional<std::string> item) {
  return add(*this, pathAnswer(Kind::List, std::move(item)));
}

Script& Script::show() {
  Answer a;
  a.show = true;
  return add(*this, std::move(a));
}

Script& Script::dialog(std::string title, std::function<void(DialogDriver&)> drive) {
  std::lock_guard lock(shared().mutex);
  shared().dialogs.push_back(DialogAnswer{std::move(title), std::move(drive)});
  return *this;
}

std::vector<Asked> Script::asked() const {
  std::lock_guard lock(shared().mutex);
  return shared().asked;
}

size_t Script::unanswered() const {
  std::lock_guard lock(shared().mutex);
  return shared().answers.size() + shared().dialogs.size();
}

void setFailureHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(shared().mutex);
  shared().failure = std::move(handler);
}

bool active() {
  std::lock_guard lock(shared().mutex);
  return shared().scripts > 0;
}

namespace {

// A box no one can answer tells its caption and text on stderr, at once:
// the program may end right after it.
void tellStderr(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "%s: %s\n", std::string(caption).c_str(), std::string(text).c_str());
  std::fflush(stderr);
}

}  // namespace

bool noOneToAnswer(std::string_view caption, std::string_view text) {
  if (!Application::endForced()) return false;
  tellStderr(caption, text);
  return true;
}

namespace detail {

void tellEnded(const QString& title, const char* what) {
  const std::string named = title.isEmpty() ? std::string("a dialog") : "\"" + title.toStdString() + "\"";
  std::fprintf(stderr, "The session ends: %s is %s.\n", named.c_str(), what);
  std::fflush(stderr);
}

bool noOneToOpenFor(const QString& title) {
  if (!Application::endForced()) return false;
  tellEnded(title, "not opened");
  return true;
}

void cancelOpenDialogs(const QWidget* keep) {
  std::vector<const QWidget*> tried;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    // The main window stays for its own close; a window that neither
    // cancel ended (not a dialog) is left as it is.
    if (modal == keep || std::find(tried.begin(), tried.end(), modal) != tried.end()) return;
    tried.push_back(modal);
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) return;
    tellEnded(dialog->windowTitle(), "cancelled");
    dialog->reject();
    if (!dialog->isVisible()) continue;
    if (auto* own = dynamic_cast<Dialog*>(dialog)) own->EndDialog(IDCANCEL);
    else dialog->done(QDialog::Rejected);
  }
}

void setNoDisplay(bool none) {
  std::lock_guard lock(shared().mutex);
  shared().noDisplay = none;
}

void fail(const std::string& what) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(shared().mutex);
    handler = shared().failure;
  }
  if (handler) {
    handler(what);
    return;
  }
  std::fprintf(stderr, "plat::ui::script: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

Decision ask(Kind kind, std::string_view caption, std::string_view text, unsigned style, bool offscreen,
             int filterIndex) {
  Decision d;
  d.result = cancelResult(style);
  {
    std::lock_guard lock(shared().mutex);
    shared().lastRecorded = false;
  }
  if (noOneToAnswer(caption, text)) return d;
  std::string problem;
  {
    std::lock_guard lock(shared().mutex);
    Shared& s = shared();
    if (s.scripts == 0 && !offscreen) {
      d.showForReal = true;
      return d;
    }
    Asked rec;
    rec.kind = kind;
    rec.caption = caption;
    rec.text = text;
    rec.style = style;
    rec.filterIndex = filterIndex;
    s.asked.push_back(std::move(rec));
    s.lastRecorded = true;
    std::string asked = std::string(kindName(kind)) + " \"" + std::string(caption) + "\"" +
                        (text.empty() ? "" : ": \"" + std::string(text) + "\"");
    if (s.answers.empty() && s.noDisplay) {
      // Nobody could see the box: its text goes where the user reads
      // about this start, and the box is cancelled.
      tellStderr(caption, text);
      return d;
    }
    if (s.answers.empty()) {
      problem = "no scripted answer for the " + asked;
    } else {
      Answer a = s.answers.front();
      s.answers.pop_front();
      if (a.show) {
        d.showForReal = true;
        return d;
      }
      if (a.kind != kind) {
        problem = "the script answers a " + std::string(kindName(a.kind)) + ", but the program asks a " + asked;
      } else if (!a.expect.empty() && text.find(a.expect) == std::string_view::npos) {
        problem = "the script expects \"" + a.expect + "\" in the " + asked;
      } else {
        d.result = a.result;
        d.path = a.path;
        d.paths = a.paths;
        if (d.paths.empty() && a.path) d.paths.push_back(*a.path);
        d.filterIndex = a.filterIndex;
        d.font = a.font;
        d.print = a.print;
        Asked& rec = s.asked.back();
        if (kind == Kind::MessageBox) rec.answer = std::to_string(a.result);
        else if (kind == Kind::Font) rec.answer = a.font ? a.font->face : "";
        else if (kind == Kind::Print) rec.answer = a.print ? a.print->printer : "";
        else rec.answer = a.path.value_or("");
        return d;
      }
    }
  }
  fail(problem);
  return d;
}

std::function<void()> driverFor(Dialog& dialog) {
  const std::string title = dialog.windowTitle().toStdString();
  std::function<void(DialogDriver&)> drive;
  {
    std::lock_guard lock(shared().mutex);
    Shared& s = shared();
    if (s.scripts == 0) return {};
    auto it = std::find_if(s.dialogs.begin(), s.dialogs.end(), [&](const DialogAnswer& a) { return a.title == title; });
    if (it == s.dialogs.end()) return {};
    drive = std::move(it->drive);
    s.dialogs.erase(it);
    Asked rec;
    rec.kind = Kind::Dialog;
    rec.caption = title;
    s.asked.push_back(std::move(rec));
    s.lastRecorded = true;
  }
  return [driver = DialogDriver(&dialog), drive = std::move(drive)]() mutable {
    if (drive) drive(driver);
  };
}

void askedFont(const FontChoice& start, const FontDialogLimits& limits) {
  std::lock_guard lock(shared().mutex);
  if (!shared().lastRecorded || shared().asked.back().kind != Kind::Font) return;
  shared().asked.back().startFont = start;
  shared().asked.back().fontLimits = limits;
}

void askedFile(const std::string& folder, const std::string& fileName) {
  std::lock_guard lock(shared().mutex);
  if (!shared().lastRecorded) return;
  Asked& rec = shared().asked.back();
  if (rec.kind != Kind::OpenFile && rec.kind != Kind::SaveFile) return;
  rec.folder = folder;
  rec.fileName = fileName;
}

void askedOwner(const QWidget* owner) {
  std::lock_guard lock(shared().mutex);
  if (!shared().lastRecorded || shared().scripts == 0) return;
  Asked& rec = shared().asked.back();
  if (rec.kind == Kind::MessageBox) rec.owner = owner;
}

void answered(std::string_view answer) {
  std::lock_guard lock(shared().mutex);
  if (!shared().asked.empty() && shared().scripts > 0) shared().asked.back().answer = answer;
}

}  // namespace detail
}  // namespace plat::ui::script
