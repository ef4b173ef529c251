#pragma once
// Windows-1251, the code page of both files on disk. The table is total:
// every byte has a character and goes back to the same byte, the unassigned
// 0x98 included (as U+0098).

#include <string>
#include <string_view>

namespace platform {

char32_t cp1251ToUnicode(unsigned char byte);

// The byte of a character, or '?' when code page 1251 has no form for it.
unsigned char unicodeToCp1251(char32_t ch);

std::string cp1251ToUtf8(std::string_view bytes);

// Malformed UTF-8 counts as characters without a 1251 form: one '?' per bad byte.
std::string utf8ToCp1251(std::string_view text);

// The UTF-8 text as it reads back once written in code page 1251: '?' for
// every character without a 1251 form.
std::string asWrittenInCp1251(std::string_view text);

}  // namespace platform
