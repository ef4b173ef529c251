#pragma once
// An unsorted list of text lines with the whole-text join and split of the
// desktop string list the program was written against.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The characters that end a line of text: CR, LF, and NUL, which ends the
// text itself. Whatever must stay one line has them as blanks.
constexpr bool EndsLine(char32_t ch) { return ch == U'\r' || ch == U'\n' || ch == 0; }

class TStringList {
public:
    void Clear() { m_lines.clear(); }
    void Add(std::string line) { m_lines.push_back(std::move(line)); }
    int Count() const { return static_cast<int>(m_lines.size()); }

    std::string& operator[](int index) { return m_lines.at(static_cast<std::size_t>(index)); }
    const std::string& operator[](int index) const { return m_lines.at(static_cast<std::size_t>(index)); }

    // Every line followed by CR LF; an empty list gives an empty text.
    std::string Text() const;
    // Replaces all lines. A line ends at CR LF, a lone CR or a lone LF; a
    // last line without an end still counts; the first NUL ends the text.
    void SetText(std::string_view text);

    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

}  // namespace platform
