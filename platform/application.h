#pragma once
// Process-wide facts the windows share: the application title, the running
// program's path and the tooltip pause. Set once at start.

#include <string>

namespace platform {

// Largest window extent we hand to the window system; a larger field is
// cut to it, on screen and in the square's motion alike.
inline constexpr int MaxWindowExtent = 8192;

void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// Full path of the running program's file as the system's bytes, which
// need not be UTF-8; empty, with the reason on standard error, when the
// system cannot tell it.
std::string ExeName();
// Tests place the program elsewhere, so its files go to a folder of theirs;
// an empty path restores the real one.
void SetExeNameForTest(const std::string& path);

// How long a control's tooltip stays up, in milliseconds.
void SetHintHidePause(int ms);
int HintHidePause();

}  // namespace platform
