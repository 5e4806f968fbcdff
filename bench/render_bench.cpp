// Drawing the game screen at scale 1 (320 x 480) and at scale 2 (640 x 960), as the
// window does every frame: the movie's own game screen when the content is there, and a
// screen of the same make-up built here (asphalt picture, grass with the lane cut out,
// finish line, clock, counter, car, cones, trees, caption, arrow pad) that needs no
// content.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "bench_fixtures.hpp"
#include "lap_driver.hpp"
#include "player/clock.hpp"
#include "player/player.hpp"
#include "player/text_field.hpp"
#include "render/cairo_handles.hpp"
#include "render/stage_renderer.hpp"

namespace {

using player::PathSegment;

PathSegment moveTo(double x, double y) {
    return {PathSegment::Kind::MoveTo, {x, y}, {}};
}
PathSegment lineTo(double x, double y) {
    return {PathSegment::Kind::LineTo, {x, y}, {}};
}
PathSegment curveTo(double cx, double cy, double x, double y) {
    return {PathSegment::Kind::CurveTo, {x, y}, {cx, cy}};
}

void addRectangle(std::vector<PathSegment>& path, double x, double y, double w, double h) {
    path.insert(path.end(),
                {moveTo(x, y), lineTo(x + w, y), lineTo(x + w, y + h), lineTo(x, y + h), lineTo(x, y)});
}

// A closed curve through `points`, each corner rounded by a quadratic curve.
void addRoundedLoop(std::vector<PathSegment>& path, const std::vector<player::Point>& points) {
    const auto mid = [](player::Point a, player::Point b) {
        return player::Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    const std::size_t n = points.size();
    const player::Point start = mid(points[n - 1], points[0]);
    path.push_back(moveTo(start.x, start.y));
    for (std::size_t i = 0; i < n; ++i) {
        const player::Point end = mid(points[i], points[(i + 1) % n]);
        path.push_back(curveTo(points[i].x, points[i].y, end.x, end.y));
    }
}

void addDisc(std::vector<PathSegment>& path, double cx, double cy, double r) {
    std::vector<player::Point> points;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * std::numbers::pi / 4;
        const double reach = r / std::cos(std::numbers::pi / 8);
        points.push_back({cx + reach * std::cos(angle), cy + reach * std::sin(angle)});
    }
    addRoundedLoop(path, points);
}

player::FillStyle solid(player::Rgba color) {
    player::FillStyle fill;
    fill.color = color;
    return fill;
}

player::BitmapDef picture(int width, int height, std::uint32_t seed) {
    player::BitmapDef bitmap{width, height, {}};
    bitmap.premultipliedArgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < bitmap.premultipliedArgb.size(); ++i) {
        seed = seed * 1664525U + 1013904223U;
        const std::uint32_t grey = 0x50U + ((seed >> 24U) & 0x1FU);
        bitmap.premultipliedArgb[i] = 0xFF000000U | (grey << 16U) | (grey << 8U) | grey;
    }
    return bitmap;
}

player::PlaceTag place(int depth, player::CharacterId character, player::Matrix matrix = {},
                       std::optional<double> alpha = std::nullopt) {
    player::PlaceTag tag;
    tag.depth = depth;
    tag.character = character;
    tag.matrix = matrix;
    tag.alpha = alpha;
    return tag;
}

