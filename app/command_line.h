#pragma once
// The game's command line: only --help and --version, answered on the
// terminal before anything needs a display.

#include <optional>

namespace app {

// Prints the usage or the version and returns 0, or says what is wrong with
// the call on standard error and returns 2. Nothing when the command line is
// empty: the game starts.
std::optional<int> answerCommandLine(int argc, char* argv[]);

}  // namespace app
