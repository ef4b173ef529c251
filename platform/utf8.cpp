/*
 * Decodes one character per call: the lead byte gives the length and the first bits, each
 * continuation byte adds six more, and the finished value is checked before pos moves past the
 * whole sequence.
 */
#include "platform/utf8.h"

namespace platform {

std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos)
{
    // pos must be below text.size(), as the lead byte is read unchecked. The cast keeps bytes from
    // 0x80 up from turning negative where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
    } else {
        ++pos;
        return std::nullopt;
    }
    if (pos + length > text.size()) {
        ++pos;
        return std::nullopt;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    // Indexed by length: E0 80 80 decodes to 0, below the 0x800 a three-byte form needs, so it is
    // refused.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < least[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return ch;
}

}  // namespace platform
