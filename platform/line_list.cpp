/*
 * Joins the list into one text and splits a text back into lines. SetText scans a view and copies
 * each piece, so the list keeps no reference to its input.
 */
#include "platform/line_list.h"

namespace platform {

std::string TStringList::Text() const
{
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(std::string_view text)
{
    m_lines.clear();
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            m_lines.emplace_back(text.substr(start));
            break;
        }
        m_lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // Skips the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb" gives
        // two lines.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

}  // namespace platform
