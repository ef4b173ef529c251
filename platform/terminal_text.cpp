#include "platform/terminal_text.h"

#include <cwchar>
#include <optional>

#include <locale.h>

#include "platform/line_rules.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// One character of UTF-8 text: its code, or nothing for a byte that does
// not start a well-formed character, and its length in bytes.
struct Decoded {
    std::optional<char32_t> Code;
    std::size_t Bytes;
};

Decoded DecodeAt(std::string_view text, std::size_t at)
{
    std::size_t next = at;
    const std::optional<char32_t> code = NextUtf8(text, next);
    return {code, next - at};
}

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
        if (!d.Code)
            AppendHexEscape(out, static_cast<unsigned char>(utf8[at]));
        else if (*d.Code == U'\\')
            out += "\\\\";
        else if (*d.Code == 0x1B)
            out += "\\e";
        else if (IsControl(*d.Code))
            AppendHexEscape(out, static_cast<unsigned>(*d.Code));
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
        columns += d.Code ? static_cast<std::size_t>(CharacterColumns(*d.Code)) : 1;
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
        const std::size_t width = d.Code ? static_cast<std::size_t>(CharacterColumns(*d.Code)) : 1;
        if (used + width > room)
            break;
        used += width;
        at += d.Bytes;
    }
    return std::string(utf8.substr(0, at)) + "…";
}

}  // namespace platform
