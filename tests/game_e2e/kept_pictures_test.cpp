// The kept pictures must not change what shows: the two recorded games
// (scripts/person_two_games.txt, loops 0 to 1290: preloader, intro, cross-fade, title,
// two laps, two win screens, a restart) drawn as the window draws them, with kept
// pictures and the "unchanged, show the last picture" skip, against every object drawn
// afresh at every loop. No channel of any pixel may differ by more than 3 / 255: kept
// pictures are composited with the same operators, so only rounding may tell them apart.
// The kept pictures are drawn by three threads, whatever the machine has, so that their
// strips are checked too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/input_script.hpp"
#include "app/pointer_action.hpp"
#include "app/session.hpp"
#include "app/virtual_clock_game.hpp"
#include "app/window_like_drawing.hpp"

namespace {

constexpr std::int64_t kLastLoop = 1290;
constexpr int kTolerance = 3;

// Under the sanitizers our own code runs several times slower (cairo does not), so
// there the pictures drawn afresh are compared at every third loop; the kept ones are
// still drawn at every loop, as they must be to keep what they keep.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t kComparedEvery = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::int64_t kComparedEvery = 3;
#else
constexpr std::int64_t kComparedEvery = 1;
#endif
#else
constexpr std::int64_t kComparedEvery = 1;
#endif

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        largest = std::max(largest, std::abs(difference));
    }
    return largest;
}

struct LoopDifference {
    std::int64_t loop = 0;
    int pixels = 0;  // pixels beyond the tolerance
    int largest = 0;
    int x = 0;  // the first such pixel
    int y = 0;
    std::uint32_t kept = 0;
    std::uint32_t direct = 0;
};

std::optional<LoopDifference> compare(std::int64_t loop, const app::WindowLikeDrawing& kept,
                                      const app::WindowLikeDrawing& direct) {
    LoopDifference found;
    found.loop = loop;
    for (int y = 0; y < kept.height(); ++y) {
        const std::uint32_t* keptRow = kept.row(y);
        const std::uint32_t* directRow = direct.row(y);
        for (int x = 0; x < kept.width(); ++x) {
            const int difference = channelDifference(keptRow[x], directRow[x]);
            if (difference <= kTolerance) {
                continue;
            }
            if (found.pixels++ == 0) {
                found.x = x;
                found.y = y;
                found.kept = keptRow[x];
                found.direct = directRow[x];
            }
            found.largest = std::max(found.largest, difference);
        }
    }
    return found.pixels > 0 ? std::optional<LoopDifference>(found) : std::nullopt;
}

class KeptPicturesTest : public ::testing::TestWithParam<double> {};

TEST_P(KeptPicturesTest, ShowWhatDrawingEveryObjectAfreshShowsAtEveryLoopOfTwoGames) {
    const double scale = GetParam();
    auto loaded = app::loadGameMovie(std::nullopt);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const player::MovieDef>>(loaded))
        << std::get<std::string>(loaded);
    const auto movie = std::get<std::shared_ptr<const player::MovieDef>>(loaded);
    auto read = app::readInputScript(std::string(GAME_E2E_SCRIPTS_DIR) + "/person_two_games.txt", kLastLoop);
    ASSERT_TRUE(std::holds_alternative<std::vector<app::ScriptedTouch>>(read))
        << std::get<app::InputScriptError>(read).message;
    const std::vector<app::ScriptedTouch> touches = std::get<std::vector<app::ScriptedTouch>>(read);

    app::VirtualClockGame game(movie);
    app::WindowLikeDrawing kept(*movie, scale, render::RenderOptions{.keepPictures = true, .threads = 3});
    app::WindowLikeDrawing direct(*movie, scale, render::RenderOptions{.keepPictures = false});

    std::vector<LoopDifference> differences;
    std::int64_t keptLoopsDrawn = 0;
    auto touch = touches.cbegin();
    for (std::int64_t loop = 0; loop <= kLastLoop; ++loop) {
        game.playNextLoop();
        keptLoopsDrawn += kept.drawLoop(game.player().stage()).drawMicroseconds > 0.0 ? 1 : 0;
        if (loop % kComparedEvery == 0) {
            direct.drawLoop(game.player().stage());
            if (auto found = compare(loop, kept, direct)) {
                differences.push_back(*found);
            }
        }
        for (; touch != touches.cend() && touch->loop == loop; ++touch) {
            app::deliverPointer(game.player(), touch->action, touch->finger, touch->x, touch->y);
        }
    }
    ASSERT_EQ(touch, touches.cend()) << "the script goes on after loop " << kLastLoop;
    // Not a count to meet: a guard that the skip is in use at all, so that the run
    // checks the skipped loops too (the title and win screens stand still).
    EXPECT_LT(keptLoopsDrawn, kLastLoop + 1);

    std::ostringstream report;
    for (std::size_t i = 0; i < differences.size() && i < 20; ++i) {
        const LoopDifference& d = differences[i];
        report << "loop " << d.loop << ": " << d.pixels << " pixels, up to " << d.largest
               << "/255; first at (" << d.x << ", " << d.y << ") kept 0x" << std::hex << d.kept
               << " afresh 0x" << d.direct << std::dec << "\n";
    }
    EXPECT_TRUE(differences.empty()) << differences.size() << " loops differ at scale " << scale << ":\n"
                                     << report.str();
}

INSTANTIATE_TEST_SUITE_P(TwoRecordedGames, KeptPicturesTest, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& param) {
                             return "scale" + std::to_string(static_cast<int>(param.param));
                         });

}  // namespace
