#pragma once
// Form1, the designer window: the page canvas with its frames, the rulers,
// the scroll bars and the status bar around it, the menus, the first
// activation that opens the sheet named at the start, the resize layout with
// the placement kept per user, and the exit with the save question and the
// hand-off flags.
#include <coverlet/designer/frame_events.h>
#include <coverlet/designer/page_pointer.h>
#include <coverlet/designer/sheet_file.h>
#include <coverlet/designer/sheet_model.h>
#include <coverlet/designer/startup.h>

#include <plat/ui/frame.h>

#include <QEvent>
#include <QPointF>

#include <memory>
#include <vector>

class QScrollBar;

namespace coverlet::designer {

class FrameControls;
class MarksOverlay;
class PageCanvas;
class RulerStrip;

class DesignerWindow : public plat::ui::Frame {
 public:
  // Commands: the menu arrays by their item numbers.
  enum : int {
    IdFile = 1000,      // smenu1 + item
    IdEdit = 1100,      // smenu2 + item
    IdPaper = 1150,     // ssmenu5 + paper code
    IdRuled = 1160,     // ssmenu7
    IdRecipient = 1200, // ssmenu1 + field
    IdSender = 1250,    // ssmenu2 + field
    IdView = 1300,      // smenu3 + item
    IdGrid = 1310,      // ssmenu4
    IdZoom = 1320,      // ssmenu6
    IdRuler = 1330,     // ssmenu8
    IdOptions = 1400,   // smenu4
    IdAlign = 1410,     // ssmenu3
    IdBackground = 1420,  // backldpop + item: load, delete the background bitmap
    IdPane = 1500,      // panel 1 of the status bar
  };
  static constexpr const char* kProgramTitle = "Coverlet";
  static constexpr const char* kSettingsSection = "Settings";

  explicit DesignerWindow(Program program);
  ~DesignerWindow() override;

  // The window's load.  False: another copy runs and this one ends.
  bool load(const std::function<bool()>& takeInstance = {});
  // The Activate handler; the first one opens the sheet of the command line.
  void activate();

  SheetModel& model() { return model_; }
  const Program& program() const { return program_; }
  SheetServices services();
  std::string caption() const;
  std::string statusText() const { return status_; }
  // ShowCursorPosition: the page position of a view point in the status
  // bar, for the states of a pointer move (0) and a drag over (2).
  void showCursorPosition(float x, float y, int16_t state);
  // The page picture's pointer events (PagePointer's buttons), in its pixels.
  void pagePointer(QEvent::Type type, int button, int buttons, QPointF at);
  void pageFocused();
  // The File menu (smenu1 item): New, Open, Save (Save As for an unnamed
  // sheet), Save As, Delete, the group list, the registration dialog.
  // Save and Save As register the sheet and write it, or neither; false
  // when the sheet was not saved (the name dialog cancelled, the database
  // or the file failed).
  void newCommand();
  void openCommand();
  bool saveCommand();
  bool saveAsCommand();
  // The Edit menu's dispatcher (smenu2 item), the line-or-rectangle
  // submenu (ssmenu7), the Options menu (smenu4 item) and the background
  // bitmap commands (backldpop item).
  void editCommand(int item);
  void ruledCommand(int item);
  void optionCommand(int item);
  void backgroundCommand(int item);
  // ChooseImageFile: the path of the picture chosen for a new image frame,
  // empty when cancelled or refused.
  std::string chooseImageFile();
  // The date text of a format for today.
  std::string formatDate(int dateNo) const;
  QWidget* canvas() const;
  // The widget that takes the pointer over a frame; null when it has none.
  QWidget* frameWidget(ControlRef c) const;
  // A button went down on an image frame: no focus for the page.
  void imagePressed();
  QScrollBar* hScroll() const { return hBar_; }
  QScrollBar* vScroll() const { return vBar_; }
  int toTwips(int pixels) const;
  int toPixels(int twips) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void buildMenus();
  void bindCommands();
  void bindEditCommands();
  void imageFrameCommand();
  // A kind of frame is full: the beep and label 159 in panel 1.
  void kindFull();
  void fontCommand();
  void lineStyleCommand();
  void dateFormatCommand();
  // The picture of a chosen file, or the beep and a box naming the file.
  Picture pictureOrWarn(const std::string& path);
  // Pictures of frames and the background: bitmap files, their paths
  // shorter than 100 characters.
  std::string bitmapFilter() const;
  static constexpr size_t kPicturePathLimit = 100;
  void layoutWindow();
  void storePlacement();
  bool mayClose();
  bool registerAndWrite();
  // At a logout, where no one answers the save question: the changed sheet
  // written to a new file of the user's unsent-edits folder (the open sheet
  // and the fax database are left as they were), and where it went said on
  // stderr.
  void keepUnsavedSheet();
  void bindFileCommands();
  // LookupSheetRecord for the open sheet's group and kind; a database that
  // cannot be read says so and leaves group 0 and no kind.
  void lookUpSheet();
  void syncScrollBars();
  // The controls, bars, rulers and marks made to match the model after an event.
  void refresh();
  FrameHost frameHost();

  Program program_;
  SheetModel model_;
  std::unique_ptr<PagePointer> pointer_;
  std::unique_ptr<FrameEvents> frameEvents_;
  std::unique_ptr<FrameControls> frames_;
  MarksOverlay* marks_ = nullptr;
  QRect savedClipRect_;
  // The pop-ups: the "option" menu of frames, lines and rectangles, the
  // edit menu (a right click on empty page offers it with the options and
  // the background commands).
  std::vector<plat::ui::MenuItem> editMenu_, optionMenu_, pageMenu_;
  bool firstActivation_ = true;
  bool syncing_ = false;
  int busy_ = 0;
  bool refreshing_ = false, refreshAgain_ = false;
  std::string status_;
  PageCanvas* canvas_ = nullptr;
  RulerStrip* hRuler_ = nullptr;
  RulerStrip* vRuler_ = nullptr;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
};

}  // namespace coverlet::designer
