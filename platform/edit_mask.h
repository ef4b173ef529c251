#pragma once
// The edit-mask language and an editing engine over it; plain code, no widget.
//
// A mask has up to three fields separated by ';':
//  1. The positions. 'L' letter, 'l' optional letter, 'A' letter or digit,
//     'a' optional letter or digit, 'C' any character, 'c' optional any
//     character, '0' digit, '9' optional digit, '#' optional digit or sign.
//     '>' upper-cases the positions after it, '<' lower-cases them, "<>"
//     leaves them as typed. '!' right-aligns a short assigned text. '_' is a
//     blank literal, '\' makes the next character a literal, and any other
//     character is a literal.
//  2. "0": the reported text leaves the literals out; anything else keeps them.
//  3. The character an empty position shows; '_' when not given.
//
// Every position holds one Unicode character; texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MaskSlot { Literal, Letter, LetterOrDigit, AnyChar, Digit, DigitOrSign };
enum class MaskCase { AsTyped, Upper, Lower };

struct MaskPosition {
    MaskSlot slot = MaskSlot::Literal;
    bool required = false;
    MaskCase letterCase = MaskCase::AsTyped;
    char32_t literal = 0;  // for literal positions
};

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const std::string& mask);

    // An empty mask means a plain box.
    bool isMasked() const { return m_masked; }
    const std::vector<MaskPosition>& positions() const { return m_positions; }
    bool keepsLiterals() const { return m_keepLiterals; }
    char32_t blankChar() const { return m_blank; }
    bool rightAligned() const { return m_rightAligned; }

    // What position i stores when ch is typed there (case applied), or 0 when
    // it refuses ch. A blank fits every optional position and 'C'.
    char32_t accept(std::size_t i, char32_t ch) const;

private:
    std::vector<MaskPosition> m_positions;
    bool m_masked = false;
    bool m_keepLiterals = true;
    bool m_rightAligned = false;
    char32_t m_blank = U'_';
};

// The contents of a masked box and its cursor, edited in overwrite mode: a
// typed character goes into the first input position at or after the
// cursor, whatever that holds, so the box takes no more characters than it
// has positions.
class MaskedText {
public:
    void setMask(const std::string& mask);
    const EditMask& mask() const { return m_mask; }

    int length() const { return static_cast<int>(m_cells.size()); }
    int cursor() const { return m_cursor; }
    void setCursor(int position);

    // Types one character at the cursor. Control characters (C0, DEL, C1)
    // and the line and paragraph separators count as blanks, so a pasted,
    // dropped or composed text always stays one harmless line. Returns false when
    // the character was refused or no input position is left.
    bool type(char32_t ch);
    // A paste: its characters typed one by one; refused ones are skipped.
    void paste(std::u32string_view chars);
    void paste(const std::string& utf8);

    // Empties the input position before the cursor and moves onto it.
    void backspace();
    // Empties the input position at or after the cursor.
    void deleteAtCursor();
    // Empties the input positions in [from, to); the cursor goes to from.
    void clearRange(int from, int to);

    // The mask's full length: entries, blanks where nothing was entered,
    // literals in place unless the mask drops them.
    std::string text() const;
    // Lays a text over the positions; blanks and refused characters leave
    // positions empty. The cursor goes to the start.
    void setText(const std::string& text);
    // What the box shows: entries, literals, the blank character.
    std::u32string displayText() const;

private:
    int nextInput(int from) const;
    int previousInput(int before) const;

    EditMask m_mask;
    std::u32string m_cells;  // per position: the entry, or 0 when empty
    int m_cursor = 0;
};

}  // namespace platform
