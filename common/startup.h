#pragma once
// What the program sets up before any window exists: the tooltip pause, the
// random seed and the keyboard table.

namespace common {

void CommonStartup();

}  // namespace common
