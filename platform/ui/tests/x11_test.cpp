// The clipboard between programs of a desktop and the pointer clip: a
// virtual X server (Xvfb) for this test program and a second one
// (clip_helper) that reads what the suite offers and offers an image of
// its own.
#include <gtest/gtest.h>
#include <plat/ui/application.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dib_image.h>
#include <plat/ui/frame.h>
#include <plat/ui/mime_data.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/pump_messages.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>
#include <testkit/x_windows.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb on a free display before the first test and makes Qt use it.
class VirtualX : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    running_ = true;
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  static bool running() { return running_; }

 private:
  pid_t pid_ = -1;
  static inline bool running_ = false;
};

[[maybe_unused]] auto* const kX = ::testing::AddGlobalTestEnvironment(new VirtualX);

bool decorated(QWidget& w) { return w.frameGeometry() != w.geometry(); }

QImage picture() {
  QImage image(9, 4, QImage::Format_RGB32);
  image.fill(qRgb(250, 250, 250));
  image.setPixel(2, 1, qRgb(200, 20, 20));
  image.setPixel(8, 3, qRgb(0, 0, 0));
  return image;
}

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
    testkit::qtApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  }
  // Runs the helper while this program serves the clipboard; its output.
  static QString helper(const QStringList& args, QProcess* keep = nullptr) {
    QProcess local;
    QProcess& p = keep ? *keep : local;
    p.start(CLIP_HELPER, args);
    EXPECT_TRUE(p.waitForStarted(10000));
    if (keep) return {};
    EXPECT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      return p.waitForFinished(20) || p.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QTemporaryDir dir_;
};

TEST_F(X11Clipboard, OtherProgramsTakeImagesAsPngAndBmpAndFilesAsUris) {
  ASSERT_TRUE(plat::ui::clipboard::set(
      {.dib = plat::ui::packedDibFromImage(picture()), .files = {"/data/in/a b.tif", "/data/in/c.tif"}}));
  for (const char* type : {"image/png", "image/bmp"}) {
    const QString out = dir_.filePath("out");
    const QString offered = helper({"read", type, out});
    EXPECT_TRUE(offered.contains(type)) << offered.toStdString();
    QImage got(out);
    ASSERT_FALSE(got.isNull()) << type;
    EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), picture()) << type;
  }
  const QString out = dir_.filePath("uris");
  helper({"read", "text/uri-list", out});
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts),
            (QStringList{"file:///data/in/a%20b.tif", "file:///data/in/c.tif"}));
}

TEST_F(X11Clipboard, DelayedFileListsAreRenderedWhenAnotherProgramAsks) {
  int renders = 0;
  auto* data = new plat::ui::DelayedMimeData({"text/uri-list", plat::ui::kCopiedFilesMimeType}, [&](const QString& t) {
    ++renders;
    return t == "text/uri-list" ? plat::ui::uriList({"/tmp/a.pdk"}) : plat::ui::copiedFilesList({"/tmp/a.pdk"}, false);
  });
  ASSERT_TRUE(plat::ui::clipboard::setData(data));
  EXPECT_EQ(renders, 0);
  const QString out = dir_.filePath("copied");
  const QString offered = helper({"read", plat::ui::kCopiedFilesMimeType, out});
  EXPECT_TRUE(offered.contains("text/uri-list")) << offered.toStdString();
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "copy\nfile:///tmp/a.pdk");
  EXPECT_EQ(renders, 1);
  EXPECT_TRUE(plat::ui::clipboard::holds(data));
}

TEST_F(X11Clipboard, AnImageAnotherProgramOffersComesAsADib) {
  const QString png = dir_.filePath("offer.png");
  ASSERT_TRUE(picture().save(png));
  QProcess offerer;
  helper({"offer", png}, &offerer);
  ASSERT_TRUE(offerer.waitForReadyRead(20000));
  ASSERT_EQ(offerer.readLine().trimmed(), "ready");
  std::optional<std::vector<uint8_t>> dib;
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return (dib = plat::ui::clipboard::dib()).has_value();
  }));
  EXPECT_EQ(plat::ui::imageFromPackedDib(*dib).convertToFormat(QImage::Format_RGB32), picture());
  offerer.closeWriteChannel();
  EXPECT_TRUE(offerer.waitForFinished(10000));
}

