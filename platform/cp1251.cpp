/*
 * Converts text between Windows-1251 and UTF-8, one Unicode character at a time. ASCII maps to
 * itself, the main Russian letters map by a fixed offset, and the 64 bytes in between go through
 * one table, read by index one way and searched the other. Chaining both directions shows what a
 * text loses when written.
 */
#include "platform/cp1251.h"

#include <array>

#include "platform/utf8.h"

namespace platform {
namespace {

// 0x80 ... 0xBF; 0xC0 ... 0xFF are U+0410 ... U+044F in order.
constexpr std::array<char16_t, 64> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Three bytes are the most it writes, which is enough up to U+FFFF; the table and the letter range
// stay below that. U+20AC becomes E2 82 AC.
void putUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace

char32_t cp1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    // For example, 0xE0 is 0x20 past the start and gives U+0430.
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    return UpperHalf[byte - 0x80];
}

unsigned char unicodeToCp1251(char32_t ch)
{
    if (ch < 0x80)
        return static_cast<unsigned char>(ch);
    if (ch >= 0x0410 && ch <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (ch - 0x0410));
    for (std::size_t i = 0; i < UpperHalf.size(); ++i) {
        if (UpperHalf[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

std::string cp1251ToUtf8(std::string_view bytes)
{
    std::string out;
    // Russian letters take two bytes each; with many three-byte characters the string simply
    // grows.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        putUtf8(out, cp1251ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // A malformed byte becomes U+FFFD, which is not in the table and so ends as '?'. The loop
    // needs nextUtf8 to move pos forward even when it yields no character.
    while (pos < text.size())
        out += static_cast<char>(unicodeToCp1251(nextUtf8(text, pos).value_or(U'\uFFFD')));
    return out;
}

std::string asWrittenInCp1251(std::string_view text) { return cp1251ToUtf8(utf8ToCp1251(text)); }

}  // namespace platform
