// The probe, run through the built program with the real movie.

#include "app/probe.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program_run.hpp"

namespace {

using nlohmann::ordered_json;

TEST(Probe, AnswersOneObjectPerPointWithTheAreasAndTheButton) {
    app_test::ScratchFolder scratch;
    const auto run = app_test::runTambelorina({"probe", "260.95", "295.55",  // the car's start: in no area
                                               "5", "5",                     // the wall frame
                                               "291", "295.55",  // the grass strip beside the right straight
                                               "260.95", "265",  // the finish line
                                               "184", "345",     // the up arrow
                                               "220", "376",     // the right arrow
                                               "297", "330",     // a tree: a button nobody named
                                               "109", "364"},    // where JUGAR stood on the title screen
                                              scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = app_test::lines(run.out);
    ASSERT_EQ(lines.size(), 8u);
    std::vector<ordered_json> points;
    for (const auto& line : lines) {
        points.push_back(ordered_json::parse(line));
        std::vector<std::string> keys;
        for (const auto& item : points.back().items()) {
            keys.push_back(item.key());
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "colision", "tierra", "control1", "control2",
                                                  "meta", "button"}));
    }
    EXPECT_EQ(lines[0],
              R"({"x":260.95,"y":295.55,"colision":false,"tierra":false,"control1":false,"control2":false,)"
              R"("meta":false,"button":null})");
    EXPECT_EQ(points[1]["colision"], true);
    EXPECT_EQ(points[2]["tierra"], true);
    EXPECT_EQ(points[2]["colision"], false);
    EXPECT_EQ(points[3]["meta"], true);
    EXPECT_EQ(points[4]["button"], "bArriba");
    EXPECT_EQ(points[5]["button"], "bDerecha");
    EXPECT_TRUE(points[6]["button"].is_null());
    EXPECT_TRUE(points[7]["button"].is_null());
}

TEST(Probe, ABrokenMovieEndsWithStatusTwo) {
    app_test::ScratchFolder scratch;
    const auto movie = scratch.write("movie.json", "not json");
    const auto run =
        app_test::runTambelorina({"probe", "1", "2", "--content", movie.string()}, scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.err.starts_with(movie.string() + ":1: ")) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
