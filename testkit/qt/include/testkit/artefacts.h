#pragma once
// Pictures a test keeps for people to look at (screenshots of windows and
// dialogs): written under $NORVALENT_ARTEFACT_DIR, else build/artefacts
// beside the build's program folder, and left there after the run.
#include <string>

class QImage;
class QWidget;

namespace testkit {

// The folder artefacts go to, made when missing.
std::string artefactFolder();
// The path of <folder>/<name> (a '/' in `name` makes a sub-folder), its
// folder made, for a file a tool writes.
std::string artefactFile(const std::string& name);
// Writes `image` as <folder>/<name>.png (a '/' in `name` makes a sub-folder)
// and gives the file's path; "" when it could not be written.
std::string keepArtefact(const std::string& name, const QImage& image);
// The widget as it draws itself, kept as keepArtefact keeps an image.
std::string keepScreenshot(const std::string& name, QWidget& widget);

}  // namespace testkit
