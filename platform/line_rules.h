#pragma once
// How lines become the text of a file and back: every line is followed by
// CR LF; on reading a line ends at CR LF, a lone CR or a lone LF, a last
// line without an end still counts, and the first NUL ends the text.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The characters that end a line of text: CR, LF, and NUL, which ends the
// text itself. Whatever must stay one line has them as blanks.
constexpr bool endsLine(char32_t ch) { return ch == U'\r' || ch == U'\n' || ch == 0; }

// The control characters, C0 with DEL and C1: a terminal acts on them
// (ESC, BEL, BS ...) instead of showing them. The line ends are among them.
constexpr bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

// The bidirectional controls (Unicode's Bidi_Control: the Arabic letter
// mark, LRM and RLM, the embeddings and overrides, the isolates). Unseen
// themselves, in a name they would turn the texts that follow it around.
constexpr bool isBidiControl(char32_t ch)
{
    return ch == 0x061C || ch == 0x200E || ch == 0x200F || (ch >= 0x202A && ch <= 0x202E)
           || (ch >= 0x2066 && ch <= 0x2069);
}

// Every line followed by CR LF; no lines give an empty text.
std::string joinLines(const std::vector<std::string>& lines);

// The lines of a text; an empty text gives none.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace platform
