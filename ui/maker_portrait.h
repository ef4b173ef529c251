#pragma once
// The maker's portrait, drawn in code.

#include <QImage>

namespace ui {

inline constexpr int PortraitWidth = 205;
inline constexpr int PortraitHeight = 256;

// 24-bit, PortraitWidth x PortraitHeight.
QImage makerPortrait();

}  // namespace ui
