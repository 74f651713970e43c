#pragma once
// Scripted box answers handed to a program under test through its
// environment: NORVALENT_UI_ANSWERS holds the results of the boxes the
// program will ask, in order, separated by commas ("6,1": Yes, then OK);
// "1=busy" answers a box that must hold "busy" in its text.
// Only honoured on Qt's offscreen platform, where no user could answer.
#include <plat/export.h>
#include <plat/ui/script.h>

#include <memory>

namespace plat::ui::script {

inline constexpr const char* kAnswersVariable = "NORVALENT_UI_ANSWERS";
// NORVALENT_UI_BOX_LOG names a file that every message box shown for real
// (on a display, where a user answers it) is appended to as a line
// "caption: text", so that a test that watches a program on a virtual
// display sees which boxes it showed.
inline constexpr const char* kBoxLogVariable = "NORVALENT_UI_BOX_LOG";

// The script of the variable's answers; null when it is unset or Qt does
// not run offscreen.
PLAT_EXPORT std::unique_ptr<Script> answersFromEnvironment();

}  // namespace plat::ui::script
