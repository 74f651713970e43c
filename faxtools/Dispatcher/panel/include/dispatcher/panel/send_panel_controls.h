#pragma once
// The send panel's controls, made by the window's build and read by every
// part of the panel: the parts keep their state, the window its controls.
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeWidget;
class QWidget;

namespace dispatcher {

class EntryBox;
class TwinListView;

struct SendPanelControls {
  QTabBar* tabs = nullptr;
  QWidget* bookFrame = nullptr;
  QGroupBox* recipientFrame = nullptr;
  QGroupBox* lowerFrame = nullptr;
  QFrame* imgSplitter = nullptr;
  QFrame* imgSplitter2 = nullptr;
  QFrame* label7 = nullptr;
  QFrame* label8 = nullptr;
  QFrame* dragBars[3] = {};  // picSplitter, picSplitter2, picSplitter3
  QStackedWidget* frames = nullptr;  // Frame4(2) direct entry, Frame4(0) phone book
  EntryBox* text1[3] = {};
  QLabel* label3[3] = {};
  QTreeWidget* tree = nullptr;
  QTreeWidget* listView1 = nullptr;
  QTreeWidget* listView2 = nullptr;
  QTreeWidget* listView3 = nullptr;
  TwinListView* recipientView = nullptr;
  TwinListView* phonebookView = nullptr;
  TwinListView* mailView = nullptr;
  QPushButton* command2[2] = {};
  QLabel* label1 = nullptr;
  QLabel* label2 = nullptr;
  QLabel* label4[2] = {};
  QLabel* label5[2] = {};
  QLabel* label6 = nullptr;
  QLineEdit* text2 = nullptr;
  QPlainTextEdit* text3 = nullptr;
  QComboBox* combo1 = nullptr;
  QTimer* timer2 = nullptr;
};

}  // namespace dispatcher
