#include "testkit/artefacts.h"

#include <testkit/program_folder.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace testkit {

std::string artefactFolder() {
  const char* env = std::getenv("NORVALENT_ARTEFACT_DIR");
  const QString folder = env && *env ? QString::fromLocal8Bit(env)
                                     : QDir(QString::fromStdString(buildProgramFolder())).absoluteFilePath("../artefacts");
  QDir().mkpath(folder);
  return QDir::cleanPath(folder).toStdString();
}

std::string keepArtefact(const std::string& name, const QImage& image) {
  const QString path = QDir(QString::fromStdString(artefactFolder())).absoluteFilePath(QString::fromStdString(name) + ".png");
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (image.isNull() || !image.save(path, "PNG")) return {};
  return path.toStdString();
}

std::string keepScreenshot(const std::string& name, QWidget& widget) {
  return keepArtefact(name, widget.grab().toImage());
}

}  // namespace testkit
