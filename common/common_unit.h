#pragma once
// The common unit's own start-up and clean-up, run around the start-up
// sequence: before any window exists, and after the message loop returns.

namespace common {

void CommonStartup();
void CommonCleanup();

}  // namespace common
