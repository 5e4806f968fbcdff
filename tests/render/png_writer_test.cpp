/*
 * Writes a stage rendered at scale 2 to a temporary PNG, reads it back through cairo and checks
 * its size and two pixels, then checks that bad inputs return a message naming what went wrong and
 * leave no file behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "render/cairo_handles.hpp"
#include "render/stage_renderer.hpp"
#include "test_stage.hpp"

namespace render {
namespace {

TEST(WritePng, WritesTheStageAsDrawnAndReadsBackAtItsSize) {
    testing::TestStage stage;
    stage.add(1, testing::filledRectangle(10, 20, 20, 20, testing::kRed));
    stage.show({testing::place(1, 1)});
    stage.start();
    const Image image = stage.render(2.0);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("render_png_" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(writePng(image, path.string()), "");
    CairoSurface read(cairo_image_surface_create_from_png(path.c_str()));
    std::filesystem::remove(path);
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read.get()), 200);
    EXPECT_EQ(cairo_image_surface_get_height(read.get()), 160);
    // Row 50 is stage y 25 and pixel 30 is stage x 15, inside the square's 10 to 30 by 20 to 40;
    // pixel 10, stage x 5, lies left of it on white.
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read.get()) +
                                                             50 * cairo_image_surface_get_stride(read.get()));
    EXPECT_EQ(row[30], 0xFFFF0000U);
    EXPECT_EQ(row[10], 0xFFFFFFFFU);
}

TEST(WritePng, ReportsWhatStopsIt) {
    const Image tiny{1, 1, {0xFF000000U}};
    const std::string unwritable = "/nonexistent-folder/out.png";
    const std::string error = writePng(tiny, unwritable);
    EXPECT_EQ(error, "cannot write " + unwritable + ": No such file or directory");
    EXPECT_NE(writePng(Image{}, "empty.png").find("empty"), std::string::npos);
    EXPECT_NE(writePng(Image{2, 2, {0U}}, "short.png").find("1 pixels"), std::string::npos);
    // Refused images must not leave even an empty file in the working folder.
    EXPECT_FALSE(std::filesystem::exists("empty.png"));
    EXPECT_FALSE(std::filesystem::exists("short.png"));
}

}  // namespace
}  // namespace render
