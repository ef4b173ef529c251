#pragma once
// Process-wide facts: the application title and the running program's path.

#include <string>

namespace platform {

// Largest window extent we hand to the window system; a larger field is
// cut to it, on screen and in the square's motion alike.
inline constexpr int MaxWindowExtent = 8192;

// The caption of the windows and dialogs that have no title of their own,
// and the settings file's header.
inline const std::string ApplicationTitle = "Кварлонная тирзеля";

// Full path of the running program's file as the system's bytes, which
// need not be UTF-8; empty, with the reason on standard error, when the
// system cannot tell it.
std::string exeName();
// Tests place the program elsewhere, so its files go to a folder of theirs,
// for as long as the guard lives.
class ScopedExeName {
public:
    explicit ScopedExeName(std::string path);
    ~ScopedExeName();
    ScopedExeName(const ScopedExeName&) = delete;
    ScopedExeName& operator=(const ScopedExeName&) = delete;

private:
    std::string m_previous;
};

}  // namespace platform
