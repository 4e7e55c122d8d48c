// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's measures are given in twips (1/1440 inch): 15 twips to a pixel at 96 dpi,
// fewer on a screen of higher logical resolution.

#include <QRect>
#include <cmath>

namespace velmora {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kReferenceDpi = 96;
static_assert(kTwipsPerInch / kReferenceDpi == 15, "15 twips to a pixel at 96 dpi");

inline int TwipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline QRect TwipsRect(int left, int top, int width, int height, double dpi) {
    return QRect(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi), TwipsToPixels(width, dpi),
                 TwipsToPixels(height, dpi));
}

}  // namespace velmora
