#pragma once
// The program's two modal boxes.

#include <string>

namespace ui {

// Makes platform::showErrorBox show the standard error box: an error icon,
// the application title as caption, one OK button.
void installErrorBox();

// A message box with one "OK" button and no icon; an empty title means the
// application title. Returns when it is closed.
void showMessageBox(const std::string& title, const std::string& text);

}  // namespace ui
