#pragma once

#include <algorithm>

// The largest size or place a theme may give: a little more than the widest
// screen. Beyond it a theme asks for windows and images no screen shows.
constexpr int kThemeSizeLimit = 8192;

// The most rectangles a window region made from a theme's pixels may take.
// The region goes to the X server in one request, 8 bytes a rectangle (the
// server takes 256 KiB a request without big requests, 16 MiB with them), and
// the raster painter clipping to it, as it does on every paint of a shaped
// widget, allocates a span for every rectangle on every row of the region's
// height, 16 bytes each: 256 rectangles on a 1080-row screen are 4.4 MB a
// paint, and 8192 rows (the size limit) 34 MB. Our themes' shapes take 3
// (a caption with cut corners) to 5 (a button face), their most intricate
// image 17 (a title button's glyph); a shape past the limit is not built at
// all but replaced with a plain one.
constexpr int kRegionRectLimit = 256;

// A size or image coordinate read from a theme, held to what a screen can
// show, so that the controls' geometry sums cannot overflow and no drawing
// allocates for pixels nobody sees.
inline int ThemeSize(int value)
{
    return std::clamp(value, -kThemeSizeLimit, kThemeSizeLimit);
}
