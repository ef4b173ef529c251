#pragma once
// The standard error box: an error icon, the application title as caption,
// one OK button. Code below the windows reports through here; the windows
// install the real box at start (ui/message_boxes.h). Until then, and in
// programs without windows, the message goes to standard error.

#include <functional>
#include <string>

namespace platform {

void ShowErrorBox(const std::string& message);

// Who shows the messages: the window layer at start, tests to take them.
// An empty function goes back to standard error.
void SetErrorBoxHandler(std::function<void(const std::string&)> handler);

}  // namespace platform
