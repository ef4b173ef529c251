/*
 * Parses an edit mask into a row of positions and keeps the entered characters in a matching row
 * of cells. For each typed or loaded character MaskedText picks the position, turns unwanted
 * characters into blanks, and lets EditMask::accept decide what is stored. A cell holding 0 is
 * empty, and the cells must stay as many as the positions, so a mask is changed through setMask.
 * text() gives empty cells as spaces, displayText() as the mask's blank character.
 */
#include "platform/edit_mask.h"

#include <algorithm>

#include <QList>

#include "platform/line_rules.h"
#include "platform/qt_text.h"

namespace platform {
namespace {

// Works in whole code points, so a character outside the 16-bit range still fills one cell.
std::u32string toU32(const std::string& utf8)
{
    const QList<uint> ucs4 = toQt(utf8).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

std::string fromU32(const std::u32string& text)
{
    return fromQt(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}

// Characters that would break the text into lines or fields, that a
// terminal would act on when the text is printed, or that would turn the
// texts shown after it around, arrive as blanks.
char32_t oneLine(char32_t ch)
{
    return isControl(ch) || isBidiControl(ch) || ch == U'\u2028' || ch == U'\u2029' ? U' ' : ch;
}

bool isAsciiDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

}  // namespace

// A mask is a pattern, then optionally a literals field and a blank character, split by
// semicolons. ">LL-00;0;_" gives two upper-case letters, a literal dash and two digits, leaves the
// dash out of text(), and shows empty cells as underscores.
EditMask::EditMask(const std::string& mask) : m_masked(!mask.empty())
{
    const std::u32string m = toU32(mask);
    MaskCase letterCase = MaskCase::AsTyped;
    // letterCase is captured by reference, so each input position takes the case in force at its
    // place in the pattern.
    const auto input = [&](MaskSlot slot, bool required) { m_positions.push_back({slot, required, letterCase, 0}); };
    const auto literal = [&](char32_t ch) { m_positions.push_back({MaskSlot::Literal, false, MaskCase::AsTyped, ch}); };

    std::size_t i = 0;
    for (; i < m.size() && m[i] != U';'; ++i) {
        const char32_t ch = m[i];
        const bool next = i + 1 < m.size();
        switch (ch) {
        case U'\\':
            // Stepping over the escaped character here keeps an escaped semicolon from ending the
            // pattern. A backslash at the very end adds nothing.
            if (next)
                literal(m[++i]);
            break;
        case U'>':
            letterCase = MaskCase::Upper;
            break;
        case U'<':
            // "<>" ends case conversion; its second character is skipped, or it would switch to
            // upper case.
            if (next && m[i + 1] == U'>') {
                letterCase = MaskCase::AsTyped;
                ++i;
            } else {
                letterCase = MaskCase::Lower;
            }
            break;
        case U'!':
            m_rightAligned = true;
            break;
        case U'L':
            input(MaskSlot::Letter, true);
            break;
        case U'l':
            input(MaskSlot::Letter, false);
            break;
        case U'A':
            input(MaskSlot::LetterOrDigit, true);
            break;
        case U'a':
            input(MaskSlot::LetterOrDigit, false);
            break;
        case U'C':
            input(MaskSlot::AnyChar, true);
            break;
        case U'c':
            input(MaskSlot::AnyChar, false);
            break;
        case U'0':
            input(MaskSlot::Digit, true);
            break;
        case U'9':
            input(MaskSlot::Digit, false);
            break;
        case U'#':
            input(MaskSlot::DigitOrSign, false);
            break;
        case U'_':
            literal(U' ');
            break;
        default:
            literal(ch);
            break;
        }
    }
    // Without a semicolon the literals setting and the blank character keep their defaults.
    if (i >= m.size())
        return;

    const std::u32string rest = m.substr(i + 1);
    const std::size_t second = rest.find(U';');
    const std::u32string keepField = rest.substr(0, second);
    // Only a field starting with 0 drops the literals; an empty field keeps them.
    m_keepLiterals = keepField.empty() || keepField[0] != U'0';
    if (second != std::u32string::npos && second + 1 < rest.size())
        m_blank = rest[second + 1];
}

// Returns the character to store, with the position's case applied, or 0 when it is refused.
// Callers can store the result directly, since 0 also marks an empty cell.
char32_t EditMask::accept(std::size_t i, char32_t ch) const
{
    if (i >= m_positions.size())
        return 0;
    const MaskPosition& p = m_positions[i];
    // A space may stand in an optional position, or in a required one that takes any character;
    // required letters and digits refuse it.
    if (ch == U' ')
        return p.slot != MaskSlot::Literal && (!p.required || p.slot == MaskSlot::AnyChar) ? ch : 0;

    bool fits = false;
    switch (p.slot) {
    case MaskSlot::Literal:
        fits = false;
        break;
    case MaskSlot::Letter:
        fits = QChar::isLetter(ch);
        break;
    case MaskSlot::LetterOrDigit:
        fits = QChar::isLetter(ch) || isAsciiDigit(ch);
        break;
    case MaskSlot::AnyChar:
        fits = true;
        break;
    case MaskSlot::Digit:
        fits = isAsciiDigit(ch);
        break;
    case MaskSlot::DigitOrSign:
        fits = isAsciiDigit(ch) || ch == U'+' || ch == U'-';
        break;
    }
    if (!fits)
        return 0;
    switch (p.letterCase) {
    case MaskCase::Upper:
        return QChar::toUpper(ch);
    case MaskCase::Lower:
        return QChar::toLower(ch);
    case MaskCase::AsTyped:
        break;
    }
    return ch;
}

void MaskedText::setMask(const std::string& mask)
{
    m_mask = EditMask(mask);
    // Text entered under the previous mask is dropped, as its cells need not line up with the new
    // positions.
    m_cells.assign(m_mask.positions().size(), 0);
    m_cursor = 0;
}

// The cursor may equal length(), which is the place after the last cell.
void MaskedText::setCursor(int position) { m_cursor = std::clamp(position, 0, length()); }

int MaskedText::nextInput(int from) const
{
    const auto& positions = m_mask.positions();
    for (int i = std::max(from, 0); i < length(); ++i)
        if (positions[i].slot != MaskSlot::Literal)
            return i;
    return -1;
}

int MaskedText::previousInput(int before) const
{
    const auto& positions = m_mask.positions();
    for (int i = std::min(before, length()) - 1; i >= 0; --i)
        if (positions[i].slot != MaskSlot::Literal)
            return i;
    return -1;
}

bool MaskedText::type(char32_t ch)
{
    const int p = nextInput(m_cursor);
    if (p < 0)
        return false;
    // A refused character changes neither cell nor cursor. With "00-00" and the cursor at 1, a 5
    // goes into cell 1 and the cursor jumps over the dash to 3.
    const char32_t stored = m_mask.accept(p, oneLine(ch));
    if (stored == 0)
        return false;
    m_cells[p] = stored;
    const int next = nextInput(p + 1);
    m_cursor = next < 0 ? length() : next;
    return true;
}

// Refused characters are skipped, not fatal: "12-34" pasted at the start of "00-00" loses its dash
// and fills all four digits. Once no input position is left, the rest is ignored.
void MaskedText::paste(std::u32string_view chars)
{
    for (const char32_t ch : chars)
        type(ch);
}

void MaskedText::paste(const std::string& utf8) { paste(toU32(utf8)); }

// Empties the nearest input position to the left, passing over literals, and puts the cursor on
// it.
void MaskedText::backspace()
{
    const int p = previousInput(m_cursor);
    if (p < 0)
        return;
    m_cells[p] = 0;
    m_cursor = p;
}

// On a literal this empties the next input position after it; the cursor does not move.
void MaskedText::deleteAtCursor()
{
    const int p = nextInput(m_cursor);
    if (p >= 0)
        m_cells[p] = 0;
}

void MaskedText::clearRange(int from, int to)
{
    from = std::clamp(from, 0, length());
    // Clamping against the already clamped start turns a reversed range into an empty one.
    to = std::clamp(to, from, length());
    for (int i = from; i < to; ++i)
        m_cells[i] = 0;
    m_cursor = from;
}

// Cells left empty still take up a space, so the characters after them keep their places and
// setText can put them back.
std::string MaskedText::text() const
{
    const auto& positions = m_mask.positions();
    std::u32string text;
    for (int i = 0; i < length(); ++i) {
        if (positions[i].slot == MaskSlot::Literal) {
            if (m_mask.keepsLiterals())
                text += positions[i].literal;
        } else {
            text += m_cells[i] ? m_cells[i] : U' ';
        }
    }
    return fromU32(text);
}

void MaskedText::setText(const std::string& text)
{
    // Lists the positions that text() writes, in the same order, so the k-th character of a text
    // belongs to places[k].
    const auto& positions = m_mask.positions();
    std::vector<int> places;
    for (int i = 0; i < length(); ++i)
        if (m_mask.keepsLiterals() || positions[i].slot != MaskSlot::Literal)
            places.push_back(i);

    std::u32string t = toU32(text);
    // With the mask "!999" the text "7" is padded to two spaces and a 7, so it lands in the last
    // cell.
    if (m_mask.rightAligned() && t.size() < places.size())
        t.insert(0, places.size() - t.size(), U' ');

    m_cells.assign(positions.size(), 0);
    // Characters beyond the last place are cut off.
    for (std::size_t k = 0; k < std::min(t.size(), places.size()); ++k) {
        const int i = places[k];
        const char32_t ch = oneLine(t[k]);
        // A character at a literal's place is used up without being compared. Spaces leave the
        // cell empty, so it shows the blank character, and a character the mask refuses leaves it
        // empty as well.
        if (positions[i].slot != MaskSlot::Literal && ch != U' ')
            m_cells[i] = m_mask.accept(i, ch);
    }
    m_cursor = 0;
}

// Literals are shown here even when the mask leaves them out of text(), so an index in this string
// is also a cursor position.
std::u32string MaskedText::displayText() const
{
    const auto& positions = m_mask.positions();
    std::u32string shown;
    for (int i = 0; i < length(); ++i) {
        if (positions[i].slot == MaskSlot::Literal)
            shown += positions[i].literal;
        else
            shown += m_cells[i] ? m_cells[i] : m_mask.blankChar();
    }
    return shown;
}

}  // namespace platform