std::shared_ptr<player::MovieDef> syntheticGameScreen() {
    auto movie = std::make_shared<player::MovieDef>();
    movie->fonts = {{"Balloon XBd BT", "", "Comic Neue", "Bold"}};
    auto& characters = movie->characters;
    std::vector<player::FrameTag> tags;

    characters.emplace(1, picture(320, 480, 1));  // asphalt
    tags.push_back(place(56, 1));

    player::ShapePath grass;  // the stage with a lane loop cut out of it
    addRectangle(grass.segments, -8, -5, 332, 505);
    addRoundedLoop(grass.segments,
                   {{289, 30}, {289, 468}, {6, 468}, {2, 384}, {180, 300}, {8, 200}, {8, 30}});
    addRoundedLoop(grass.segments, {{234, 80}, {234, 413}, {140, 413}, {215, 300}, {107, 200}, {103, 80}});
    grass.fill = solid({0x7C, 0x8D, 0x3D, 255});
    characters.emplace(2, player::ShapeDef{{grass}});
    tags.push_back(place(58, 2));

    player::ShapeDef band;  // the finish line: checkered band and two outlined bars
    player::ShapePath black;
    for (int row = 0; row < 3; ++row) {
        for (int column = row % 2; column < 14; column += 2) {
            addRectangle(black.segments, column * 6.0, row * 6.0, 6, 6);
        }
    }
    black.fill = solid({0, 0, 0, 255});
    player::ShapePath white;
    addRectangle(white.segments, 0, 0, 84.5, 18);
    white.fill = solid({255, 255, 255, 255});
    band.paths = {white, black};
    characters.emplace(3, band);
    player::ShapePath bar;
    addRectangle(bar.segments, 0, 0, 84.55, 9);
    bar.fill = solid({255, 255, 255, 255});
    bar.line = player::LineStyle{1, {0, 0, 0, 255}};
    characters.emplace(4, player::ShapeDef{{bar}});
    player::ClipDef finish;
    finish.frames = {player::FrameDef{
        {},
        {place(1, 3, player::Matrix::translation(0, 6)), place(3, 4, player::Matrix::translation(0, 26)),
         place(5, 4, player::Matrix::translation(0, -6))}}};
    characters.emplace(5, finish);
    tags.push_back(place(60, 5, {0.974365, 0.241974, -0.162033, 0.652512, 237, 250}));

    player::ShapePath strip;  // checkpoint strips, nearly invisible
    addRectangle(strip.segments, 0, 0, 120, 7);
    strip.fill = solid({0, 0, 0, 3});
    characters.emplace(6, player::ShapeDef{{strip}});
    tags.push_back(place(66, 6, {-1.101715, -0.000397, 0.000366, -0.999115, 113.35, 388}));
    tags.push_back(place(68, 6, {-1.042725, -1.042831, 0.706512, -0.706436, 129.95, 127}));

    player::ShapePath face;  // the clock: a white disc on which a grey sector grows, frame by frame
    addDisc(face.segments, 40, 40, 40);
    face.fill = solid({255, 255, 255, 255});
    characters.emplace(7, player::ShapeDef{{face}});
    player::ClipDef clock;
    for (int frame = 1; frame <= 24; ++frame) {
        player::ShapePath sector;
        sector.segments = {moveTo(40, 40), lineTo(40, 0)};
        const double end = frame * std::numbers::pi / 12;
        const int steps = (frame + 2) / 3;
        for (int step = 1; step <= steps; ++step) {
            const double from = end * (step - 1) / steps;
            const double to = end * step / steps;
            const double middle = (from + to) / 2;
            const double reach = 40 / std::cos((to - from) / 2);
            sector.segments.push_back(curveTo(40 + reach * std::sin(middle), 40 - reach * std::cos(middle),
                                              40 + 40 * std::sin(to), 40 - 40 * std::cos(to)));
        }
        sector.segments.push_back(lineTo(40, 40));
        sector.fill = solid({0x99, 0x99, 0x99, 255});
        characters.emplace(200 + frame, player::ShapeDef{{sector}});
        clock.frames.push_back(player::FrameDef{{}, {place(1, 7), place(2, 200 + frame)}});
    }
    characters.emplace(17, clock);
    tags.push_back(place(70, 17, player::Matrix::translation(125.45, 106.95)));

    player::EditTextDef counter;
    counter.font = "Balloon XBd BT";
    counter.size = 48;
    counter.color = {0x33, 0x33, 0x33, 255};
    counter.align = player::TextAlign::Center;
    counter.box = {-2, -2, 92, 61.75};
    counter.leading = 2;
    counter.initialText = {{"17", "", ""}};
    characters.emplace(8, counter);
    tags.push_back(place(78, 8, player::Matrix::translation(119.95, 117.25)));

    characters.emplace(9, picture(115, 212, 9));  // the car: an outline filled with its picture
    player::ShapePath body;
    addRoundedLoop(body.segments, {{-5.3, -18}, {9.7, -18}, {9.7, 17.55}, {-5.3, 17.55}});
    body.fill = solid({});
    body.fill->kind = player::FillStyle::Kind::Bitmap;
    body.fill->bitmap = 9;
    body.fill->bitmapMatrix = {15.0 / 115, 0, 0, 35.55 / 212, -5.3, -18};
    characters.emplace(10, player::ShapeDef{{body}});
    tags.push_back(place(79, 10, {-0.826660, 0, 0, -0.822098, 260.95, 295.55}));

    characters.emplace(11, picture(96, 150, 11));  // cones
    const player::Point cones[] = {{216.05, 278.95}, {10.9, 31.95},   {123.75, 63.95},
                                   {215.85, 383.95}, {208.75, 392.2}, {110.65, 65.55},
                                   {66.15, 379.2},   {85.2, 265.95},  {100, 74}};
    int depth = 81;
    for (const player::Point& cone : cones) {
        tags.push_back(place(depth, 11, {0.186783, 0, 0, 0.186783, cone.x, cone.y}));
        depth += 2;
    }

    characters.emplace(12, picture(76, 174, 12));  // trees: buttons showing one picture
    player::ButtonDef tree;
    tree.records = {{12, 1, {0.5, 0, 0, 0.5, 0, 0}, 1.0, true, true, true, true}};
    characters.emplace(13, tree);
    const player::Point trees[] = {{218.15, 10.55},  {288, 166.85},    {75.35, 203.95}, {49.5, 301.15},
                                   {103.15, 6.7},    {17, -54.9},      {281, 206.45},   {281, 249.9},
                                   {62, 188.15},     {62, 294.1},      {2.75, -32.7},   {278.7, 310.35},
                                   {278.7, 348.35},  {170.75, 249},    {278.7, 376.45}, {204.95, 325.1},
                                   {201.45, 207.25}, {197.05, 235.55}, {184.05, 241.9}};
    for (const player::Point& at : trees) {
        tags.push_back(place(depth, 13, player::Matrix::translation(at.x, at.y)));
        depth += 2;
    }

    player::EditTextDef caption = counter;
    caption.size = 17;
    caption.color = {255, 255, 255, 255};
    caption.box = {-2, -2, 101.95, 31.05};
    caption.wordWrap = true;
    caption.initialText = {{"tambelorina", "", ""}};
    characters.emplace(14, caption);
    tags.push_back(place(137, 14, player::Matrix::translation(130.05, 8.55)));

    player::ShapePath quarter;  // one arrow button: translucent quarter disc, arrow, outline
    quarter.segments = {moveTo(0, 0), lineTo(-60, -60), curveTo(0, -120, 60, -60), lineTo(0, 0)};
    quarter.fill = solid({0x99, 0xCC, 0x99, 178});
    quarter.line = player::LineStyle{1, {0x63, 0x89, 0x4E, 255}};
    player::ShapePath arrow;
    arrow.segments = {moveTo(-15, -40), lineTo(15, -40), lineTo(0, -60), lineTo(-15, -40)};
    arrow.fill = solid({0x33, 0x33, 0x33, 178});
    characters.emplace(15, player::ShapeDef{{quarter, arrow}});
    player::ButtonDef arrowButton;
    arrowButton.records = {{15, 1, {}, 1.0, true, true, true, true}};
    characters.emplace(16, arrowButton);
    const double turns[] = {0, 180, 90, -90};
    depth = 146;
    for (const double turn : turns) {
        player::Matrix m{0.496506, 0, 0, 0.496658, 184, 376.5};
        const double q = turn * std::numbers::pi / 180;
        m = {m.a * std::cos(q), m.a * std::sin(q), -m.d * std::sin(q), m.d * std::cos(q), m.tx, m.ty};
        tags.push_back(place(depth, 16, m));
        depth += 3;
    }

    movie->mainTimeline.frames = {player::FrameDef{{}, tags}};
    return movie;
}

