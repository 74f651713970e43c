#pragma once
// Tool tips for the controls of a dialog: each tool's text is fixed or
// asked for when the tip is about to show, after the initial delay; the tip
// hides after the automatic-pop delay, on a click or a key, or when the
// pointer leaves its tool.  The events of the tools reach RelayEvent as a
// dialog's message pre-translation relays them: the tip watches every tool
// it is given, and callers may relay the events of other windows.
#include <plat/export.h>

#include <QObject>
#include <QPoint>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QEvent;
class QLabel;
class QTimer;
class QWidget;

// SetDelayTime kinds, Win32 values.
inline constexpr int TTDT_AUTOMATIC = 0;
inline constexpr int TTDT_RESHOW = 1;
inline constexpr int TTDT_AUTOPOP = 2;
inline constexpr int TTDT_INITIAL = 3;

class PLAT_EXPORT COXToolTipCtrl : public QObject {
 public:
  COXToolTipCtrl();
  ~COXToolTipCtrl() override;

  // Makes the tip window for the dialog.
  bool Create(QWidget* parent);
  // A tool whose text is asked for through onNeedText when it shows.
  bool AddTool(QWidget* control, unsigned id = 0);
  // A tool with a fixed text.
  bool AddTool(QWidget* control, const std::string& text, unsigned id = 0);
  void DelTool(QWidget* control);
  // The text of a tool asked for when shown: (control, id) -> text; an
  // empty text shows no tip.
  std::function<std::string(QWidget* control, unsigned id)> onNeedText;

  void SetDelayTime(int which, int milliseconds);
  int GetDelayTime(int which) const;

  // One event of a window; true when it concerned a tool.
  bool RelayEvent(QObject* target, QEvent* e);
  // Hides the tip now.
  void Pop();

  bool IsTipShown() const;
  std::string GetShownText() const;
  QWidget* GetTipWindow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Tool {
    unsigned id = 0;
    std::optional<std::string> text;  // none: asked for
  };
  QWidget* toolOf(QObject* target) const;
  void show();

  QWidget* parent_ = nullptr;
  QLabel* tip_ = nullptr;
  QTimer* initial_ = nullptr;
  QTimer* autopop_ = nullptr;
  std::map<QWidget*, Tool> tools_;
  QWidget* pending_ = nullptr;
  QWidget* shownFor_ = nullptr;
  int initialMs_ = 500;
  int autopopMs_ = 5000;
  int reshowMs_ = 100;
};
