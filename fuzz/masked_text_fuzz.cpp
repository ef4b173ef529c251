// The mask engine over any mask and any typing: the first line of the input
// is the mask, the rest is typed, pasted, erased and assigned.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <QList>
#include <QString>

#include "platform/edit_mask.h"

namespace {

std::size_t codePoints(const std::string& utf8)
{
    const QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return static_cast<std::size_t>(q.toUcs4().size());
}

// Line breaks and whatever a terminal would act on.
bool breaksTheLine(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == U'\u2028' || ch == U'\u2029';
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string mask = input.substr(0, newline);
    const std::string typed = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    platform::MaskedText text;
    text.setMask(mask);
    std::size_t inputs = 0;
    for (const platform::MaskPosition& p : text.mask().positions())
        inputs += p.slot != platform::MaskSlot::Literal;
    const std::size_t reported = text.mask().keepsLiterals() ? text.mask().positions().size() : inputs;

    const auto check = [&] {
        const std::u32string shown = text.displayText();
        require(shown.size() == text.mask().positions().size());
        require(text.cursor() >= 0 && text.cursor() <= text.length());
        require(codePoints(text.text()) == reported);
        // Whatever was typed, an input position never holds a line break
        // or a control character.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (text.mask().positions()[i].slot != platform::MaskSlot::Literal)
                require(!breaksTheLine(shown[i]) || shown[i] == text.mask().blankChar());
    };

    check();
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        switch (c) {
        case 0x01:
            text.backspace();
            break;
        case 0x02:
            text.deleteAtCursor();
            break;
        case 0x03:
            text.setCursor(static_cast<int>(i % 40) - 5);
            break;
        case 0x04:
            text.clearRange(static_cast<int>(i % 30) - 3, static_cast<int>(i % 17));
            break;
        default:
            text.paste(typed.substr(i, 1 + i % 3));
            break;
        }
        check();
    }
    text.setText(typed);
    check();
    const std::string once = text.text();
    text.setText(once);
    require(text.text() == once);
    return 0;
}
