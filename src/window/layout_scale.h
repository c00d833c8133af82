#pragma once

#include <algorithm>
#include <cmath>

namespace smetko::ui {

// How much larger than designed a host lays out the windows. They were designed in twips for
// "MS Sans Serif" 8.25 pt, in which "a".."z" take 135 pixels at 96 dpi; a host whose font is
// wider scales every place by the ratio of its own font's width of the same letters to that.
// The lower case stands for running text: the captions are mostly lower case, and fonts differ
// there far more than in their capitals (the whole alphabet over 52, the dialog manager's
// average, would leave a caption in a wider font cut). Never below 1: with the real font nothing
// changes, and a narrower font needs no room.
inline constexpr char kDesignLetters[] = "abcdefghijklmnopqrstuvwxyz";
inline constexpr double kDesignLowerCaseExtent = 135.0;

// The scale for a host whose font takes `lowerCaseExtent` pixels for kDesignLetters.
inline double layoutScale(double lowerCaseExtent, double dpi) {
    if (!(lowerCaseExtent > 0) || !(dpi > 0)) return 1.0;
    return std::max(1.0, lowerCaseExtent / (kDesignLowerCaseExtent * dpi / 96.0));
}

// Screen pixels for twips at `dpi`, with the layout's scale (1 for a picture's size).
inline int scaledPixels(int twips, double scale, double dpi) {
    return static_cast<int>(std::lround(twips * scale * dpi / 1440.0));
}

}  // namespace smetko::ui
