#pragma once
// The program's two modal boxes.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// Makes platform::showErrorBox show the standard error box: an error icon,
// the application title as caption, one OK button. The box is modal to the
// application and the call returns at once.
void installErrorBox();

// The standard error boxes of these messages, one after another; `then` runs
// once the last has closed, at once when there are none.
void showErrorBoxes(std::vector<std::string> messages, std::function<void()> then);

// A message box with one "OK" button and no icon; an empty title means the
// application title. Modal to the application; returns at once, and once
// the box is closed `from` (by default the active window) has the keyboard again.
void showMessageBox(const std::string& title, const std::string& text, QWidget* from = nullptr);

}  // namespace ui
