#pragma once
// The open and save dialogs live in a library of their own (ScribeDlg.so,
// beside this one), loaded by the first call that shows one: reading and
// writing documents never loads the window system's libraries.
#include <scribe/frame.h>

#include <scribe/records.h>

#include <cstdint>

namespace scribe {

// The dialog library's entries, called with the caller's frame.
using OpenNameEntry = int8_t (*)(Frame* f, ScribeOpenDlgParam* request, ScribeOpenParam* files);
using SaveNameEntry = int8_t (*)(Frame* f, ScribeSaveDlgParam* request, ScribeOpenParam* pages);
inline constexpr const char* kDialogLibrary = "ScribeDlg.so";
inline constexpr const char* kOpenNameEntry = "ScribeDlgSelectOpenName";
inline constexpr const char* kSaveNameEntry = "ScribeDlgSelectSaveName";

// The dialogs through the dialog library; FIER_ERROR when it cannot be loaded.
int8_t showOpenDialog(Frame& f, ScribeOpenDlgParam& request, ScribeOpenParam* files);
int8_t showSaveDialog(Frame& f, ScribeSaveDlgParam& request, ScribeOpenParam* pages);

}  // namespace scribe
