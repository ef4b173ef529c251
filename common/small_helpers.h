#pragma once
// Small operations the common unit's dialogs and the game share.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/line_list.h"

namespace common {

// The text without leading and trailing blanks (code 32 only; tabs stay).
std::string TrimBlanks(const std::string& text);

// Line i of the list, counted from 0; empty when i lies outside it.
std::string LineAt(const platform::TStringList& lines, int i);

// The largest and the smallest value. The list must not be empty.
std::int32_t MaxOfInts(std::span<const std::int32_t> values);
std::int32_t MinOfInts(std::span<const std::int32_t> values);
inline std::int32_t MaxOfInts(std::initializer_list<std::int32_t> values)
{
    return MaxOfInts(std::span<const std::int32_t>(values.begin(), values.size()));
}
inline std::int32_t MinOfInts(std::initializer_list<std::int32_t> values)
{
    return MinOfInts(std::span<const std::int32_t>(values.begin(), values.size()));
}

}  // namespace common
