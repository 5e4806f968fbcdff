#include "render/strip_plan.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render::PixelBox;
using render::StripPlan;

// The strips of each area cover its rows exactly once, in order, across its width.
void expectCovers(const std::vector<PixelBox>& areas, const std::vector<PixelBox>& strips) {
    std::size_t next = 0;
    for (const PixelBox& area : areas) {
        int row = area.y;
        while (row < area.bottom()) {
            ASSERT_LT(next, strips.size()) << "area at row " << area.y << " left uncovered from row " << row;
            const PixelBox& strip = strips[next++];
            EXPECT_EQ(strip.x, area.x);
            EXPECT_EQ(strip.width, area.width);
            EXPECT_EQ(strip.y, row);
            EXPECT_GT(strip.height, 0);
            row = strip.bottom();
        }
        EXPECT_EQ(row, area.bottom());
    }
    EXPECT_EQ(next, strips.size());
}

TEST(StripPlan, CutsEveryAreaIntoStripsThatCoverItOnceAndWholeForOneWorker) {
    StripPlan plan;
    plan.setPicture(-3, 1440);
    const std::vector<PixelBox> areas{{0, -3, 960, 1440}, {0, 10, 960, 31}, {5, 100, 7, 97}};
    std::vector<PixelBox> strips;
    for (const int workers : {1, 2, 8}) {
        plan.cut(areas, workers, strips);
        expectCovers(areas, strips);
        if (workers == 1) {
            EXPECT_EQ(strips, areas);
        }
    }
    plan.cut(areas, 8, strips);
    EXPECT_GE(strips.size(), 16U) << "a frame-sized area is shared among eight workers";
    for (const PixelBox& strip : strips) {
        if (strip.height < 32) {
            // Only an area too low to cut stays under the fewest rows.
            EXPECT_TRUE(strip == areas[1]) << "strip at row " << strip.y << " of " << strip.height << " rows";
        }
    }
}

// Once the rows have been timed, a band that cost ten times as much a row gets strips
// of a tenth of the rows, so that the strips take about as long as one another.
TEST(StripPlan, CutsWhereTheRowsCostMoreIntoThinnerStrips) {
    StripPlan plan;
    plan.setPicture(0, 1200);
    plan.learn({0, 0, 960, 1200}, 1200.0);   // 1 µs a row
    plan.learn({0, 200, 960, 200}, 2000.0);  // rows 200 to 399: 10 µs a row
    std::vector<PixelBox> strips;
    const std::vector<PixelBox> areas{{0, 0, 960, 1200}};
    plan.cut(areas, 4, strips);
    expectCovers(areas, strips);
    double most = 0.0;
    double least = 1e9;
    for (const PixelBox& strip : strips) {
        double cost = 0.0;
        for (int row = strip.y; row < strip.bottom(); ++row) {
            cost += row >= 200 && row < 400 ? 10.0 : 1.0;
        }
        most = std::max(most, cost);
        least = std::min(least, cost);
    }
    // 3000 µs in 12 strips: 250 each, give or take a row or the fewest rows.
    EXPECT_LE(most, 250.0 + 10.0 * 32) << "the costly band is cut fine";
    EXPECT_GE(least, 32.0);

    // A picture of another height starts again with all rows alike.
    plan.setPicture(0, 600);
    plan.cut({{0, 0, 960, 600}}, 2, strips);
    ASSERT_EQ(strips.size(), 6U);
    EXPECT_EQ(strips.front().height, 100);
}

// What a draw should cost is known only for rows timed before: a picture drawn for the
// first time, or a row it never drew, leaves it unknown (and the draw shared out).
TEST(StripPlan, ExpectsTheCostOfTimedRowsOnly) {
    StripPlan plan;
    plan.setPicture(0, 100);
    const std::vector<PixelBox> band{{0, 10, 50, 20}};
    EXPECT_FALSE(plan.expectedMicroseconds(band).has_value()) << "never timed";
    plan.learn({0, 0, 50, 40}, 80.0);  // 2 µs a row
    ASSERT_TRUE(plan.expectedMicroseconds(band).has_value());
    EXPECT_NEAR(*plan.expectedMicroseconds(band), 40.0, 1e-3);
    EXPECT_FALSE(plan.expectedMicroseconds({{0, 30, 50, 20}}).has_value()) << "rows 40 to 49 never timed";
    plan.setPicture(0, 120);
    EXPECT_FALSE(plan.expectedMicroseconds(band).has_value()) << "a picture of another height starts afresh";
}

}  // namespace
