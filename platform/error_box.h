#pragma once
// The standard error box: an error icon, the application title as caption,
// one OK button.

#include <functional>
#include <string>

namespace platform {

void ShowErrorBox(const std::string& message);

// Tests take the messages instead of a modal box; an empty function restores the box.
void SetErrorBoxHandler(std::function<void(const std::string&)> handler);

}  // namespace platform
