#include "platform/terminal_text.h"

#include <cwchar>
#include <locale.h>

namespace platform {
namespace {

// One character of UTF-8 text: its code and length in bytes; a byte that
// does not start a well-formed character has length 1 and Valid false.
struct Decoded {
    char32_t Code = 0;
    std::size_t Bytes = 1;
    bool Valid = false;
};

Decoded DecodeAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    Decoded d;
    d.Code = lead;
    if (lead < 0x80) {
        d.Valid = true;
        return d;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return d;
    }
    if (at + length > text.size())
        return d;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return d;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return d;
    d = {code, length, true};
    return d;
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

void AppendHexEscape(std::string& out, unsigned value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    out += "\\x";
    out += Digits[(value >> 4) & 0xF];
    out += Digits[value & 0xF];
}

// Columns of one character, by the C library's tables for UTF-8 text
// whatever the program's own locale.
int CharacterColumns(char32_t code)
{
    if (code < 0x7F)
        return 1;
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8)
        return 1;
    const locale_t previous = uselocale(utf8);
    const int columns = ::wcwidth(static_cast<wchar_t>(code));
    uselocale(previous);
    return columns < 0 ? 1 : columns;
}

}  // namespace

std::string VisibleControls(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Decoded d = DecodeAt(utf8, at);
        if (!d.Valid)
            AppendHexEscape(out, static_cast<unsigned char>(utf8[at]));
        else if (d.Code == U'\\')
            out += "\\\\";
        else if (d.Code == 0x1B)
            out += "\\e";
        else if (IsControl(d.Code))
            AppendHexEscape(out, static_cast<unsigned>(d.Code));
        else
            out.append(utf8.substr(at, d.Bytes));
        at += d.Bytes;
    }
    return out;
}

std::size_t TerminalColumns(std::string_view utf8)
{
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const Decoded d = DecodeAt(utf8, at);
        columns += d.Valid ? static_cast<std::size_t>(CharacterColumns(d.Code)) : 1;
        at += d.Bytes;
    }
    return columns;
}

std::string CutToColumns(std::string_view utf8, std::size_t columns)
{
    if (TerminalColumns(utf8) <= columns)
        return std::string(utf8);
    if (columns == 0)
        return {};
    // Room for the ellipsis, one column.
    const std::size_t room = columns - 1;
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const Decoded d = DecodeAt(utf8, at);
        const std::size_t width = d.Valid ? static_cast<std::size_t>(CharacterColumns(d.Code)) : 1;
        if (used + width > room)
            break;
        used += width;
        at += d.Bytes;
    }
    return std::string(utf8.substr(0, at)) + "…";
}

}  // namespace platform
