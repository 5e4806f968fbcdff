// A car whose point stands inside a wall at speed 0 never gets out: the wall rule finds
// it there in every frame and asks for the crash sound each time, so the starts overlap.
// No lap of the real track leaves the car there (a wall hit always throws it back to where
// it came from), so the fixture is the real movie with the wall frame moved down until its
// top band covers the car's start.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game_run.hpp"
#include "program_run.hpp"

namespace {

using game_e2e::json;

// The real movie, with the walls (placed at (-16, -10)) moved 285 px down: the top band
// of the frame then spans the car's start at y 295.55.
std::filesystem::path writeMovieWithCarInWall(const app_test::ScratchFolder& scratch) {
    const std::filesystem::path real = app_test::realMovie();
    json movie = json::parse(app_test::readFile(real));
    bool moved = false;
    for (json& frame : movie.at("main").at("frames")) {
        if (frame.at("frame") != 301) {
            continue;
        }
        for (json& tag : frame.at("tags")) {
            if (tag.value("name", "") == "colision") {
                tag["at"] = json::array({-16, 275});
                moved = true;
            }
        }
    }
    EXPECT_TRUE(moved) << "frame 301 of the real movie places no colision";
    const std::filesystem::path folder = scratch.path() / "movie";
    std::filesystem::create_directories(folder / "sounds");
    for (const auto& sound : std::filesystem::directory_iterator(real.parent_path() / "sounds")) {
        std::filesystem::copy_file(sound.path(), folder / "sounds" / sound.path().filename());
    }
    std::ofstream(folder / "movie.json") << movie.dump();
    return folder;
}

TEST(StuckInWall, EveryFrameInsideTheWallStartsOneMoreCrashSound) {
    const app_test::ScratchFolder scratch;
    const std::filesystem::path movie = writeMovieWithCarInWall(scratch);
    const std::filesystem::path input = scratch.write("input.txt",
                                                      "300 down 109 364\n"
                                                      "300 up 109 364\n"
                                                      // Left at speed 0 neither turns nor moves the car.
                                                      "303 down 170 376\n");
    const std::filesystem::path trace = scratch.path() / "trace.jsonl";
    const app_test::ProgramRun run =
        app_test::runTambelorina({"--headless", "--frames", "310", "--content", movie.string(), "--input",
                                  input.string(), "--trace", trace.string()},
                                 scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<json> records;
    for (const std::string& line : app_test::lines(app_test::readFile(trace))) {
        records.push_back(json::parse(line));
    }
    ASSERT_EQ(records.size(), 311u);

    for (std::size_t loop = 301; loop <= 310; ++loop) {
        SCOPED_TRACE("loop " + std::to_string(loop));
        const json& record = records[loop];
        EXPECT_EQ(record.at("sounds"), json::array({"crash_sound"}));
        EXPECT_EQ(record.at("sonidos_frame"), 2);
        EXPECT_EQ(record.at("velocidad"), 0);
        EXPECT_EQ(record.at("coche").at("x"), 260.95);
        EXPECT_EQ(record.at("coche").at("y"), 295.55);
        EXPECT_EQ(record.at("coche").at("rotation"), 180);
    }
    EXPECT_EQ(records[305].at("evento"), 37);
}

}  // namespace
