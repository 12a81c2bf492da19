// The one line stepper: the pixels of whole-pixel lines (the surface and the predictor's pictures)
// and of lines between fractional ends (the HamClock world map), in order from the first end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/line_steps.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

struct WholeRow {
    int x0, y0, x1, y1;
    Points expected;
};
const WholeRow WHOLE_ROWS[] = {
    {3, 3, 3, 3, {{3, 3}}},
    {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {2, 5, 2, 2, {{2, 5}, {2, 4}, {2, 3}, {2, 2}}},
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    // On the exact half between two rows the line takes the next row at once, from either end:
    // the same line drawn the other way is not the same pixels, and the pictures hold these.
    {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    {-2, 1, 1, -1, {{-2, 1}, {-1, 0}, {0, 0}, {1, -1}}},
};

TEST(LineSteps, WholePixelLinesStepEveryPixelFromTheFirstEnd) {
    for (const WholeRow& row : WHOLE_ROWS) {
        Points got;
        platform::line_steps(row.x0, row.y0, row.x1, row.y1, [&](int x, int y) { got.emplace_back(x, y); });
        EXPECT_EQ(got, row.expected) << row.x0 << "," << row.y0 << " to " << row.x1 << "," << row.y1;
    }
}

TEST(LineSteps, WholePixelLinesAreUnbrokenAndEndAtTheLastEnd) {
    for (int x1 = -7; x1 <= 7; ++x1)
        for (int y1 = -7; y1 <= 7; ++y1) {
            Points got;
            platform::line_steps(0, 0, x1, y1, [&](int x, int y) { got.emplace_back(x, y); });
            ASSERT_EQ(got.size(), static_cast<std::size_t>(std::max(std::abs(x1), std::abs(y1)) + 1));
            EXPECT_EQ(got.back(), std::make_pair(x1, y1));
            for (std::size_t i = 1; i < got.size(); ++i) {
                EXPECT_LE(std::abs(got[i].first - got[i - 1].first), 1);
                EXPECT_LE(std::abs(got[i].second - got[i - 1].second), 1);
            }
        }
}

struct FractionalRow {
    float x0, y0, x1, y1;
    Points expected;
};
// floor(max(|dx|, |dy|)) + 1 steps, both ends included, each point cut toward zero.
const FractionalRow FRACTIONAL_ROWS[] = {
    {0.5f, 0.5f, 3.2f, 1.0f, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
    {2.5f, 2.5f, 2.5f, 2.5f, {{2, 2}, {2, 2}}},
    {-1.5f, 0.25f, 0.5f, 0.25f, {{-1, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {1.0f, 4.0f, 1.0f, 2.0f, {{1, 4}, {1, 3}, {1, 2}, {1, 2}}},
};

TEST(LineSteps, FractionalEndsStepEvenlyAlongTheLongerAxis) {
    for (const FractionalRow& row : FRACTIONAL_ROWS) {
        Points got;
        platform::line_steps_fractional(row.x0, row.y0, row.x1, row.y1, [&](int x, int y) { got.emplace_back(x, y); });
        EXPECT_EQ(got, row.expected) << row.x0 << "," << row.y0 << " to " << row.x1 << "," << row.y1;
    }
}

}  // namespace
