#pragma once
// The layout arithmetic of the window, free of Qt: how the layout
// description's design values become those on a display whose text is not as
// high as the design's, how high an edit field is, how much it holds. The
// window and the web page both take them from here.

#include "layout/MulDiv.h"

namespace simps {

struct DesignBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A control's bounds for text `textHeight` pixels high where the design had
// `designTextHeight`: the edges are scaled, not the width and height.
constexpr DesignBounds ScaleBounds(DesignBounds r, int textHeight, int designTextHeight) {
    const int left = MulDiv(r.left, textHeight, designTextHeight);
    const int top = MulDiv(r.top, textHeight, designTextHeight);
    const int right = MulDiv(r.left + r.width, textHeight, designTextHeight);
    const int bottom = MulDiv(r.top + r.height, textHeight, designTextHeight);
    return {left, top, right - left, bottom - top};
}

// A control's own font height in pixels, scaled the same way: the point size
// is what scales, in whole points, on a display of `ppi` pixels per inch.
constexpr int ScaledFontPixels(int pixels, int textHeight, int designTextHeight, int ppi) {
    const int points = MulDiv(pixels, 72, ppi);
    return MulDiv(MulDiv(points, textHeight, designTextHeight), ppi, 72);
}

// An edit field is as high as its font's line plus this many pixels.
constexpr int kEditHeightOverLine = 8;

// What an edit field holds at most, in UTF-16 units: twice the longest text
// that can fail with its own quoted message (a rejected text of 4059
// characters or more gets one and the same error), and small enough that
// laying the field out again after a paste or a key stays far below a tenth
// of a second on a slow machine (Qt lays the whole text out; at 32767
// characters that took 50 ms here and over 100 ms on slower ones). A longer
// paste or text is cut to it.
constexpr int kEditMaxLength = 8192;

}  // namespace simps