// Draws the stage onto one surface once a loop, the way the window does, at the scale
// that is the benchmark's first argument. `beforeDraw` plays the loop (not timed); when
// it returns false it has marked the benchmark failed and the drawing stops.
// With `keepNothing` every draw goes to a slightly different device offset (far below a
// pixel), so that no picture kept from the draw before can be used: the cost of a
// first frame, or of a frame in which everything has changed. Otherwise ten seconds of
// play are drawn before the timing starts, as a window has drawn them before the player
// is well into a lap: what the renderer learns about which objects keep changing is
// learnt once a session, not once a benchmark run.
template <typename BeforeDraw>
void drawLoop(benchmark::State& state, const player::MovieDef& movie, const player::Stage& stage,
              BeforeDraw beforeDraw, bool keepNothing) {
    const auto scale = static_cast<double>(state.range(0));
    const render::StageRenderer renderer(movie);
    const int width = static_cast<int>(std::lround(stage.stageWidth() * scale));
    const int height = static_cast<int>(std::lround(stage.stageHeight() * scale));
    render::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    render::CairoContext cr(cairo_create(surface.get()));
    std::int64_t loop = 0;
    constexpr std::int64_t kWarmUpLoops = 240;
    for (; !keepNothing && loop < kWarmUpLoops; ++loop) {
        if (!beforeDraw(loop + 1)) {
            return;
        }
        renderer.draw(cr.get(), stage, scale);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!beforeDraw(++loop)) {
            break;
        }
        state.ResumeTiming();
        renderer.draw(cr.get(), stage, scale, keepNothing && loop % 2 == 0 ? 1e-9 : 0.0);
        cairo_surface_flush(surface.get());
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface.get()));
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
}