// The real pointer, moved by the server as a user's hand would, stays in a
// confining window until the clip is restored.
TEST(X11Pointer, AConfinedPointerStaysInsideItsWindow) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto moveTo = [&](int x, int y) {
    xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const QPoint at = r ? QPoint(r->root_x, r->root_y) : QPoint(-1, -1);
    free(r);
    return at;
  };
  QWidget w;
  w.setGeometry(100, 100, 300, 200);
  w.show();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.windowHandle() && w.windowHandle()->isExposed();
  }));

  const QRect free = plat::ui::pointerClip();
  EXPECT_EQ(free, QRect(0, 0, 800, 600));
  plat::ui::confinePointer(&w);
  const QRect inside(w.mapToGlobal(QPoint(0, 0)), w.size());
  EXPECT_EQ(plat::ui::pointerClip(), inside);
  EXPECT_TRUE(inside.contains(moveTo(700, 550)));
  EXPECT_TRUE(inside.contains(moveTo(5, 5)));
  plat::ui::setPointerClip(free);
  EXPECT_EQ(moveTo(700, 550), QPoint(700, 550));
}

// Openbox on the test's display (it frames windows only once they show),
// once it has framed a probe window.
bool startOpenbox(QProcess& wm) {
  wm.start("openbox", {"--sm-disable"});
  if (!wm.waitForStarted(10000)) return false;
  // Windows shown once the manager runs are framed: a new probe window
  // each time until one is.
  return testkit::waitUntil([&] {
    QWidget probe;
    probe.resize(200, 100);
    probe.show();
    return testkit::waitUntil(
        [&] {
          QApplication::processEvents();
          return decorated(probe);
        },
        std::chrono::milliseconds(500));
  });
}

void stopOpenbox(QProcess& wm) {
  wm.terminate();
  wm.waitForFinished(5000);
}

class X11Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
    if (QStandardPaths::findExecutable("openbox").isEmpty()) GTEST_SKIP() << "no openbox";
    testkit::qtApp();
    ASSERT_TRUE(startOpenbox(wm_)) << "openbox framed no window";
  }
  void TearDown() override {
    if (wm_.state() != QProcess::NotRunning) stopOpenbox(wm_);
  }
  QProcess wm_;
};

// A frame's saved placement: twenty starts and closes, each placed where
// the last one was read back, stand where the first was asked to stand.
TEST_F(X11Placement, TwentyStartsKeepTheSavedPlaceExactly) {
  const QRect asked(120, 90, 520, 380);
  plat::ui::WindowPlacement saved{asked, false};
  // The frame is placed outside its paints: a child that repaints when it
  // is resized (as bars do) never repaints inside one.
  static int recursive = 0;
  recursive = 0;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (m.contains("Recursive repaint")) ++recursive;
  });
  struct RepaintOnResize : QWidget {
    void resizeEvent(QResizeEvent*) override { repaint(); }
  };
  for (int round = 0; round < 20; ++round) {
    plat::ui::Frame f;
    f.setCentralWidget(new RepaintOnResize);
    f.setPlacement(saved);
    f.show();
    EXPECT_TRUE(testkit::waitUntil([&] {
      QApplication::processEvents();
      return decorated(f) && f.frameGeometry() == asked;
    })) << "round "
        << round << ": " << f.frameGeometry().x() << "," << f.frameGeometry().y() << " " << f.frameGeometry().width()
        << "x" << f.frameGeometry().height();
    saved = f.placement();
    EXPECT_EQ(saved.normal, asked) << "round " << round;
    f.close();
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(recursive, 0);
}

