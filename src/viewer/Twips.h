// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's unit. Every layout is written in twips, 15 to a screen pixel, and converted here once,
// where a widget is placed, so that each number can be checked against the layout it comes from.

#include <cmath>

namespace lumetra::twips {

inline constexpr int kPerPixel = 15;

// Twips to the nearest whole pixel, halves away from zero. fontScale stretches a layout drawn for
// the small 8-point font to a larger desktop font (1 keeps it as drawn).
inline int toPixels(double twips, double fontScale = 1.0)
{
    return int(std::lround(twips * fontScale / kPerPixel));
}

// Pixels (a widget's size, a mouse position) to twips.
constexpr int fromPixels(int pixels)
{
    return pixels * kPerPixel;
}

} // namespace lumetra::twips