// The movie's game screen driven as a player drives laps: the car moves and turns, the
// clock turns, the counter counts, the arrows show their looks as the finger moves
// between them, and a won lap starts again at once.
void drawGameScreen(benchmark::State& state, bool keepNothing) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    player::Player& player = screen->player();
    bench::LapDriver driver;
    const std::int64_t firstLoop = screen->loop();
    drawLoop(
        state, player.movie(), player.stage(),
        [&](std::int64_t /*loop*/) {
            if (bench::driveOneLoop(*screen, driver) == bench::DrivenLoop::StuckOnWinScreen) {
                state.SkipWithError("the restart button did not lead back to the game screen");
                return false;
            }
            return true;
        },
        keepNothing);
    const auto seconds = static_cast<double>(screen->loop() - firstLoop) / player.movie().frameRate;
    state.counters["arrow_touches_per_s"] = static_cast<double>(driver.touches) / seconds;
}

void BM_DrawGameScreen(benchmark::State& state) {
    drawGameScreen(state, false);
}
BENCHMARK(BM_DrawGameScreen)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_DrawGameScreenNothingKept(benchmark::State& state) {
    drawGameScreen(state, true);
}
BENCHMARK(BM_DrawGameScreenNothingKept)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The game screen with one arrow held throughout (Right, at speed 1): the car circles,
// the clock turns and the counter counts, but no button changes its look; set against
// BM_DrawGameScreen, what the finger's moves between the arrows cost the drawing.
void BM_DrawGameScreenCircling(benchmark::State& state) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    bench::startCircling(*screen);
    player::Player& player = screen->player();
    drawLoop(
        state, player.movie(), player.stage(),
        [&](std::int64_t /*loop*/) {
            screen->runLoop();
            return true;
        },
        false);
}
BENCHMARK(BM_DrawGameScreenCircling)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The built screen with the clock turning, the counter counting and the car driving in
// circles.
void drawSyntheticScreen(benchmark::State& state, bool keepNothing) {
    const auto movie = syntheticGameScreen();
    player::VirtualClock clock;
    player::Player player(movie, player::ClassRegistry{}, clock);
    player.start();
    auto& counter = dynamic_cast<player::TextField&>(*player.root()->childAtDepth(78));
    player::DisplayObject& car = *player.root()->childAtDepth(79);
    drawLoop(
        state, *movie, player.stage(),
        [&](std::int64_t loop) {
            clock.setLoop(loop);
            player.runLoop();
            counter.setText(std::to_string(loop / 24));
            const double heading = static_cast<double>(loop) * std::numbers::pi / 60;
            car.setMatrix({-0.82 * std::cos(heading), -0.82 * std::sin(heading), 0.82 * std::sin(heading),
                           -0.82 * std::cos(heading), 160 + 100 * std::cos(heading),
                           240 + 150 * std::sin(heading)});
            return true;
        },
        keepNothing);
}

void BM_DrawSyntheticGameScreen(benchmark::State& state) {
    drawSyntheticScreen(state, false);
}
BENCHMARK(BM_DrawSyntheticGameScreen)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_DrawSyntheticGameScreenNothingKept(benchmark::State& state) {
    drawSyntheticScreen(state, true);
}
BENCHMARK(BM_DrawSyntheticGameScreenNothingKept)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
