/*
 * Turns a test's picture name into a path and writes the PNG there. Calls chain downwards: a
 * screenshot becomes an image, the image writer asks for its path, and the path asks for the
 * folder, so the environment variable is read anew for each file and missing folders are made on
 * the way.
 */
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
  // A variable set to the empty string counts as unset.
  const QString folder = env && *env ? QString::fromLocal8Bit(env)
                                     : QDir(QString::fromStdString(buildProgramFolder())).absoluteFilePath("../artefacts");
  QDir().mkpath(folder);
  return QDir::cleanPath(folder).toStdString();
}

std::string artefactFile(const std::string& name) {
  const QString path = QDir(QString::fromStdString(artefactFolder())).absoluteFilePath(QString::fromStdString(name));
  QDir().mkpath(QFileInfo(path).absolutePath());
  return path.toStdString();
}

std::string keepArtefact(const std::string& name, const QImage& image) {
  const std::string path = artefactFile(name + ".png");
  if (image.isNull() || !image.save(QString::fromStdString(path), "PNG")) return {};
  return path;
}

std::string keepScreenshot(const std::string& name, QWidget& widget) {
  return keepArtefact(name, widget.grab().toImage());
}

}  // namespace testkit