// A user's move and size that the manager made while the program has not
// yet seen its frame arrive (a loaded machine) are the user's: the frame
// stays where the user put it, and its placement is that place.
TEST_F(X11Placement, AMoveMadeAsTheFrameArrivesIsKept) {
  const testkit::XDisplay x(qgetenv("DISPLAY").toStdString());
  ASSERT_TRUE(x.connected());
  plat::ui::Frame f;
  f.setCentralWidget(new QWidget);
  f.setPlacement({{120, 90, 520, 380}, false});
  f.show();
  const auto window = static_cast<unsigned>(f.winId());
  xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
  // The frame comes and the user moves the window, all on the server while
  // this program handles no event.
  ASSERT_TRUE(testkit::waitUntil([&] { return x.framed(window); }));
  const testkit::Rect moved{200, 150, 400, 300};
  x.moveResize(window, moved);
  ASSERT_TRUE(testkit::waitUntil([&] { return x.clientRect(window) == moved; }));
  const auto rect = [](const QRect& r) { return testkit::Rect{r.x(), r.y(), r.width(), r.height()}; };
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return decorated(f) && f.placement().normal == f.frameGeometry() && rect(f.geometry()) == x.clientRect(window);
  }));
  EXPECT_EQ(testkit::describe(rect(f.geometry())), testkit::describe(moved));
  EXPECT_EQ(testkit::describe(rect(f.placement().normal)), testkit::describe(x.frameRect(window)));
}

// A placed frame whose program repaints its view in every idle pass (to
// bring it in line with its data) rests once it stands where it was asked
// to: the paints that follow place nothing, so they wake no further pass.
TEST_F(X11Placement, AnIdleFrameThatRepaintsInItsIdlePassesRests) {
  const QRect asked(120, 90, 520, 380);
  plat::ui::Frame f;
  auto* view = new QWidget;
  f.setCentralWidget(view);
  f.setStatusPanes({{1, 0, true}});
  f.onUpdate(1, [view](plat::ui::CommandUi& ui) {
    ui.setText("Ready");
    view->update();
  });
  f.setPlacement({asked, false});
  f.show();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return decorated(f) && f.frameGeometry() == asked;
  }));
  const auto idleFor = [](std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  idleFor(std::chrono::milliseconds(300));  // activation and focus: a pass each
  const uint64_t before = f.idlePasses();
  idleFor(std::chrono::seconds(1));
  EXPECT_LT(f.idlePasses() - before, 5u) << "idle passes in an idle second";
  EXPECT_EQ(f.placement().normal, asked);
}

