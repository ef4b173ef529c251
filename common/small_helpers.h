#pragma once
// Small operations the common unit's dialogs and the game share.

#include <string>

#include "platform/line_list.h"

namespace common {

// The text without leading and trailing blanks (code 32 only; tabs stay).
std::string TrimBlanks(const std::string& text);

// Line i of the list, counted from 0; empty when i lies outside it.
std::string LineAt(const platform::TStringList& lines, int i);

}  // namespace common
