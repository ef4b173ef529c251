#pragma once
// Colours by the names the windows use, as 0xRRGGBB.

#include <cstdint>

#include <QColor>

namespace platform {

enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clGreen = 0x008000,
    clRed = 0xFF0000,
    clLime = 0x00FF00,
    clBlue = 0x0000FF,
    clWhite = 0xFFFFFF,
};

inline QColor ToQColor(TColor c) { return QColor::fromRgb(static_cast<QRgb>(c) | 0xFF000000u); }

}  // namespace platform
