#pragma once
// The standard error box: an error icon, the application title as caption,
// one OK button. The app and the windows show their errors through here;
// code below the windows returns its problems to them instead. The windows
// install the real box at start (ui/message_boxes.h); until then, and in
// programs without windows, the message goes to standard error.

#include <functional>
#include <string>

namespace platform {

void showErrorBox(const std::string& message);

// Who shows the messages: the window layer installs the box at start.
void setErrorBoxHandler(std::function<void(const std::string&)> handler);

// Tests take the messages for as long as the guard lives.
class ScopedErrorBoxHandler {
public:
    explicit ScopedErrorBoxHandler(std::function<void(const std::string&)> handler);
    ~ScopedErrorBoxHandler();
    ScopedErrorBoxHandler(const ScopedErrorBoxHandler&) = delete;
    ScopedErrorBoxHandler& operator=(const ScopedErrorBoxHandler&) = delete;

private:
    std::function<void(const std::string&)> m_previous;
};

}  // namespace platform
