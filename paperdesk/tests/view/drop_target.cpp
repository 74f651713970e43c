// Another program of the desktop that takes a drop of files: a window at
// the place given that accepts file lists, prints "ready" once it shows
// and, at a drop, writes each local file and then "dropped" to <out>, and
// ends.
//   paperdesk_drop_target <x> <y> <out>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class Target : public QWidget {
 public:
  explicit Target(const char* out) : out_(out) { setAcceptDrops(true); }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
  void dropEvent(QDropEvent* e) override {
    e->acceptProposedAction();
    if (FILE* f = std::fopen(out_, "w")) {
      for (const QUrl& u : e->mimeData()->urls()) std::fprintf(f, "%s\n", u.toLocalFile().toUtf8().constData());
      std::fprintf(f, "dropped\n");
      std::fclose(f);
    }
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  const char* out_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) return 1;
  Target w(argv[3]);
  w.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 250, 250);
  w.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!w.windowHandle() || !w.windowHandle()->isExposed()) return;
    poll.stop();
    std::printf("ready\n");
    std::fflush(stdout);
  });
  poll.start(20);
  return app.exec();
}
