#pragma once
// The launcher's windows: the Welcome page, the menus and product pages
// painted from the artwork's bitmaps with their hover strips, the two
// choice dialogs, and the loop that leads from one page to the next.
#include <plat/ui/dialog.h>

#include <QPixmap>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include <menu/launcher_actions.h>
#include <menu/launcher_pages.h>

namespace menu {

// The bitmaps by number, from the artwork folder beside the program.
class Artwork {
 public:
  explicit Artwork(std::string folder);
  const QPixmap& bitmap(int id);

 private:
  std::string folder_;
  std::map<int, QPixmap> cache_;
};

class Launcher;

class MenuPage : public plat::ui::Dialog {
 public:
  MenuPage(const PageSpec& spec, Launcher& launcher, QWidget* parent = nullptr);
  int hoverStrip() const { return hover_; }
  const PageSpec& spec() const { return spec_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void perform(const Action& a);
  const PageSpec& spec_;
  Launcher& launcher_;
  int hover_ = -1;
};

// A two-way choice: radio 1027 gives index 0, radio 1028 index 1; OK without
// a choice warns and stays.
class ChoiceDialog : public plat::ui::Dialog {
 public:
  ChoiceDialog(const char* caption, const char* group, const char* first, const char* second, const char* warning,
               QWidget* parent);
  int choice() const { return choice_; }
  void choose(int index);
  void confirm();

 protected:
  void OnOK() override { confirm(); }
  void OnCancel() override { EndDialog(kResultExit); }

 private:
  const char* warning_;
  int choice_ = -1;
};

// The model choice and the read-me choice; the index, or none for Cancel.
std::optional<int> askModel(QWidget* parent);
std::optional<int> askReadMe(QWidget* parent);

class Launcher {
 public:
  Launcher(int countryCode, bool family9x, std::string artFolder);
  int countryCode() const { return countryCode_; }
  Installers& installers() { return installers_; }
  Artwork& artwork() { return artwork_; }

  // Welcome, then the menu loop; returns when the launcher ends.
  void run();
  // The menu loop: the menu of the country, the page its result chooses,
  // and the menu again after that page's Back.
  void menuLoop();
  // One page, shown modally; its result.
  int showPage(PageKind kind);
  // The page that follows a menu's result (none: the launcher ends).
  std::optional<PageKind> pageAfterMenu(int result) const;
  // Runs a strip's action on `page`; a result ends the page.
  std::optional<int> perform(const Action& action, QWidget* page);

  // How pages are shown; tests replace it.
  std::function<int(PageKind)> pageRunner;

 private:
  // Opens a document of the disc in its registered viewer, else with the
  // desktop's program for its type; a box says why not.
  bool openDocument(Viewer viewer, const std::string& document, QWidget* page);
  // True, after the viewer's message, when neither the viewer is registered
  // nor the desktop has a program for any of the documents.
  bool viewerMissing(Viewer viewer, std::initializer_list<const char*> documents, QWidget* page);
  int countryCode_;
  bool family9x_;
  Artwork artwork_;
  Installers installers_;
};

// The Welcome page: true for Next.
bool showWelcome(Artwork& art);

}  // namespace menu