// A manager that is slow with the windows of a program that ended moves
// such a window back to its old place by its id; the X server may have
// handed that id to a new program's window meanwhile.  Such a move, which
// reaches the window before any manager has taken it, is undone: the frame
// opens where its program placed it.  The manager here is the test's own,
// which makes that move as it takes the window.  A manager may also frame
// the window at that place before the undo reaches it (here with the
// frame's corner at the stray corner): the frame that sees itself framed
// there takes it for no move of the user's, and its outer rectangle ends
// where its placement asked.
TEST(X11PlacementBeforeAManager, AMoveBeforeTheManagerTookTheWindowIsUndone) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  xcb_connection_t* wm = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(wm));
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(wm)).data;
  const xcb_window_t root = screen->root;
  const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_generic_error_t* taken =
      xcb_request_check(wm, xcb_change_window_attributes_checked(wm, root, XCB_CW_EVENT_MASK, &redirect));
  ASSERT_EQ(taken, nullptr) << "another window manager runs";
  const QRect stray(300, 250, 400, 200);
  const QMargins border(4, 22, 4, 4);
  // The manager's state for one window: its frame (0 until framed) and the
  // requests it holds back.
  struct Managed {
    xcb_window_t client = 0, frame = 0;
    QRect inside;
    std::vector<xcb_configure_request_event_t> held;
  } m;
  // The inside at a rectangle of root coordinates, told to the client as
  // a manager tells a framed window its place.
  const auto placeInside = [&](const QRect& r) {
    m.inside = r;
    const uint32_t outer[] = {uint32_t(r.x() - border.left()), uint32_t(r.y() - border.top()),
                              uint32_t(r.width() + border.left() + border.right()),
                              uint32_t(r.height() + border.top() + border.bottom())};
    xcb_configure_window(wm, m.frame, 0xF, outer);
    const uint32_t size[] = {uint32_t(r.width()), uint32_t(r.height())};
    xcb_configure_window(wm, m.client, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_configure_notify_event_t told{};
    told.response_type = XCB_CONFIGURE_NOTIFY;
    told.event = told.window = m.client;
    told.x = int16_t(r.x());
    told.y = int16_t(r.y());
    told.width = uint16_t(r.width());
    told.height = uint16_t(r.height());
    xcb_send_event(wm, false, m.client, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&told));
  };
  const auto grant = [&](const xcb_configure_request_event_t& r) {
    if (!m.frame) {
      const uint32_t place[] = {uint32_t(r.x), uint32_t(r.y), r.width, r.height};
      xcb_configure_window(wm, r.window, r.value_mask & 0xF, place);
      return;
    }
    // A framed window's request places its inside (static gravity); what
    // it leaves out stays.
    QRect r2 = m.inside;
    if (r.value_mask & XCB_CONFIG_WINDOW_X) r2.moveLeft(r.x);
    if (r.value_mask & XCB_CONFIG_WINDOW_Y) r2.moveTop(r.y);
    if (r.value_mask & XCB_CONFIG_WINDOW_WIDTH) r2.setWidth(r.width);
    if (r.value_mask & XCB_CONFIG_WINDOW_HEIGHT) r2.setHeight(r.height);
    placeInside(r2);
  };
  // Unframed: grants every request; a window asked to be mapped is moved
  // first.  Framing: the window asked to be mapped is moved, and once its
  // program asks for a place it is framed at the stray place, the request
  // held until `release` (the program has seen its frame).
  const auto manage = [&](bool framing, bool release) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(wm)) {
      const uint8_t type = e->response_type & 0x7f;
      if (type == XCB_MAP_REQUEST) {
        m.client = reinterpret_cast<xcb_map_request_event_t*>(e)->window;
        const uint32_t place[] = {uint32_t(stray.x()), uint32_t(stray.y()), uint32_t(stray.width()),
                                  uint32_t(stray.height())};
        xcb_configure_window(wm, m.client, 0xF, place);
        if (!framing) xcb_map_window(wm, m.client);
      } else if (type == XCB_CONFIGURE_REQUEST) {
        const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(e);
        if (!framing) {
          grant(*r);
        } else {
          m.held.push_back(*r);
          if (!m.frame && m.client) {
            m.frame = xcb_generate_id(wm);
            const uint32_t mask[] = {redirect};
            xcb_create_window(wm, XCB_COPY_FROM_PARENT, m.frame, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, XCB_CW_EVENT_MASK, mask);
            xcb_reparent_window(wm, m.client, m.frame, int16_t(border.left()), int16_t(border.top()));
            placeInside(stray.translated(border.left(), border.top()));
            xcb_map_window(wm, m.client);
            xcb_map_window(wm, m.frame);
          }
        }
      }
      std::free(e);
    }
    if (release) {
      for (const xcb_configure_request_event_t& r : m.held) grant(r);
      m.held.clear();
    }
    xcb_flush(wm);
  };
  const QRect asked(120, 90, 520, 380);
  struct Case {
    const char* what;
    bool framing;
    std::function<void(plat::ui::Frame&)> place;
    std::function<QRect(plat::ui::Frame&)> placed;
  };
  const auto inside = [](plat::ui::Frame& f) { return f.geometry(); };
  const auto outer = [](plat::ui::Frame& f) { return f.frameGeometry(); };
  const auto saved = [&](plat::ui::Frame& f) { f.setPlacement({asked, false}); };
  const Case cases[] = {
      {"a saved placement", false, saved, inside},
      {"the inside's rectangle", false, [&](plat::ui::Frame& f) { f.setGeometry(asked); }, inside},
      {"a saved placement, framed at the stray place before the undo", true, saved, outer},
  };
  for (const Case& c : cases) {
    m = Managed{};
    {
      plat::ui::Frame f;
      f.setCentralWidget(new QWidget);
      c.place(f);
      f.show();
      EXPECT_TRUE(testkit::waitUntil([&] {
        manage(c.framing, !c.framing || decorated(f));
        QApplication::processEvents();
        return f.QWidget::windowHandle()->isExposed() && c.placed(f) == asked && m.held.empty();
      })) << c.what
          << ": " << c.placed(f).x() << "," << c.placed(f).y() << " " << c.placed(f).width() << "x"
          << c.placed(f).height();
      EXPECT_EQ(f.placement().normal, asked) << c.what;
      f.close();
    }
    QApplication::processEvents();
    if (m.frame) xcb_destroy_window(wm, m.frame);
    manage(false, true);
  }
  xcb_disconnect(wm);
}

