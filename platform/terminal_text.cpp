/*
 * Escapes, measures and cuts UTF-8 text for display. All three functions walk the text through
 * decodeAt, which gives a character and its byte length, and treat a malformed byte as a unit of
 * its own. Measuring and cutting share characterColumns, so their widths agree.
 */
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
    std::optional<char32_t> code;
    std::size_t bytes;
};

Decoded decodeAt(std::string_view text, std::size_t at)
{
    // The callers advance by this difference, so their loops end only because nextUtf8 moves next
    // forward, even on a bad byte.
    std::size_t next = at;
    const std::optional<char32_t> code = nextUtf8(text, next);
    return {code, next - at};
}

void appendHexEscape(std::string& out, unsigned value)
{
    // High nibble first: 0x9F becomes \x9f.
    static constexpr char Digits[] = "0123456789abcdef";
    out += "\\x";
    out += Digits[(value >> 4) & 0xF];
    out += Digits[value & 0xF];
}

// Columns of one character, by the C library's tables for UTF-8 text
// whatever the program's own locale.
int characterColumns(char32_t code)
{
    if (code < 0x7F)
        return 1;
    // Created once and kept for the life of the process. uselocale switches only the calling
    // thread, and the previous locale is restored right after the lookup.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8)
        return 1;
    const locale_t previous = uselocale(utf8);
    const int columns = ::wcwidth(static_cast<wchar_t>(code));
    uselocale(previous);
    // wcwidth gives -1 for a character it deems unprintable, which would become a huge count once
    // cast to size_t.
    return columns < 0 ? 1 : columns;
}

}  // namespace

std::string visibleControls(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        // Backslash and ESC are tested before the general control case, since ESC is itself a
        // control and would come out as \x1b.
        const Decoded d = decodeAt(utf8, at);
        if (!d.code)
            appendHexEscape(out, static_cast<unsigned char>(utf8[at]));
        else if (*d.code == U'\\')
            out += "\\\\";
        else if (*d.code == 0x1B)
            out += "\\e";
        else if (isControl(*d.code))
            appendHexEscape(out, static_cast<unsigned>(*d.code));
        else
            out.append(utf8.substr(at, d.bytes));
        at += d.bytes;
    }
    return out;
}

std::size_t terminalColumns(std::string_view utf8)
{
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const Decoded d = decodeAt(utf8, at);
        columns += d.code ? static_cast<std::size_t>(characterColumns(*d.code)) : 1;
        at += d.bytes;
    }
    return columns;
}

std::string cutToColumns(std::string_view utf8, std::size_t columns)
{
    if (terminalColumns(utf8) <= columns)
        return std::string(utf8);
    // Not even the ellipsis fits in zero columns, and columns - 1 below would wrap around.
    if (columns == 0)
        return {};
    // Room for the ellipsis, one column.
    const std::size_t room = columns - 1;
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const Decoded d = decodeAt(utf8, at);
        const std::size_t width = d.code ? static_cast<std::size_t>(characterColumns(*d.code)) : 1;
        // "abcde" cut to 4 has room 3 and gives "abc…". A zero-width mark still passes when the
        // room is used up, so it stays with its base, while a wide character with one column left
        // is dropped whole.
        if (used + width > room)
            break;
        used += width;
        at += d.bytes;
    }
    return std::string(utf8.substr(0, at)) + "…";
}

}  // namespace platform
