// Another program of the desktop for the clipboard tests under a virtual
// X server: it reads what the clipboard offers, or offers an image itself.
//   clip_helper read <type> <out>  lists the offered types on stdout and
//                                  writes the data of <type> to <out>
//   clip_helper offer <png>        offers the picture until stdin closes
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString what = argc > 1 ? argv[1] : "";
  if (what == "read" && argc == 4) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return 2;
    for (const QString& f : mime->formats()) std::printf("%s\n", f.toUtf8().constData());
    QFile out(argv[3]);
    if (!out.open(QIODevice::WriteOnly)) return 3;
    out.write(mime->data(argv[2]));
    return 0;
  }
  if (what == "offer" && argc == 3) {
    QImage image(argv[2]);
    if (image.isNull()) return 4;
    QGuiApplication::clipboard()->setImage(image);
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
      char c;
      if (::read(STDIN_FILENO, &c, 1) <= 0) QCoreApplication::quit();
    });
    return app.exec();
  }
  return 1;
}
