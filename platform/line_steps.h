// The pixels of a straight line, for every picture that draws lines: the window's surface and the
// pictures the predictor writes step whole-pixel ends by Bresenham's steps (line_steps); the
// HamClock world map, whose segment ends fall between pixels, steps them evenly along the longer
// axis (line_steps_fractional). Each hands the pixels to plot(x, y) in order from the first end;
// what falls off a picture is the caller's to drop.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

// Each pixel from (x0, y0) to (x1, y1), both ends included: max(|dx|, |dy|) + 1 of them.
template <class Plot>
void line_steps(int x0, int y0, int x1, int y1, Plot&& plot) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// A line between ends in pixel units that need not be whole: n = floor(max(|dx|, |dy|)) + 1
// equal steps, n + 1 points from (x0, y0) to (x1, y1) both included, each cut toward zero to its
// pixel (a pixel may come twice). The float arithmetic is the pictures' own: keep it as it is,
// or the HamClock map's bytes change.
template <class Plot>
void line_steps_fractional(float x0, float y0, float x1, float y1, Plot&& plot) {
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int k = 0; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        plot(static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t));
    }
}

}  // namespace platform
