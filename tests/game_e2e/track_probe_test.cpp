// The game screen's hit-test areas and touch areas, through `tambelorina probe`.

#include <gtest/gtest.h>

#include <string>

#include "game_run.hpp"

namespace {

using game_e2e::json;
using game_e2e::StagePoint;

struct Expected {
    const char* where;
    StagePoint point;
    bool colision;
    bool tierra;
    bool control1;
    bool control2;
    bool meta;
    const char* button;  // nullptr: no named button
};

// A point of a checkpoint strip, given in the strip's own units (length u from 0 to 120,
// thickness v from 0 to 7) and placed with the strip's transform on the game screen.
StagePoint control1At(double u, double v) {
    return {-1.042725 * u + 0.706512 * v + 129.95, -1.042831 * u - 0.706436 * v + 127.0};
}
StagePoint control2At(double u, double v) {
    return {-1.101715 * u + 0.000366 * v + 113.35, -0.000397 * u - 0.999115 * v + 388.0};
}

const std::vector<Expected> kPoints = {
    {"the car's start", {260.95, 295.55}, false, false, false, false, false, nullptr},
    {"right-hand straight", {261.0, 200.0}, false, false, false, false, false, nullptr},
    {"top straight", {180.0, 55.0}, false, false, false, false, false, nullptr},
    {"left side", {50.0, 200.0}, false, false, false, false, false, nullptr},
    // The right-hand straight keeps its width up to the top: lane across 46.5 px at y 130
    // and 48.8 px at y 160.
    {"right straight y 130, inner side", {238.0, 130.0}, false, false, false, false, false, nullptr},
    {"right straight y 130, outer side", {284.5, 130.0}, false, false, false, false, false, nullptr},
    {"right straight y 160, inner side", {236.5, 160.0}, false, false, false, false, false, nullptr},
    {"right straight y 160, outer side", {285.3, 160.0}, false, false, false, false, false, nullptr},
    // The lane's inner top-left corner comes within 4.5 px of (103, 100), just beside the
    // wall piece at the cone's foot.
    {"lane at the inner top-left corner", {98.5, 100.0}, false, false, false, false, false, nullptr},
    {"wall piece at the inner corner", {108.0, 92.0}, true, true, false, false, false, nullptr},
    {"diagonal", {160.0, 295.55}, false, false, false, false, false, nullptr},
    {"bottom straight", {150.0, 445.0}, false, false, false, false, false, nullptr},
    // The grass strip right of the right-hand straight, 3.6 px wide at the start height.
    {"grass strip, left", {290.0, 295.55}, false, true, false, false, false, nullptr},
    {"grass strip, middle", {291.5, 295.55}, false, true, false, false, false, nullptr},
    {"grass strip, right", {292.8, 295.55}, false, true, false, false, false, nullptr},
    {"wall beyond the strip", {293.5, 295.55}, true, true, false, false, false, nullptr},
    // Along the start column the grass covers y < 29.6 and y > 466.9, the walls y < 10.7
    // and y > 467.8.
    {"start column, lane top", {260.95, 30.5}, false, false, false, false, false, nullptr},
    {"start column, grass top", {260.95, 20.0}, false, true, false, false, false, nullptr},
    {"start column, wall top", {260.95, 10.0}, true, true, false, false, false, nullptr},
    {"start column, lane bottom", {260.95, 466.0}, false, false, false, false, false, nullptr},
    {"start column, grass bottom", {260.95, 467.4}, false, true, false, false, false, nullptr},
    {"start column, wall bottom", {260.95, 468.5}, true, true, false, false, false, nullptr},
    // The wall frame's opening: x 6 to 311.85 above y 232, to 292.9 below.
    {"left wall", {3.0, 200.0}, true, true, false, false, false, nullptr},
    {"top wall at its sag", {161.6, 11.5}, true, true, false, false, false, nullptr},
    {"below the sag", {161.6, 13.0}, false, true, false, false, false, nullptr},
    {"right wall, upper part", {315.0, 100.0}, true, true, false, false, false, nullptr},
    {"pocket above the step", {300.0, 225.0}, false, true, false, false, false, nullptr},
    {"step of the right wall", {300.0, 240.0}, true, true, false, false, false, nullptr},
    {"bottom wall", {150.0, 475.0}, true, true, false, false, false, nullptr},
    // The finish line at the start column: upper bar, band and lower bar.
    {"line, upper bar", {260.95, 256.5}, false, false, false, false, true, nullptr},
    {"line, band", {260.95, 265.0}, false, false, false, false, true, nullptr},
    {"line, lower bar", {260.95, 273.2}, false, false, false, false, true, nullptr},
    {"just short of the line", {260.95, 275.0}, false, false, false, false, false, nullptr},
    {"just past the line", {260.95, 254.5}, false, false, false, false, false, nullptr},
    // The checkpoints, invisible at alpha 3/255, test like any filled area.
    {"control1 across the lane", control1At(70.0, 3.5), false, false, true, false, false, nullptr},
    {"control1 in the grass", control1At(20.0, 3.5), false, true, true, false, false, nullptr},
    {"beside control1", control1At(70.0, 10.0), false, false, false, false, false, nullptr},
    {"control2 across the lane", control2At(60.0, 3.5), false, false, false, true, false, nullptr},
    {"control2 in the grass", control2At(10.0, 3.5), false, true, false, true, false, nullptr},
    {"beside control2", control2At(60.0, -3.0), false, false, false, false, false, nullptr},
    // The arrow pad: each quarter answers for itself; a tree beside it answers nothing.
    {"up arrow", {184.0, 345.0}, false, true, false, false, false, "bArriba"},
    {"down arrow", {184.0, 408.0}, false, true, false, false, false, "bAbajo"},
    {"right arrow", {220.0, 376.0}, false, true, false, false, false, "bDerecha"},
    {"left arrow", {150.0, 376.0}, false, true, false, false, false, "bIzquierda"},
    {"right arrow over a tree", {210.0, 370.0}, false, true, false, false, false, "bDerecha"},
    {"above the pad, on the lane", {184.0, 330.0}, false, false, false, false, false, nullptr},
    {"a tree's trunk", {81.0, 260.0}, false, false, false, false, false, nullptr},
};

TEST(TrackProbe, EachPointLiesInTheAreasOfItsPlace) {
    std::vector<StagePoint> points;
    for (const Expected& expected : kPoints) {
        points.push_back(expected.point);
    }
    const std::vector<json> answers = game_e2e::probe(points);
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        const Expected& expected = kPoints[i];
        const json& answer = answers[i];
        SCOPED_TRACE(std::string(expected.where) + " at " + answer["x"].dump() + ", " + answer["y"].dump());
        EXPECT_EQ(answer["colision"], expected.colision);
        EXPECT_EQ(answer["tierra"], expected.tierra);
        EXPECT_EQ(answer["control1"], expected.control1);
        EXPECT_EQ(answer["control2"], expected.control2);
        EXPECT_EQ(answer["meta"], expected.meta);
        EXPECT_EQ(answer["button"], expected.button == nullptr ? json() : json(expected.button));
    }
}

