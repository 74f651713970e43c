#pragma once
// NORVALENT_UI_WINDOW_LOG names a file that a program started by a test on
// a virtual display keeps current with its shown windows: a line a
// top-level window, "<title>\t<buttons>\t<missing>\t<active>\t<focus>": its
// bar buttons, those of them without a picture
// (plat::ui::barButtonsWithoutPictures, joined by "; "), "active" for the
// application's active window and its focused control's name (a template
// control's id) or class; and once a window has shown for a while, its picture
// beside the file ("<file>.<n>.png").  Unset: nothing.
namespace plat::ui::detail {

inline constexpr const char* kWindowLogVariable = "NORVALENT_UI_WINDOW_LOG";
// How often the list is written, in milliseconds (default 500).
inline constexpr const char* kWindowLogTickVariable = "NORVALENT_UI_WINDOW_LOG_TICK";

// Starts the check when the variable is set; every process that loads
// this library does as its Qt application is made.
void startWindowCheck();

}  // namespace plat::ui::detail