// The window manager's close request comes to the program as input does,
// so a wait that paints holds it with the clicks and keys.  When the wait
// ends in a box, the close is carried out once the box is answered; one
// asked for while the box is up, with no wait, is refused as ever.  A
// window that is modal itself is held the same way under a box above it.
TEST(X11Wait, AManagersCloseDuringAWaitIsCarriedOutOnceTheBoxAfterItIsAnswered) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const testkit::XDisplay x(qgetenv("DISPLAY").toStdString());
  ASSERT_TRUE(x.connected());
  // Sees the manager's close requests as the program reads them.
  struct Requests : QAbstractNativeEventFilter {
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
      const auto* e = static_cast<const xcb_client_message_event_t*>(message);
      read += (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && e->window == window;
      return false;
    }
    xcb_window_t window = 0;
    int read = 0;
  };
  struct Window : QWidget {
    void closeEvent(QCloseEvent* e) override {
      const QWidget* modal = QApplication::activeModalWidget();
      closes.push_back(modal && modal != this ? "with the box up" : "closed");
      QWidget::closeEvent(e);
    }
    std::vector<std::string> closes;
  };
  const struct {
    bool duringWait;
    Qt::WindowModality modality;
  } cases[] = {{true, Qt::NonModal}, {false, Qt::NonModal}, {true, Qt::WindowModal}};
  for (const auto& c : cases) {
    const bool duringWait = c.duringWait;
    const Qt::WindowModality modality = c.modality;
    SCOPED_TRACE(std::string(duringWait ? "asked during the wait" : "asked while the box is up") +
                 (modality == Qt::WindowModal ? ", window-modal window" : ""));
    Window w;
    w.setWindowModality(modality);
    w.resize(200, 100);
    w.show();
    ASSERT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      return w.windowHandle() && w.windowHandle()->isExposed();
    }));
    const auto window = static_cast<unsigned>(w.winId());
    plat::ui::runWhileWindowsPaint([&] {
      if (duringWait) x.deleteRequest(window);
    });
    Requests requests;
    requests.window = window;
    QCoreApplication::instance()->installNativeEventFilter(&requests);
    QDialog box(&w);
    QTimer answer;
    // One request, asked once the box is up; the box stays until the
    // program has read it, however long that takes on a loaded machine.
    bool asked = duringWait;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (!box.isVisible()) return;
      if (!asked) {
        // The server has handled the program's requests up to now, the
        // wait's end among them, so the request comes after it.
        xcb_connection_t* own = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        x.deleteRequest(window);
        asked = true;
      }
      if (requests.read == 0) return;
      answer.stop();
      box.accept();
    });
    answer.start(5);
    box.exec();
    QCoreApplication::instance()->removeNativeEventFilter(&requests);
    EXPECT_EQ(requests.read, 1);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(w.closes, duringWait ? std::vector<std::string>{"closed"} : std::vector<std::string>{});
    EXPECT_EQ(w.isVisible(), !duringWait);
  }
}

