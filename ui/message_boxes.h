#pragma once
// The program's two modal boxes.

#include <string>

class QWidget;

namespace ui {

// Makes platform::ShowErrorBox show the standard error box: an error icon,
// the application title as caption, one OK button.
void installErrorBox();

// A message box with one "OK" button and no icon; an empty title means the
// application title. Modal to the application; returns at once, and once
// the box is closed `from` (by default the active window) has the keyboard again.
void showMessageBox(const std::string& title, const std::string& text, QWidget* from = nullptr);

}  // namespace ui
