#pragma once
// One decoder of UTF-8 for the program's own code: the file code page and
// the text shown on a terminal read characters the same way.

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The character at pos, with pos moved past it; for a byte that does not
// start a well-formed character (overlong, a surrogate, past U+10FFFF, cut
// short), nothing, with pos moved past that one byte.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos);

}  // namespace platform