// The process's application started as the program `name`, the one
// instance; null when it cannot start.
std::unique_ptr<plat::ui::Application> startedApplication(const char* name) {
  static int argc = 1;
  static char arg0[] = "probe";
  static char* argv[] = {arg0, nullptr};
  auto app = std::make_unique<plat::ui::Application>(
      argc, argv, plat::ui::ProgramInfo{.name = name, .instance = {.later = plat::ui::InstanceRule::Later::End}});
  if (app->start() != plat::ui::Application::Start::First) return nullptr;
  return app;
}

// Another client destroys the main window's X window (as a window tool's
// close does).  The program is asked to close as at an end without its
// user; one that refuses all the same (its question's Cancel over work not
// saved) gets its window back, made anew and mapped, and goes on as
// before; a later destroy that it accepts ends it.
TEST(X11MainWindow, AWindowDestroyedByAnotherClientComesBackWhenTheCloseIsRefused) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  testkit::TempRoot root;
  const auto started = startedApplication("DestroyProbe");
  ASSERT_TRUE(started);
  plat::ui::Application& app = *started;
  struct Main : QWidget {
    bool refuse = true;
    std::vector<bool> forced;  // endForced() at each close
    void closeEvent(QCloseEvent* e) override {
      forced.push_back(plat::ui::Application::endForced());
      e->setAccepted(!refuse);
    }
  } w;
  w.resize(200, 100);
  w.show();
  const auto exposed = [&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.windowHandle() && w.windowHandle()->isExposed();
  };
  ASSERT_TRUE(testkit::waitUntil(exposed));
  app.markMainWindow(&w);
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const auto destroy = [&] {
    xcb_destroy_window(other, xcb_window_t(w.winId()));
    xcb_flush(other);
  };
  const auto mapped = [&](WId id) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(other, xcb_get_window_attributes(other, xcb_window_t(id)), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
  };
  const WId first = w.winId();
  destroy();
  ASSERT_TRUE(testkit::waitUntil([&] { return exposed() && w.forced.size() == 1 && w.winId() != first; }));
  EXPECT_TRUE(w.forced[0]);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return mapped(w.winId());
  }));
  EXPECT_FALSE(plat::ui::Application::endForced());  // the program goes on with its user
  w.refuse = false;
  destroy();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.forced.size() == 2;
  }));
  EXPECT_TRUE(w.forced[1]);
  EXPECT_FALSE(w.isVisible());
  app.markMainWindow(nullptr);
  xcb_disconnect(other);
}