struct Cluster {
    int number;
    double left, right, top, bottom;
};

// The wall pieces at the feet of the cones and trees: each cluster's box holds wall,
// and a band 3 px around the box holds none.
const std::vector<Cluster> kClusters = {
    {1, 64.2, 89.0, 367.2, 408.3},  {2, 189.5, 229.2, 284.5, 341.5}, {3, 209.4, 234.6, 397.1, 421.2},
    {4, 12.5, 37.5, 38.6, 57.4},    {5, 73.1, 99.4, 267.4, 295.8},   {6, 100.7, 140.1, 77.8, 100.0},
    {7, 223.0, 248.5, 79.5, 103.4},
};

TEST(TrackProbe, TheWallPiecesLieInTheirClustersBoxes) {
    for (const Cluster& cluster : kClusters) {
        SCOPED_TRACE("cluster " + std::to_string(cluster.number));
        std::vector<StagePoint> inside;
        for (double y = cluster.top + 0.25; y < cluster.bottom; y += 1.0) {
            for (double x = cluster.left + 0.25; x < cluster.right; x += 1.0) {
                inside.push_back({x, y});
            }
        }
        int walls = 0;
        for (const json& answer : game_e2e::probe(inside)) {
            walls += answer["colision"] == true ? 1 : 0;
        }
        EXPECT_GE(walls, 50) << "of " << inside.size() << " points";

        std::vector<StagePoint> around;
        const double margin = 3.0;
        for (double x = cluster.left - margin; x <= cluster.right + margin; x += 1.0) {
            around.push_back({x, cluster.top - margin});
            around.push_back({x, cluster.bottom + margin});
        }
        for (double y = cluster.top - margin; y <= cluster.bottom + margin; y += 1.0) {
            around.push_back({cluster.left - margin, y});
            around.push_back({cluster.right + margin, y});
        }
        const std::vector<json> answers = game_e2e::probe(around);
        for (std::size_t i = 0; i < around.size(); ++i) {
            // Cluster 4 stands near the left wall, which starts at x 6.
            if (around[i].x < 6.0) {
                continue;
            }
            EXPECT_EQ(answers[i]["colision"], false) << around[i].x << ", " << around[i].y;
        }
    }
}

}  // namespace