// A window the refusing main window owns (a command's progress, left up
// while the command holds the close) stays above the main window made
// anew, and its window manager link names the new window.
TEST(X11MainWindow, WindowsTheComeBackWindowOwnsStayAboveIt) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  testkit::TempRoot root;
  const auto started = startedApplication("OwnedProbe");
  ASSERT_TRUE(started);
  plat::ui::Application& app = *started;
  struct Main : QWidget {
    int closes = 0;
    void closeEvent(QCloseEvent* e) override {
      ++closes;
      e->ignore();
    }
  } w;
  w.resize(300, 200);
  w.show();
  QDialog progress(&w);
  progress.resize(120, 60);
  progress.show();
  const auto exposed = [&](QWidget& x) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return x.windowHandle() && x.windowHandle()->isExposed();
  };
  ASSERT_TRUE(testkit::waitUntil([&] { return exposed(w) && exposed(progress); }));
  app.markMainWindow(&w);
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const WId first = w.winId();
  xcb_destroy_window(other, xcb_window_t(first));
  xcb_flush(other);
  ASSERT_TRUE(testkit::waitUntil([&] { return exposed(w) && w.closes == 1 && w.winId() != first; }));
  const auto stackedAbove = [&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        other, xcb_query_tree(other, xcb_setup_roots_iterator(xcb_get_setup(other)).data->root), nullptr);
    if (!tree) return false;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    int main = -1, owned = -1;  // bottom to top
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      if (kids[i] == xcb_window_t(w.winId())) main = i;
      if (kids[i] == xcb_window_t(progress.winId())) owned = i;
    }
    std::free(tree);
    return main >= 0 && owned > main;
  };
  EXPECT_TRUE(testkit::waitUntil(stackedAbove));
  xcb_get_property_reply_t* link = xcb_get_property_reply(
      other,
      xcb_get_property(other, 0, xcb_window_t(progress.winId()), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(xcb_get_property_value_length(link), 4);
  EXPECT_EQ(*static_cast<xcb_window_t*>(xcb_get_property_value(link)), xcb_window_t(w.winId()));
  std::free(link);
  app.markMainWindow(nullptr);
  xcb_disconnect(other);
}

// Another client destroys a frame's X window while a command's dialog
// stands open: the close is held for the command and the window comes back
// for the user, who then answers the dialog.  The held close is dropped
// with the end: once the command returns, the frame stays.
TEST(X11MainWindow, AFrameThatCameBackDuringACommandsDialogStaysOnceTheCommandReturns) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  testkit::TempRoot root;
  const auto started = startedApplication("FrameBackProbe");
  ASSERT_TRUE(started);
  plat::ui::Application& app = *started;
  constexpr int kAsk = 40001;
  plat::ui::Frame frame;
  QWidget& window = frame;  // the toolkit's window, not the frame's handle
  frame.resize(300, 200);
  int closes = 0;
  frame.onClose([&closes] {
    ++closes;
    return true;
  });
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  WId first = 0;
  bool answered = false;
  frame.onCommand(kAsk, [&] {
    QDialog d(&frame);
    d.setWindowTitle("Print");
    QTimer::singleShot(0, &d, [&] {
      xcb_destroy_window(other, xcb_window_t(first));
      xcb_flush(other);
    });
    // The user answers once the frame is back (or, should it not come
    // back, the case fails and the dialog ends all the same).
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &d, [&] {
      if (frame.winId() == first || !window.windowHandle() || !window.windowHandle()->isExposed()) return;
      watch.stop();
      answered = true;
      d.accept();
    });
    watch.start();
    QTimer::singleShot(std::chrono::seconds(20), &d, [&d] { d.reject(); });
    plat::ui::runModal(d);
  });
  frame.show();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window.windowHandle() && window.windowHandle()->isExposed();
  }));
  app.markMainWindow(&frame);
  first = frame.winId();
  frame.command(kAsk);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(plat::ui::Application::endForced());
  // A close queued for after the command would run with these events.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(frame.isVisible());
  app.markMainWindow(nullptr);
  xcb_disconnect(other);
}

// A logout's close held by the window (a command still going) and then the
// window destroyed by another client: the refused close brings the window
// back, and the end stays forced, so that the held close is still carried
// out once the command ends.
TEST(X11SignalledEnd, AWindowDestroyedWhileALogoutsCloseIsHeldKeepsTheEndForced) {
  if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  testkit::TempRoot root;
  const auto started = startedApplication("HeldEndProbe");
  ASSERT_TRUE(started);
  plat::ui::Application& app = *started;
  app.closeOnSignals();
  struct Main : QWidget {
    int closes = 0;
    void closeEvent(QCloseEvent* e) override {
      ++closes;
      e->ignore();
    }
  } w;
  w.resize(200, 100);
  w.show();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.windowHandle() && w.windowHandle()->isExposed();
  }));
  app.markMainWindow(&w);
  ::raise(SIGTERM);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.closes == 1;
  }));
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const WId first = w.winId();
  xcb_destroy_window(other, xcb_window_t(first));
  xcb_flush(other);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.closes == 2 && w.winId() != first;
  }));
  EXPECT_TRUE(plat::ui::Application::endSignalled());
  EXPECT_TRUE(plat::ui::Application::endForced());
  app.markMainWindow(nullptr);
  xcb_disconnect(other);
}

}  // namespace
